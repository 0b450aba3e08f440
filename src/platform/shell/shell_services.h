#pragma once

#include "core/common/result.h"

#include <QString>

// What the program asks of the desktop shell: open a document, folder or
// program, search a folder, send a file or folder to the trash.
class ShellServices {
public:
  virtual ~ShellServices() = default;

  // Opens a document or folder with the desktop's program for it. Nobody
  // looks at the outcome; this returns as soon as the request is made.
  virtual void open(const QString& path) = 0;

  // The file in the desktop's text editor; a missing file is made empty first.
  virtual void openInTextEditor(const QString& file) = 0;

  // The desktop's word processor, with no document.
  virtual void openWordProcessor() = 0;

  // The desktop's file search rooted at the folder, else the folder itself.
  virtual void findIn(const QString& folder) = 0;

  // A file, or a folder with everything in it, into the freedesktop Trash so
  // that it can be restored. When no trash can take it, the item stays where
  // it is and the result says why.
  virtual Result moveToTrash(const QString& path) = 0;

  // Starts the scanner program: the one configured when not empty, else the
  // first of the usual Linux scanning programs found. Fails when none is.
  virtual Result openScannerProgram(const QString& configured) = 0;
};
