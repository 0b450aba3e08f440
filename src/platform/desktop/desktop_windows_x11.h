#pragma once

#include "platform/desktop/desktop_windows.h"

#include <QStringList>

#include <cstdint>
#include <vector>

// Folder windows on an X11 desktop, read and asked to close through the X
// server itself (EWMH when a window manager offers it, ICCCM otherwise), so
// that any file manager's windows are reached. Windows are only ever asked to
// close, never killed. On Wayland, where one program cannot see another's
// windows, it does nothing and says so.
class X11DesktopWindows final : public DesktopWindows {
public:
  void closeFolderWindows() override;
  void rememberOpenedFolder(const QString& path) override;
  QString notice() const override { return m_notice; }

  // The titles of the windows the last run asked to close, in the order the
  // server listed them.
  const QStringList& lastClosed() const { return m_lastClosed; }
  // The folders remembered, newest last.
  QStringList openedFolders() const;

private:
  // The window shows a folder this program opened and came after it was
  // opened.
  bool openedForUs(std::uint32_t window, const QString& title) const;

  struct OpenedFolder {
    QString path;
    // The windows on the desktop just before it was opened: never this
    // program's to close.
    std::vector<std::uint32_t> windowsBefore;
  };
  std::vector<OpenedFolder> m_opened;
  QStringList m_lastClosed;
  QString m_notice;
  bool m_noticeLogged = false;
};
