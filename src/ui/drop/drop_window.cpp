/*
 * Builds the always-on-top drop window: a header, a one-panel status bar naming the document taken
 * in, a right-click menu and window-wide shortcuts. Dropped local files, clipboard pastes and the
 * re-show action go to a DocumentIntake the window owns. Undo and the day's filings go to
 * FilingUndoCommands, which is built on that same intake. The tray icon's signals reach the same
 * slots as the menu entries. Closing or minimising hides the window when a tray exists and only
 * minimises it otherwise; a close never destroys it.
 */
#include "ui/drop/drop_window.h"

#include "ui/app_context.h"
#include "ui/drop/document_intake.h"
#include "ui/drop/drop_header.h"
#include "ui/journal/filing_undo_commands.h"
#include "ui/tray/tray_icon.h"
#include "ui/viewer/viewer_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
// The local files among dropped URLs, in the order the desktop gave them.
QStringList localFiles(const QMimeData* mime) {
  // A null mime object or one without URLs gives an empty list. Remote URLs are left out, so a
  // drag of only web links counts as nothing dropped.
  QStringList paths;
  if (!mime || !mime->hasUrls())
    return paths;
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile())
      paths << url.toLocalFile();
  }
  return paths;
}

// A menu entry that runs an action and shows the action's key beside it.
QAction* addProxy(QMenu* menu, const char* name, QAction* target) {
  QString text = target->text();
  if (!target->shortcut().isEmpty())
    text += QLatin1Char('\t') + target->shortcut().toString(QKeySequence::NativeText);
  // The key appears only as text after the tab; the proxy has no shortcut of its own, so a key
  // press still reaches only the target.
  QAction* item = menu->addAction(text);
  item->setObjectName(QLatin1String(name));
  // The text is copied once, when the menu is built. Triggering the proxy triggers the target, so
  // the target's own connections run.
  QObject::connect(item, &QAction::triggered, target, &QAction::trigger);
  return item;
}
} // namespace

DropWindow::DropWindow(AppContext& context, TrayIcon& tray, QWidget* parent)
    : QWidget(parent), m_context(context), m_tray(tray) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Quorvane"));
  // Without a tray a tool window, once minimised, would have no taskbar
  // button left to bring it back; it is then an ordinary window.
  Qt::WindowFlags flags = Qt::WindowStaysOnTopHint;
  // Stays on top either way; only a tray makes it a tool window.
  flags |= m_tray.isAvailable() ? Qt::Tool : Qt::Window;
  setWindowFlags(flags);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(255, 255, 0));
  setPalette(pal);
  setAcceptDrops(true);
  setContextMenuPolicy(Qt::DefaultContextMenu);

  auto* layout = new QVBoxLayout(this);
  // The 1-pixel margin lets the yellow window background frame the header.
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  m_header = new HeaderPanel(this);
  layout->addWidget(m_header, 1);
  m_statusBar = new QStatusBar(this);
  m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
  m_statusBar->setSizeGripEnabled(false);
  m_statusPanel = new QLabel(m_statusBar);
  m_statusPanel->setObjectName(QStringLiteral("StatusBar1Panel0"));
  m_statusPanel->setAlignment(Qt::AlignCenter);
  m_statusPanel->setMinimumWidth(50);
  // Stretch 1 makes the centred label span the whole status bar.
  m_statusBar->addWidget(m_statusPanel, 1);
  layout->addWidget(m_statusBar);

  // A fixed starting position and size, in pixels.
  move(662, 813);
  resize(219, 195);

  // The intake is a child of this window and is destroyed with it. Its document name goes straight
  // into the status panel.
  m_intake = new DocumentIntake(context, this);
  connect(m_intake, &DocumentIntake::documentNamed, m_statusPanel, &QLabel::setText);
  // The undo commands get the same intake that drops and pastes use.
  m_undo = new FilingUndoCommands(context, *m_intake, this);
  buildMenus();
  m_tray.setAnchor(this);
  // A tray click also sets the tray text to "+", through restoreWindow; an enlarge request only
  // shows the window.
  connect(&m_tray, &TrayIcon::clicked, this, &DropWindow::restoreWindow);
  connect(&m_tray, &TrayIcon::enlargeRequested, this, &DropWindow::showFromTray);
  connect(&m_tray, &TrayIcon::closeWindowsRequested, this, &DropWindow::closeFolderWindows);
  connect(&m_tray, &TrayIcon::quitRequested, this, &DropWindow::quit);
  connect(&m_tray, &TrayIcon::undoLastFilingRequested, m_undo, &FilingUndoCommands::undoLastFiling);
  connect(&m_tray, &TrayIcon::todaysFilingsRequested, m_undo,
          &FilingUndoCommands::showTodaysFilings);
}

QAction* DropWindow::makeAction(const char* name, const QString& text, const QKeySequence& key) {
  auto* action = new QAction(text, this);
  action->setObjectName(QLatin1String(name));
  // An empty sequence leaves the action without a shortcut; it is still added to the window below.
  if (!key.isEmpty()) {
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
  }
  addAction(action); // the keys act while this window is active
  return action;
}

