// The drop window's commands: settings load and save, start at login, the
// launchers and the ways out.
#include "ui/drop/tform1.h"

#include "core/config/configuration.h"
#include "core/ini/ut_ini.h"
#include "ui/app_context.h"
#include "ui/options/tfrm_options.h"
#include "ui/tray/tray_icon.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace {
const QString kRunName = QStringLiteral("QUORVANE");
const QString kMemoFile = QStringLiteral("_MEMO.TXT");
} // namespace

Result TForm1::FormCreate() {
  return INI_GET();
}

Result TForm1::INI_GET() {
  ConfigWindowHooks hooks;
  hooks.frameGeometry = [this] { return frameGeometry(); };
  hooks.workArea = [this] {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : size();
  };
  hooks.setGeometry = [this](const QRect& frame) {
    // The stored values are the outer frame; the window manager adds its
    // decorations around the client area.
    const QSize decoration = frameGeometry().size() - geometry().size();
    move(frame.topLeft());
    resize(frame.size() - decoration);
  };
  hooks.refreshAutorunMark = [this] {
    m_modeAutorun->setChecked(m_context.platform.autostart &&
                              m_context.platform.autostart->IsAutorun(kRunName));
  };
  return ::INI_GET(m_context.state, hooks);
}

Result TForm1::INI_SAVE() {
  ConfigWindowHooks hooks;
  hooks.frameGeometry = [this] { return frameGeometry(); };
  hooks.autorunMark = [this] { return m_modeAutorun->isChecked(); };
  return ::INI_SAVE(m_context.state, hooks);
}

void TForm1::mode_autorunClick() {
  // QAction has already inverted the check mark.
  Autostart* autostart = m_context.platform.autostart.get();
  if (!autostart)
    return;
  const AutorunReply reply =
      m_modeAutorun->isChecked()
          ? autostart->SetAutorun(kRunName, QCoreApplication::applicationFilePath(), true)
          : autostart->RemoveAutorun(kRunName, true);
  if (!reply.result.ok())
    m_context.prompter.error(reply.result.error());
  else if (!reply.message.isEmpty())
    m_context.prompter.message(reply.message);
}

QString TForm1::settingsFolder() const {
  if (!m_context.state.IniFile.isEmpty())
    return QFileInfo(m_context.state.IniFile).absolutePath() + QLatin1Char('/');
  return SettingsFolder();
}

void TForm1::MemoExecute() {
  const QString folder = settingsFolder();
  const QString memo = folder + kMemoFile;
  // A desktop text editor, unlike Notepad, will not offer to create a missing
  // file: the memo is made empty on first use.
  if (!QFileInfo::exists(memo)) {
    QFile file(memo);
    if (file.open(QIODevice::WriteOnly))
      file.close();
  }
  if (m_context.platform.shell)
    m_context.platform.shell->ShellOpen(QStringLiteral("NOTEPAD.EXE"), memo, folder);
}

void TForm1::run_FINDExecute() {
  if (m_context.platform.shell)
    m_context.platform.shell->ShellFind(m_context.state.DOS_DATA);
}

void TForm1::Ouvrir_WRITEExecute() {
  if (m_context.platform.shell)
    m_context.platform.shell->ShellOpen(QStringLiteral("WRITE.EXE"));
}

void TForm1::Ouvrir_SCANSNAPExecute() {
  if (!m_context.platform.shell)
    return;
  // A practice with another scanner names its program in the settings.
  const QString configured = IniReadString(QStringLiteral("OPTIONS"), QStringLiteral("SCANNER"),
                                           QString(), m_context.state.IniFile);
  reportError(m_context.platform.shell->OpenScannerProgram(configured));
}

void TForm1::Close_WindowListExecute() {
  if (m_context.platform.windows)
    m_context.platform.windows->CloseExplorerWindows();
}

void TForm1::Locate_ROOTExecute() {
  if (!m_context.options)
    return;
  m_context.options->show();
  m_context.options->raise();
  m_context.options->activateWindow();
}

void TForm1::ReinitExecute() {
  if (!m_context.state.IniFile.isEmpty())
    QFile::remove(m_context.state.IniFile);
  emit quitRequested();
}

void TForm1::QuitterExecute() {
  emit quitRequested();
}
