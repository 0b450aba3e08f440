#pragma once

#include "core/patients/filing_target.h"

#include <QString>

// Where the current document lives: a file dropped or handed over, or the
// text pasted into the viewer's rich-text editor.
enum class DocumentSource { DroppedFile, PastedText };

// The document being filed. Each drop or paste replaces it.
struct CurrentDocument {
  // Held whole, however long: a path is never cut, so what is moved or opened
  // is always the file that came in.
  QString path;
  int droppedCount = 0; // how many files the last drop held
  QString name;         // without extension; upper case (a-z only) after a drop
  QString extension;    // with its dot, upper case, empty when there is none
  DocumentSource source = DocumentSource::DroppedFile;
  QString prefix;               // the prefix settled in the prefix dialog, upper case
  QString newName;              // the file name the document gets when filed
  bool filingConfirmed = false; // the user confirmed the new name
  bool filed = false;           // it is in a patient folder: nothing of it is left to lose
};

// The data folder as the program first found it under its path: filing
// stops once the path leads to another folder (a network share dropped and
// the bare mount point left, another disk mounted there).
struct DataFolderIdentity {
  QString path;       // the data folder this identity belongs to
  bool found = false; // whether it existed when it was identified
  quint64 device = 0; // st_dev
  quint64 inode = 0;  // st_ino
};

// Where the program's files live.
struct FolderLayout {
  QString appFolder;    // the executable's folder, with trailing separator
  QString settingsFile; // the per-user settings file
  QString root;         // the working root
  QString data;         // the patient folders
  QString conf;         // the choice-list files
  QString help;
  DataFolderIdentity dataIdentity; // see RecordDataFolderIdentity
};

// What was captured when the prefix dialog was last prepared; the identity
// panel's restore command puts it back.
struct PreviousIdentity {
  QString surname;
  QString firstName;
  QString prefix;
};

// The state shared by every window. The program creates one and hands it by
// reference to each window; tests make their own. Everything starts empty.
struct AppState {
  CurrentDocument document;
  FolderLayout folders;
  FilingTarget target;
  PreviousIdentity previousIdentity;
};
