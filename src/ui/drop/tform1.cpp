/*
 * Builds the small yellow always-on-top drop window and wires its input: local files dragged onto
 * it, double-click and Ctrl+Alt+V paste, a context popup and the tray icon's signals. Each command
 * is a QAction owned by and added to the window, so its key works while the window is active;
 * popup entries are proxies that trigger those same actions. A close saves the configuration
 * through INI_SAVE and then hides to the tray, or minimises when there is no tray; a minimise with
 * a tray hides too. Drops and the one-time firstPainted signal are both deferred through the event
 * queue.
 */
#include "ui/drop/tform1.h"

#include "ui/app_context.h"
#include "ui/drop/drop_header.h"
#include "ui/tray/tray_icon.h"
#include "ui/viewer/frm_visudoc.h"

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
  QStringList paths;
  // A drop holding only non-file URLs gives an empty list, which the drag handlers take as a
  // refusal.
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
  // Label and key are copied once, when the entry is made; the proxy carries no shortcut of its
  // own, so the key fires only once, through the target.
  QString text = target->text();
  if (!target->shortcut().isEmpty())
    text += QLatin1Char('\t') + target->shortcut().toString(QKeySequence::NativeText);
  QAction* item = menu->addAction(text);
  item->setObjectName(QLatin1String(name));
  // Triggering the target runs every slot connected to it, so the popup and the key share one
  // path.
  QObject::connect(item, &QAction::triggered, target, &QAction::trigger);
  return item;
}
} // namespace

TForm1::TForm1(AppContext& context, TrayIcon& tray, QWidget* parent)
    : QWidget(parent), m_context(context), m_tray(tray) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Quorvane"));
  // Without a tray a tool window, once minimised, would have no taskbar
  // button left to bring it back; it is then an ordinary window.
  Qt::WindowFlags flags = Qt::WindowStaysOnTopHint;
  // A tool window has no taskbar button.
  flags |= m_tray.isAvailable() ? Qt::Tool : Qt::Window;
  setWindowFlags(flags);
  // Without auto-fill the palette's yellow would not be painted behind the children.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(255, 255, 0));
  setPalette(pal);
  setAcceptDrops(true);
  setContextMenuPolicy(Qt::DefaultContextMenu);

  auto* layout = new QVBoxLayout(this);
  // The one-pixel margin leaves a strip of the yellow background visible around the header and
  // status bar.
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  m_header = new HeaderPanel(this);
  // Stretch 1 gives the header all spare height; the status bar keeps its own height.
  layout->addWidget(m_header, 1);
  m_statusBar = new QStatusBar(this);
  m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
  m_statusBar->setSizeGripEnabled(false);
  m_statusPanel = new QLabel(m_statusBar);
  m_statusPanel->setObjectName(QStringLiteral("StatusBar1Panel0"));
  m_statusPanel->setAlignment(Qt::AlignCenter);
  m_statusPanel->setMinimumWidth(50);
  m_statusBar->addWidget(m_statusPanel, 1);
  layout->addWidget(m_statusBar);

  // Starting place and size, which the configuration's setGeometry hook replaces when INI_GET
  // runs.
  move(662, 813);
  resize(219, 195);

  // The default runner dispatches to the viewer; setDisplayRunner can swap it without touching the
  // intake code.
  m_runDisplay = [this](DisplayKind kind) { return runDisplay(kind); };
  buildMenus();
  m_tray.setAnchor(this);
  // A tray click goes through MaximiserExecute and so sets the tray text to "+"; agrandirRequested
  // shows the window and leaves the text as it is.
  connect(&m_tray, &TrayIcon::clicked, this, &TForm1::MaximiserExecute);
  connect(&m_tray, &TrayIcon::agrandirRequested, this, &TForm1::showFromTray);
  connect(&m_tray, &TrayIcon::closeWindowsRequested, this, &TForm1::Close_WindowListExecute);
  connect(&m_tray, &TrayIcon::quitRequested, this, &TForm1::QuitterExecute);
}

QAction* TForm1::makeAction(const char* name, const QString& text, const QKeySequence& key) {
  auto* action = new QAction(text, this);
  action->setObjectName(QLatin1String(name));
  if (!key.isEmpty()) {
    action->setShortcut(key);
    // WindowShortcut confines the key to this window, so it does nothing while another window has
    // focus.
    action->setShortcutContext(Qt::WindowShortcut);
  }
  addAction(action); // the keys act while this window is active
  return action;
}