void DropWindow::buildMenus() {
  QAction* coller = makeAction("Coller", QStringLiteral("&Coller"), QKeySequence("Ctrl+Alt+V"));
  QAction* scansnap =
      makeAction("Ouvrir_SCANSNAP", QStringLiteral("Ouvrir le ScanSnap ORGANISER"), QKeySequence());
  QAction* reinit = makeAction("Reinit", QStringLiteral("Ré-Initialiser"), QKeySequence());
  QAction* iniGet = makeAction(
      "INI_GET", QStringLiteral("Restaurer les paramètres de configuration"), QKeySequence());
  QAction* iniSave = makeAction(
      "INI_SAVE", QStringLiteral("&Sauvegarder les paramètres de configuration"), QKeySequence());
  QAction* memo = makeAction("Memo", QStringLiteral("Ouvrir &Mémo"), QKeySequence(Qt::Key_F2));
  QAction* find = makeAction("run_FIND", QStringLiteral("&Chercher un fichier ou un dossier"),
                             QKeySequence(Qt::Key_F3));
  QAction* maxi = makeAction("Maximiser", QStringLiteral("&Maximiser"), QKeySequence(Qt::Key_F6));
  QAction* locate = makeAction("Locate_ROOT", QStringLiteral("&Localiser le dossier ROOT"),
                               QKeySequence("Ctrl+L"));
  QAction* quit = makeAction("Quitter", QStringLiteral("&Quitter"), QKeySequence("Ctrl+Q"));
  QAction* closeAll =
      makeAction("Close_WindowList", QStringLiteral("Fermer toutes les fenêtres ouvertes"),
                 QKeySequence("Ctrl+Y"));
  QAction* write = makeAction("Ouvrir_WRITE", QStringLiteral("Ouvrir le &WordPAD de Windows"),
                              QKeySequence("Ctrl+Alt+W"));
  QAction* saisie = makeAction("SAISIE_DOS", QStringLiteral("SAISIE_DOS"), QKeySequence());
  QAction* undo = makeAction("Annuler_Classement", QStringLiteral("&Annuler le dernier classement"),
                             QKeySequence("Ctrl+Z"));
  QAction* today =
      makeAction("Classements_Jour", QStringLiteral("Classements du &jour"), QKeySequence());

  connect(coller, &QAction::triggered, this, &DropWindow::pasteClipboard);
  connect(scansnap, &QAction::triggered, this, &DropWindow::openScannerProgram);
  connect(reinit, &QAction::triggered, this, &DropWindow::resetSettings);
  // Loading and saving the configuration report only failures; success shows nothing.
  connect(iniGet, &QAction::triggered, this, [this] { reportError(loadConfiguration()); });
  connect(iniSave, &QAction::triggered, this, [this] { reportError(saveConfiguration()); });
  connect(memo, &QAction::triggered, this, &DropWindow::openMemo);
  connect(find, &QAction::triggered, this, &DropWindow::searchDataFolder);
  // Maximiser does what a tray click does: it shows the window normally and sets the tray text.
  connect(maxi, &QAction::triggered, this, &DropWindow::restoreWindow);
  connect(locate, &QAction::triggered, this, &DropWindow::showOptions);
  connect(quit, &QAction::triggered, this, &DropWindow::quit);
  connect(closeAll, &QAction::triggered, this, &DropWindow::closeFolderWindows);
  connect(write, &QAction::triggered, this, &DropWindow::openWordProcessor);
  // Runs classification and display again on the current document, without taking in a new file.
  // Using the intake as context drops the connection if the intake goes.
  connect(saisie, &QAction::triggered, m_intake, [this] { m_intake->classifyAndShow(); });
  connect(undo, &QAction::triggered, m_undo, &FilingUndoCommands::undoLastFiling);
  connect(today, &QAction::triggered, m_undo, &FilingUndoCommands::showTodaysFilings);

  m_popup = new QMenu(this);
  m_popup->setObjectName(QStringLiteral("Popup_form"));
  QAction* coller1 = addProxy(m_popup, "Coller1", coller);
  // The default entry is the one a QMenu shows in bold.
  m_popup->setDefaultAction(coller1);
  m_popup->addSeparator();
  addProxy(m_popup, "OuvrirleScanSnapORGANISER1", scansnap);
  m_popup->addSeparator();
  addProxy(m_popup, "AnnulerClassement1", undo);
  addProxy(m_popup, "ClassementsDuJour1", today);
  m_popup->addSeparator();

  QMenu* options = m_popup->addMenu(QStringLiteral("&Options"));
  options->setObjectName(QStringLiteral("Options2Menu"));
  options->menuAction()->setObjectName(QStringLiteral("Options2"));
  QAction* chemins = options->addAction(QStringLiteral("&Chemins"));
  chemins->setObjectName(QStringLiteral("Options1"));
  connect(chemins, &QAction::triggered, this, &DropWindow::showOptions);
  options->addSeparator();
  // Checkable; its initial check state is not set here, and toggling it runs toggleStartAtLogin.
  m_startAtLogin = options->addAction(QStringLiteral("&Charger Quorvane au démarrage de Windows"));
  m_startAtLogin->setObjectName(QStringLiteral("mode_autorun"));
  m_startAtLogin->setCheckable(true);
  connect(m_startAtLogin, &QAction::triggered, this, &DropWindow::toggleStartAtLogin);
  m_openFolderAtEnd = options->addAction(QStringLiteral("&Ouvrir le dossier à la fin"));
  m_openFolderAtEnd->setObjectName(QStringLiteral("chk_Explore"));
  m_openFolderAtEnd->setCheckable(true);
  // Checked from the start and connected to nothing: openFolderAfterFiling reads its state when
  // asked.
  m_openFolderAtEnd->setChecked(true);
  options->addSeparator();
  addProxy(options, "RInitialiser1", reinit);
  addProxy(options, "Restaurerlesparamtresdeconfiguration1", iniGet);
  addProxy(options, "Sauvegarderlesparamtresdeconfiguration1", iniSave);

  m_popup->addSeparator();
  // Made with makeAction so Ctrl+F works on the window; added directly, not through a proxy, so
  // the entry carries its own shortcut. Closing goes through closeEvent and sends the window to
  // the tray; it does not quit.
  QAction* fermer = makeAction("mnuFermer", QStringLiteral("&Fermer"), QKeySequence("Ctrl+F"));
  m_popup->addAction(fermer);
  connect(fermer, &QAction::triggered, this, [this] { close(); });
}

