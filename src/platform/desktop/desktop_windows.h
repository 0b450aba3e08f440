#pragma once

#include <QString>

// The desktop's open folder windows, which the secretary wants gone once a
// document is filed.
class DesktopWindows {
public:
  virtual ~DesktopWindows() = default;
  // Politely asks every top-level folder window to close (the file manager's
  // windows showing a folder path, search results, the trash); leaves every
  // other window alone and waits for none.
  virtual void closeFolderWindows() = 0;
  // A folder this program opened in the file manager; its window may carry
  // just the folder's name as title.
  virtual void rememberOpenedFolder(const QString& path) = 0;
  // Empty while closing works; otherwise a French sentence saying why this
  // desktop does not let the program close other programs' windows.
  virtual QString notice() const { return QString(); }
};