void TForm1::buildMenus() {
  // Memo, run_FIND, Maximiser, Quitter, Close_WindowList and Ouvrir_WRITE get keys but no popup
  // entry below, so the keyboard is their only way in from this window; SAISIE_DOS has neither a
  // key nor an entry.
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

  connect(coller, &QAction::triggered, this, &TForm1::CollerExecute);
  connect(scansnap, &QAction::triggered, this, &TForm1::Ouvrir_SCANSNAPExecute);
  connect(reinit, &QAction::triggered, this, &TForm1::ReinitExecute);
  // Slots cannot return a Result, so the lambda turns a failure into an error box and keeps a
  // success silent.
  connect(iniGet, &QAction::triggered, this, [this] { reportError(INI_GET()); });
  connect(iniSave, &QAction::triggered, this, [this] { reportError(INI_SAVE()); });
  connect(memo, &QAction::triggered, this, &TForm1::MemoExecute);
  connect(find, &QAction::triggered, this, &TForm1::run_FINDExecute);
  connect(maxi, &QAction::triggered, this, &TForm1::MaximiserExecute);
  connect(locate, &QAction::triggered, this, &TForm1::Locate_ROOTExecute);
  connect(quit, &QAction::triggered, this, &TForm1::QuitterExecute);
  connect(closeAll, &QAction::triggered, this, &TForm1::Close_WindowListExecute);
  connect(write, &QAction::triggered, this, &TForm1::Ouvrir_WRITEExecute);
  // The lambda discards the DisplayKind that SAISIE_DOSExecute returns.
  connect(saisie, &QAction::triggered, this, [this] { SAISIE_DOSExecute(); });

  m_popup = new QMenu(this);
  m_popup->setObjectName(QStringLiteral("Popup_form"));
  QAction* coller1 = addProxy(m_popup, "Coller1", coller);
  m_popup->setDefaultAction(coller1);
  m_popup->addSeparator();
  addProxy(m_popup, "OuvrirleScanSnapORGANISER1", scansnap);
  m_popup->addSeparator();

  QMenu* options = m_popup->addMenu(QStringLiteral("&Options"));
  options->setObjectName(QStringLiteral("Options2Menu"));
  options->menuAction()->setObjectName(QStringLiteral("Options2"));
  QAction* chemins = options->addAction(QStringLiteral("&Chemins"));
  chemins->setObjectName(QStringLiteral("Options1"));
  // Chemins connects straight to the slot rather than through a proxy, so it shows no Ctrl+L
  // beside it.
  connect(chemins, &QAction::triggered, this, &TForm1::Locate_ROOTExecute);
  options->addSeparator();
  m_modeAutorun = options->addAction(QStringLiteral("&Charger Quorvane au démarrage de Windows"));
  m_modeAutorun->setObjectName(QStringLiteral("mode_autorun"));
  m_modeAutorun->setCheckable(true);
  // triggered arrives after the check mark has flipped, which is the state mode_autorunClick
  // reads.
  connect(m_modeAutorun, &QAction::triggered, this, &TForm1::mode_autorunClick);
  m_chkExplore = options->addAction(QStringLiteral("&Ouvrir le dossier à la fin"));
  m_chkExplore->setObjectName(QStringLiteral("chk_Explore"));
  m_chkExplore->setCheckable(true);
  // chk_Explore has no slot; openFolderAfterFiling reads it whenever it is asked.
  m_chkExplore->setChecked(true);
  options->addSeparator();
  addProxy(options, "RInitialiser1", reinit);
  addProxy(options, "Restaurerlesparamtresdeconfiguration1", iniGet);
  addProxy(options, "Sauvegarderlesparamtresdeconfiguration1", iniSave);

  m_popup->addSeparator();
  // This action is both the Ctrl+F key and the popup entry; close() goes through closeEvent, so it
  // saves and hides rather than destroying the window.
  QAction* fermer = makeAction("mnuFermer", QStringLiteral("&Fermer"), QKeySequence("Ctrl+F"));
  m_popup->addAction(fermer);
  connect(fermer, &QAction::triggered, this, [this] { close(); });
}

QString TForm1::statusText() const {
  return m_statusPanel->text();
}

bool TForm1::openFolderAfterFiling() const {
  return m_chkExplore->isChecked();
}

void TForm1::reportError(const Result& result) {
  if (!result.ok())
    m_context.prompter.error(result.error());
}

void TForm1::closeEvent(QCloseEvent* event) {
  // The window is never destroyed by a close: it goes to the tray.
  event->ignore();
  const Result saved = INI_SAVE();
  // On a failed save the window stays visible and the tray text is left unchanged, so the user
  // sees the error and can try again.
  if (!saved.ok()) {
    m_context.prompter.error(saved.error());
    return;
  }
  // "..." marks the hidden state; MaximiserExecute sets "+" when the window comes back.
  m_tray.setText(QStringLiteral("..."));
  if (m_tray.isAvailable())
    hide();
  else
    showMinimized();
}

void TForm1::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Only with a tray: without one the minimised window must keep its taskbar button.
  if (event->type() == QEvent::WindowStateChange && isMinimized() && m_tray.isAvailable())
    hide();
}

void TForm1::showFromTray() {
  // Clearing the minimised bit before showNormal lets a window that was hidden while minimised
  // come back restored.
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  showNormal();
  raise();
  activateWindow();
}

void TForm1::MaximiserExecute() {
  showFromTray();
  m_tray.setText(QStringLiteral("+"));
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  // Accepting only when there is at least one local file makes the cursor show a refusal for
  // anything else.
  if (!localFiles(event->mimeData()).isEmpty())
    event->acceptProposedAction();
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
  // Checked again on each move, since the target can accept or refuse at every position.
  if (!localFiles(event->mimeData()).isEmpty())
    event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const QStringList paths = localFiles(event->mimeData());
  if (paths.isEmpty())
    return;
  // The paths are captured by value because the event's MIME data is gone once this handler
  // returns.
  event->acceptProposedAction();
  // Leave the desktop's drag loop before any box is shown.
  QMetaObject::invokeMethod(
      this, [this, paths] { JvDragDrop1Drop(paths); }, Qt::QueuedConnection);
}

void TForm1::mouseDoubleClickEvent(QMouseEvent* event) {
  // Accepted so the double-click goes no further; it then starts a paste, as Ctrl+Alt+V does.
  event->accept();
  CollerExecute();
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) {
  // popup() does not block, unlike exec(), so the handler returns at once.
  m_popup->popup(event->globalPos());
}

void TForm1::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  // The flag limits the signal to the first paint; queuing it lets the signal arrive after this
  // paint has finished.
  if (!m_painted) {
    m_painted = true;
    QMetaObject::invokeMethod(this, &TForm1::firstPainted, Qt::QueuedConnection);
  }
}
