#pragma once

#include "core/common/result.h"

#include <QString>

// What the program asks of the desktop shell: open a document, folder or
// program, search a folder, send a file or folder to the trash.
class ShellServices {
public:
  virtual ~ShellServices() = default;

  // Opens a document or folder with the desktop's program for it, or starts a
  // program. The Windows program names the settings may hold are mapped:
  // NOTEPAD.EXE to the desktop's text editor, WRITE.EXE to the word processor.
  // Nobody looks at the outcome; this returns as soon as the request is made.
  virtual void ShellOpen(const QString& target, const QString& parameters = QString(),
                         const QString& workingFolder = QString()) = 0;

  // The desktop's file search rooted at the folder, else the folder itself.
  virtual void ShellFind(const QString& folder) = 0;

  // A file, or a folder with everything in it, into the freedesktop Trash so
  // that it can be restored. When no trash can take it, the item stays where
  // it is and the result says why.
  virtual Result DeleteToRecycleBin(const QString& path) = 0;

  // Starts the scanner program: the one configured when not empty, else the
  // first of the usual Linux scanning programs found. Fails when none is.
  virtual Result OpenScannerProgram(const QString& configured) = 0;
};