QString DropWindow::statusText() const {
  return m_statusPanel->text();
}

bool DropWindow::openFolderAfterFiling() const {
  return m_openFolderAtEnd->isChecked();
}

void DropWindow::reportError(const Result& result) {
  if (!result.ok())
    m_context.prompter.error(result.error());
}

// Ignoring first keeps the window alive on both paths. When saving fails, the window stays on
// screen with the error and the tray text is left as it was.
void DropWindow::closeEvent(QCloseEvent* event) {
  // The window is never destroyed by a close: it goes to the tray.
  event->ignore();
  const Result saved = saveConfiguration();
  if (!saved.ok()) {
    m_context.prompter.error(saved.error());
    return;
  }
  m_tray.setText(QStringLiteral("..."));
  if (m_tray.isAvailable())
    hide();
  else
    showMinimized();
}

void DropWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The base handler runs first. With a tray, a minimised window is hidden as well, so it is
  // reached only from the tray; without one it stays minimised.
  if (event->type() == QEvent::WindowStateChange && isMinimized() && m_tray.isAvailable())
    hide();
}

void DropWindow::showFromTray() {
  // The minimised flag is removed and the active flag added before showing, so a window hidden
  // while minimised comes back in its normal state; raise and activate then bring it in front.
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  showNormal();
  raise();
  activateWindow();
}

void DropWindow::restoreWindow() {
  showFromTray();
  m_tray.setText(QStringLiteral("+"));
}

void DropWindow::dragEnterEvent(QDragEnterEvent* event) {
  // A drag is accepted only if it carries at least one local file; anything else shows the no-drop
  // cursor.
  if (!localFiles(event->mimeData()).isEmpty())
    event->acceptProposedAction();
}

void DropWindow::dragMoveEvent(QDragMoveEvent* event) {
  // Checked again on each move, with the same rule as on entry.
  if (!localFiles(event->mimeData()).isEmpty())
    event->acceptProposedAction();
}

void DropWindow::dropEvent(QDropEvent* event) {
  const QStringList paths = localFiles(event->mimeData());
  if (paths.isEmpty())
    return;
  // The paths are captured by value, because the event and its mime data end when this handler
  // returns.
  event->acceptProposedAction();
  // Leave the desktop's drag loop before any box is shown.
  QMetaObject::invokeMethod(
      this, [this, paths] { takeDroppedFiles(paths); }, Qt::QueuedConnection);
}

void DropWindow::takeDroppedFiles(const QStringList& paths) {
  m_intake->takeDroppedFiles(paths);
}

void DropWindow::pasteClipboard() {
  m_intake->pasteClipboard();
}

void DropWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double-click pastes the clipboard, the same as the Coller entry.
  event->accept();
  pasteClipboard();
}

void DropWindow::contextMenuEvent(QContextMenuEvent* event) {
  // The menu opens at the pointer and does not block; the chosen entry runs its action later.
  m_popup->popup(event->globalPos());
}

void DropWindow::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  // The flag lets only the first paint queue firstPainted. Queuing runs it after this paint has
  // finished rather than inside it.
  if (!m_painted) {
    m_painted = true;
    QMetaObject::invokeMethod(this, &DropWindow::firstPainted, Qt::QueuedConnection);
  }
}
