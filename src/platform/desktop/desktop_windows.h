#pragma once

#include <QString>

// The folder windows this program opened, which the secretary wants gone
// once a document is filed.
class DesktopWindows {
public:
  virtual ~DesktopWindows() = default;
  // Politely asks to close each window that the file manager opened for a
  // folder this program opened and that shows nothing but that folder. The
  // user's own windows are left alone, and so is one where the folder only
  // came as a new tab: closing it would close the user's other tabs. Waits
  // for none.
  virtual void closeFolderWindows() = 0;
  // Called just before this program has a folder opened in the file manager:
  // the windows there are now are the user's, any window for the folder that
  // comes after is this program's.
  virtual void rememberOpenedFolder(const QString& path) = 0;
  // Empty while closing works; otherwise a French sentence saying why this
  // desktop does not let the program close other programs' windows.
  virtual QString notice() const { return QString(); }
};
