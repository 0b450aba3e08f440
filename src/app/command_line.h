#pragma once

#include <QStringList>

// What the command line asks: the two informational options, or files to
// take in exactly as a drop ("Open with Quorvane", scripts).
struct CommandLine {
  bool help = false;
  bool version = false;
  QString unknownOption; // the first option we do not know, if any
  QStringList files;     // absolute paths, in the order given
};

// Everything after "--" is a file, even when it begins with '-'.
CommandLine ParseCommandLine(const QStringList& arguments);

QString UsageText();
QString VersionText();

// "quorvane propose --data DATA_FOLDER [--tsv] FILE...": the patient folders
// each file's text points to, printed for scripts, with no window.
struct ProposeCommand {
  bool requested = false; // the first argument is "propose"
  QString error;          // what is wrong with the command line, empty when nothing
  QString dataFolder;     // empty: the configured data folder
  bool help = false;
  bool tsv = false;
  QStringList files; // as given, in order
};

ProposeCommand ParseProposeCommand(const QStringList& arguments);
QString ProposeUsageText();
