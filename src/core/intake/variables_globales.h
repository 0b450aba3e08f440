#pragma once

#include <QString>

// What was captured when the prefix dialog was last prepared; the identity
// panel's restore button puts it back.
struct TBUF {
  QString BufNom;
  QString BufPrenom;
  QString BufPrefixe;
};

// The current document and the folder layout, shared by every window. The
// program creates one and hands it by reference to each window; tests make
// their own. Everything starts empty or zero.
struct GlobalState {
  // The current document. DocPath is held whole, however long: a path is
  // never cut, so what is moved or opened is always the file that came in.
  QString DocPath;
  int DocCount = 0;
  QString DocName;   // without extension; upper case (a-z only) after a drop
  QString DocExt;    // with its dot, upper case, empty when there is none
  int DocSource = 0; // 0: the dropped file at DocPath; 1: the pasted text
  QString DocPrefix;
  QString DocNewName;
  TBUF LastIdentity;
  bool FilingConfirmed = false;

  // Folder layout and settings files.
  QString AppDir; // with trailing separator
  QString IniFile;
  QString DOS_ROOT;
  QString DOS_DATA;
  QString DOS_CONF;
  QString DOS_AIDE;

  // The patient folder being filed into.
  QString PatientFolderName;
  QString PatientFolder;
  QString PatientIndex;
};
