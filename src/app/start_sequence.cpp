#include "app/start_sequence.h"

#include "core/config/folder_layout.h"
#include "core/inbox/inbox_setting.h"
#include "core/patients/folder_name_index.h"
#include "core/queue/desk_name.h"
#include "core/queue/document_queue.h"
#include "core/settings/settings_file.h"
#include "core/settings/settings_paths.h"
#include "platform/instance/single_instance.h"
#include "ui/drop/document_intake.h"
#include "ui/drop/drop_window.h"
#include "ui/filing/pending_index_retry.h"
#include "ui/filing/viewer_left_column.h"
#include "ui/journal/filing_undo_commands.h"
#include "ui/options/options_dialog.h"
#include "ui/prefix/prefix_dialog.h"
#include "ui/prompter/prompter.h"
#include "ui/queue/inbox_watcher.h"
#include "ui/queue/queue_panel.h"
#include "ui/viewer/viewer_window.h"

#include <QTimer>

StartSequence::StartSequence(Prompter& prompter, Clock& clock, PlatformServices& platform,
                             TrayIcon::Availability tray)
    : m_context{m_state, prompter, clock, platform}, m_tray(std::make_unique<TrayIcon>(tray)) {}

StartSequence::~StartSequence() {
  m_inbox.reset(); // its thread ends before the queue it feeds goes
  m_pendingIndex.reset();
  // The windows go without their close handlers: quitting saves nothing.
  delete m_context.options;
  delete m_context.viewer;
  delete m_context.prefixDialog;
  delete m_context.dropWindow;
}

void StartSequence::run() {
  createDropWindow();
  createOtherWindows();
}

void StartSequence::createDropWindow() {
  // 1. The drop window, main window of the program; its creation loads the
  //    settings.
  m_context.dropWindow = new DropWindow(m_context, *m_tray);
  const Result loaded = m_context.dropWindow->loadConfiguration();
  if (!loaded.ok())
    m_context.prompter.error(loaded.error());
  m_tray->setText(QStringLiteral("+"));
  m_context.dropWindow->show();
  if (loaded.ok() && m_state.folders.firstStart)
    welcomeNewInstallation();
}

void StartSequence::welcomeNewInstallation() {
  // The folders were just made from the defaults: keep them, so the next
  // start finds its settings, and say once where the documents will go.
  if (const Result saved = m_context.dropWindow->saveConfiguration(); !saved.ok()) {
    m_context.prompter.error(saved.error());
    return;
  }
  m_context.prompter.balloon(
      QStringLiteral("Bienvenue dans Quorvane"),
      QStringLiteral("Les dossiers des patientes seront rangés dans %1\r"
                     "Ctrl+L dans la fenêtre jaune pour choisir un autre dossier.")
          .arg(m_state.folders.data));
}

void StartSequence::sayOnce(const QString& key, const QString& notice) {
  const QString& ini = m_state.folders.settingsFile;
  if (notice.isEmpty() || ini.isEmpty() || IniReadBool(QStringLiteral("OPTIONS"), key, false, ini))
    return;
  m_context.prompter.balloon(QStringLiteral("Quorvane"), notice);
  (void)IniWriteBool(QStringLiteral("OPTIONS"), key, true, ini);
}

void StartSequence::createOtherWindows() {
  // 2. The viewer, hidden until a document comes in.
  m_context.viewer = new ViewerWindow(m_context);

  // 3. The options dialog, hidden; its creation derives DATA, CONF and HELP
  //    from the root, and those are the folders in force from here on.
  m_context.options = new OptionsDialog(m_context);
  m_context.options->loadRootFolder();
  CreateMissingFolders(m_state);
  // The data folder is read in the background now, so that the first
  // keystroke of the first document finds its folders in memory.
  m_context.patientFolders().prime(m_state.folders.data);

  // 4. The prefix dialog, hidden; its creation loads the choice lists from
  //    folders.conf, and Apply in the options dialog reloads them. The viewer's
  //    left column (identity, found folders, filing) needs it, so it goes in
  //    now.
  m_context.prefixDialog = new PrefixDialog(m_context);
  m_context.options->setAfterApply([this] {
    m_context.prefixDialog->loadLists();
    m_context.patientFolders().prime(m_state.folders.data);
    m_inbox->watch(ReadInboxFolder(m_state.folders.settingsFile));
  });
  InstallLeftColumn(*m_context.viewer, m_context);

  // 5. A filing or an undo that a crash cut short is finished or rolled
  //    back before any new document comes in.
  m_context.dropWindow->undoCommands().recoverInterruptedFilings();
  // 6. Index entries that an earlier filing had to keep are written now,
  //    then on a timer.
  m_pendingIndex = std::make_unique<PendingIndexRetry>(m_context);
  m_pendingIndex->start();

  // 7. The queue of documents: shown in the viewer, kept per desk beside the
  // settings, listed again from the former session; the watched inbox feeds
  // it.
  DocumentIntake& intake = m_context.dropWindow->intake();
  AttachQueueToViewer(intake, *m_context.viewer);
  intake.setQueueFile(QueueFilePath(SettingsFolder(), DeskName()));
  intake.restoreQueue();
  m_inbox = std::make_unique<InboxWatcher>(DeskName());
  QObject::connect(m_inbox.get(), &InboxWatcher::claimed, &intake,
                   [&intake](const QString& claimedPath, const QString& inboxPath) {
                     intake.queueFromInbox(QueuedDocument{claimedPath, inboxPath});
                   });
  QObject::connect(&intake, &DocumentIntake::givenBackToInbox, m_inbox.get(),
                   &InboxWatcher::leaveAlone);
  m_inbox->watch(ReadInboxFolder(m_state.folders.settingsFile));
}

void StartSequence::acceptHandOvers(SingleInstance& instance) {
  DropWindow* drop = m_context.dropWindow;
  ViewerWindow* viewer = m_context.viewer;
  QObject::connect(&instance, &SingleInstance::activationRequested, drop,
                   [drop, viewer](const QStringList& paths) {
                     drop->restoreWindow();
                     // Out of the socket's handler before any box is shown.
                     if (!paths.isEmpty())
                       QTimer::singleShot(0, drop,
                                          [drop, paths] { drop->takeDroppedFiles(paths); });
                     else if (viewer)
                       viewer->notifyAlreadyRunning(); // a second start with nothing to file
                   });
}
