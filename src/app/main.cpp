#include "app/command_line.h"
#include "app/propose_command.h"
#include "app/session_platform.h"
#include "app/start_sequence.h"
#include "core/clock/clock.h"
#include "platform/instance/single_instance.h"
#include "platform/locale/qt_translations.h"
#include "platform/platform_services.h"
#include "ui/drop/drop_window.h"
#include "ui/prompter/gui_prompter.h"
#include "ui/viewer/viewer_window.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
  // The informational options answer without a display or a window.
  QStringList arguments;
  for (int i = 0; i < argc; ++i)
    arguments << QString::fromLocal8Bit(argv[i]);
  // The proposal for scripts runs before any window or display exists.
  if (const ProposeCommand propose = ParseProposeCommand(arguments); propose.requested)
    return RunProposeCommand(argc, argv, propose);
  const CommandLine commandLine = ParseCommandLine(arguments);
  if (commandLine.help || commandLine.version) {
    std::fputs(qPrintable((commandLine.help ? UsageText() : VersionText() + u'\n')), stdout);
    return 0;
  }
  if (!commandLine.unknownOption.isEmpty()) {
    std::fprintf(stderr, "quorvane : option inconnue « %s »\n\n%s",
                 qPrintable(commandLine.unknownOption), qPrintable(UsageText()));
    return 2;
  }

  // On a Wayland session, XWayland where there is one: the drop window stays
  // on top there.
  const SessionPlatform session = ChooseSessionPlatform(QProcessEnvironment::systemEnvironment());
  if (!session.qtPlatform.isEmpty())
    qputenv("QT_QPA_PLATFORM", session.qtPlatform);

  QApplication app(argc, argv);
  InstallQtTranslations();
  QApplication::setApplicationName(QStringLiteral("Quorvane"));
  QApplication::setApplicationDisplayName(QStringLiteral("Quorvane"));
  // Closing the drop window sends it to the tray; only the quit commands end.
  QApplication::setQuitOnLastWindowClosed(false);

  const QStringList files = commandLine.files;

  // One Quorvane per user: a later start hands its files to the running one,
  // which comes forward, and ends here.
  SingleInstance instance;
  if (!instance.claim(files)) {
    if (!instance.error().isEmpty()) {
      GuiPrompter().error(instance.error());
      return 1;
    }
    return 0;
  }

  GuiPrompter prompter;
  SystemClock clock;
  PlatformServices platform = CreatePlatformServices();
  StartSequence start(prompter, clock, platform);
  prompter.setTray(&start.tray());
  start.createDropWindow();
  start.sayOnce(QStringLiteral("AVIS_SESSION"), session.notice);

  DropWindow* drop = start.context().dropWindow;
  prompter.setParentWindow(drop);
  QObject::connect(drop, &DropWindow::quitRequested, &app, [] { QCoreApplication::exit(0); });
  // The start-up benchmark measures the way to the first painted window.
  const bool benchmark = qEnvironmentVariableIsSet("QUORVANE_EXIT_AFTER_FIRST_PAINT");
  QObject::connect(
      drop, &DropWindow::firstPainted, &app,
      [&start, &instance, &prompter, drop, files, benchmark] {
        if (benchmark) {
          QCoreApplication::exit(0);
          return;
        }
        start.createOtherWindows();
        prompter.setWorkingWindow(start.context().viewer);
        start.acceptHandOvers(instance);
        if (!files.isEmpty())
          drop->takeDroppedFiles(files);
      },
      Qt::SingleShotConnection);

  return app.exec();
}
