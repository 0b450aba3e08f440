// The drop window's commands: settings load and save, start at login, the
// launchers and the ways out.
#include "ui/drop/drop_window.h"

#include "core/config/configuration.h"
#include "core/settings/settings_file.h"
#include "core/settings/settings_paths.h"
#include "ui/app_context.h"
#include "ui/options/options_dialog.h"
#include "ui/tray/tray_icon.h"
#include "ui/widgets/frame_placement.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace {
// Name under which start at login is enabled, disabled and checked; an entry made under any other
// name is not seen by isEnabled, so the check mark would read as off.
const QString kRunName = QStringLiteral("QUORVANE");
// File name joined to settingsFolder() by openMemo, so the memo sits beside the settings file.
const QString kMemoFile = QStringLiteral("_MEMO.TXT");
} // namespace

// LoadConfiguration gets callbacks rather than values, so it reads and moves this window only when
// it needs to; the work area falls back to the window's own size when there is no primary screen.
Result DropWindow::loadConfiguration() {
  ConfigWindowHooks hooks;
  hooks.frameGeometry = [this] { return m_placement->normalFrame(); };
  hooks.workArea = [this] {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : size();
  };
  // The stored values are the outer frame; the window manager adds its
  // decorations around the client area.
  hooks.setGeometry = [this](const QRect& frame) { m_placement->place(frame); };
  // The check mark follows the platform's autostart state rather than a stored setting; with no
  // autostart service the mark is cleared.
  hooks.refreshAutorunMark = [this] {
    m_startAtLogin->setChecked(m_context.platform.autostart &&
                               m_context.platform.autostart->isEnabled(kRunName));
  };
  return ::LoadConfiguration(m_context.state, hooks);
}

Result DropWindow::saveConfiguration() {
  ConfigWindowHooks hooks;
  hooks.frameGeometry = [this] { return m_placement->normalFrame(); };
  // Saving reads the mark as shown; the platform is not queried again.
  hooks.autorunMark = [this] { return m_startAtLogin->isChecked(); };
  return ::SaveConfiguration(m_context.state, hooks);
}

void DropWindow::toggleStartAtLogin() {
  // QAction has already inverted the check mark.
  Autostart* autostart = m_context.platform.autostart.get();
  if (!autostart)
    return;
  // The new check state picks enable or disable; both pass the same name, so a later isEnabled in
  // the refresh hook finds the entry.
  const AutostartReply reply =
      m_startAtLogin->isChecked()
          ? autostart->enable(kRunName, QCoreApplication::applicationFilePath(), true)
          : autostart->disable(kRunName, true);
  // An error takes precedence over the reply's message; a success with an empty message shows
  // nothing.
  if (!reply.result.ok())
    m_context.prompter.error(reply.result.error());
  else if (!reply.message.isEmpty())
    m_context.prompter.message(reply.message);
}

QString DropWindow::settingsFolder() const {
  // The trailing slash lets callers append a file name directly; with no settings file set,
  // SettingsFolder() decides.
  if (!m_context.state.folders.settingsFile.isEmpty())
    return QFileInfo(m_context.state.folders.settingsFile).absolutePath() + QLatin1Char('/');
  return SettingsFolder();
}

void DropWindow::openMemo() {
  const QString folder = settingsFolder();
  if (m_context.platform.shell)
    m_context.platform.shell->openInTextEditor(folder + kMemoFile);
}

void DropWindow::searchDataFolder() {
  if (m_context.platform.shell)
    m_context.platform.shell->findIn(m_context.state.folders.data);
}

void DropWindow::openWordProcessor() {
  if (m_context.platform.shell)
    m_context.platform.shell->openWordProcessor();
}

void DropWindow::openScannerProgram() {
  if (!m_context.platform.shell)
    return;
  // A practice with another scanner names its program in the settings.
  const QString configured = IniReadString(QStringLiteral("OPTIONS"), QStringLiteral("SCANNER"),
                                           QString(), m_context.state.folders.settingsFile);
  reportError(m_context.platform.shell->openScannerProgram(configured));
}

void DropWindow::closeFolderWindows() {
  if (m_context.platform.windows)
    m_context.platform.windows->closeFolderWindows();
}

void DropWindow::showOptions() {
  if (!m_context.options)
    return;
  m_context.options->showFrom(this);
}

void DropWindow::resetSettings() {
  // Removal comes before quitRequested, whose handlers end the program without saving, so nothing
  // writes the file back.
  if (!m_context.state.folders.settingsFile.isEmpty())
    QFile::remove(m_context.state.folders.settingsFile);
  emit quitRequested();
}

void DropWindow::quit() {
  emit quitRequested();
}
