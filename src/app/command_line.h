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
