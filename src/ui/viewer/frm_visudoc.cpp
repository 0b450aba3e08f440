/*
 * Builds and runs the viewer's main window: a fixed-width side panel with the cancel button, a
 * captioned document area whose displays share one grid cell, a console memo and three status-bar
 * panels. Each AFFICHE_ method hides the other displays, raises its own and loads
 * m_context.state.DocPath; Word files are converted to RTF first. Menu actions are registered by
 * name in m_menuActions, and the rich panel's popup reuses or mirrors them. INI_GET reads the
 * settings and the first-name list at construction, and INI_SAVE writes them back on close and can
 * refuse the close. An application-wide event filter turns Esc presses and Ctrl+Enter releases in
 * this window into signals.
 */
#include "ui/viewer/frm_visudoc.h"

#include "platform/word/convert_doc_to_rtf.h"

#include "core/ini/ut_ini.h"
#include "core/text/windows1252.h"
#include "platform/word/convert_doc_to_rtf.h"
#include "ui/app_context.h"
#include "ui/printing/print_lines.h"
#include "ui/richtext/rich_edit.h"
#include "ui/richtext/rich_text_panel.h"
#include "ui/viewer/displays/avi_display.h"
#include "ui/viewer/displays/document_file.h"
#include "ui/viewer/displays/image_display.h"
#include "ui/viewer/displays/pdf_display.h"
#include "ui/viewer/displays/pdf_text_view.h"
#include "ui/viewer/displays/rich_displays.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// One name serves as the object name and as the key of the saved position, so INI_GET finds what
// INI_SAVE wrote.
const QString kFormName = QStringLiteral("Frm_VISUDOC");
} // namespace

TFrm_VISUDOC::TFrm_VISUDOC(AppContext& context, QWidget* parent)
    : QMainWindow(parent), m_context(context) {
  setObjectName(kFormName);
  setWindowTitle(QStringLiteral("Aperçu"));
  // The starting geometry, which INI_GET replaces when a saved position exists.
  setGeometry(441, 37, 1047, 944);

  auto* central = new QWidget(this);
  auto* row = new QHBoxLayout(central);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  m_panel1 = new QFrame(central);
  m_panel1->setObjectName(QStringLiteral("Panel1"));
  m_panel1->setFixedWidth(257);
  m_panel1Layout = new QVBoxLayout(m_panel1);
  m_panel1Layout->setContentsMargins(4, 4, 4, 4);
  // The stretch above the button keeps it at the bottom of the side panel.
  m_panel1Layout->addStretch(1);
  m_cancel = new QPushButton(QStringLiteral("Ann&uler"), m_panel1);
  m_cancel->setObjectName(QStringLiteral("btn_Cancel"));
  // Tab focus only, so clicking the button does not take focus from the document.
  m_cancel->setFocusPolicy(Qt::TabFocus);
  connect(m_cancel, &QPushButton::clicked, this, &QWidget::close); // btn_CANCELClick
  m_panel1Layout->addWidget(m_cancel);
  row->addWidget(m_panel1);

  buildDocumentArea(central);
  row->addWidget(m_captionPanel, 1);
  setCentralWidget(central);

  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar1"));
  // The first two panels are fixed at 400 px; the third has a 60 px minimum and stretch 1, so it
  // takes the rest of the bar. All but the first are centred.
  const char* panelNames[] = {"DOSSIER", "FICHIER", "EXTENSION"};
  for (int i = 0; i < 3; ++i) {
    m_status[i] = new QLabel(bar);
    m_status[i]->setObjectName(QString::fromLatin1(panelNames[i]));
    m_status[i]->setFrameShape(QFrame::Panel);
    m_status[i]->setFrameShadow(QFrame::Sunken);
    if (i < 2)
      m_status[i]->setFixedWidth(400);
    else
      m_status[i]->setMinimumWidth(60);
    if (i > 0)
      m_status[i]->setAlignment(Qt::AlignCenter);
    bar->addWidget(m_status[i], i == 2 ? 1 : 0);
  }

  // Must come after buildDocumentArea, because the popup built here belongs to m_richPanel.
  buildMenu();

  // A zero-interval single-shot timer: resizes within one pass of the event loop restart it, which
  // leads to a single reload at the final size.
  m_pdfReload = new QTimer(this);
  m_pdfReload->setSingleShot(true);
  m_pdfReload->setInterval(0);
  connect(m_pdfReload, &QTimer::timeout, this, [this] {
    // Reloads only while a PDF is current and its display is visible; a failure shows PdfDisplay's
    // own message.
    if (m_context.state.DocExt == QLatin1String(".PDF") && m_pdf->widget()->isVisible())
      if (Result reloaded = m_pdf->reload(m_context.state.DocPath); !reloaded)
        m_context.prompter.error(PdfDisplay::errorMessage());
  });

  // Every key of the window passes here first, as the secretary's Esc habit
  // expects.
  qApp->installEventFilter(this);

  // FormCreate
  INI_GET();
  m_timer = new QTimer(this);
  m_timer->setObjectName(QStringLiteral("Timer1"));
  m_timer->setInterval(1000);
  m_timer->start();
  listSubFolders();
}

// The filter is installed on the whole application, so it is removed here; otherwise later events
// would reach a destroyed window.
TFrm_VISUDOC::~TFrm_VISUDOC() {
  qApp->removeEventFilter(this);
}

void TFrm_VISUDOC::buildDocumentArea(QWidget* parent) {
  m_captionPanel = new QFrame(parent);
  m_captionPanel->setObjectName(QStringLiteral("JvCaptionDOC"));
  auto* column = new QVBoxLayout(m_captionPanel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  m_caption = new QLabel(QStringLiteral("Document"), m_captionPanel);
  m_caption->setObjectName(QStringLiteral("JvCaptionDOC_Caption"));
  m_caption->setStyleSheet(QStringLiteral(
      "background: #1c3f9a; color: white; font-weight: bold; font-size: 13px; padding: 3px;"));
  column->addWidget(m_caption);

  // The displays overlap in one cell; the one in front is the one shown.
  m_area = new QWidget(m_captionPanel);
  m_area->setObjectName(QStringLiteral("DocumentArea"));
  auto* grid = new QGridLayout(m_area);
  grid->setContentsMargins(0, 0, 0, 0);
  column->addWidget(m_area, 1);

  // The text and RTF displays share m_richPanel, so switching between them changes the document in
  // one edit rather than the widget in front.
  m_richPanel = new RichTextPanel(m_context.prompter, m_area);
  m_text = std::make_unique<TextDisplay>(*m_richPanel);
  m_rtf = std::make_unique<RtfDisplay>(*m_richPanel);
  auto html = std::make_unique<HtmlDisplay>(m_area);
  // The HTML widget is kept in m_web so the hide lists can name it.
  m_web = html->widget();
  m_html = std::move(html);
  m_pdf = std::make_unique<PdfDisplay>(m_area);
  m_image = std::make_unique<ImageDisplay>(m_context.platform.shell.get(), m_area);
  m_avi = std::make_unique<AviDisplay>(m_context.prompter, m_area);
  // All five widgets share cell (0, 0); showDisplay hides the others and raises the chosen one, so
  // which one is in front does not depend on this order.
  for (QWidget* w : {m_avi->widget(), static_cast<QWidget*>(m_richPanel), m_pdf->widget(), m_web,
                     m_image->widget()})
    grid->addWidget(w, 0, 0);

  m_memo = new QPlainTextEdit(m_captionPanel);
  m_memo->setObjectName(QStringLiteral("Memo1"));
  m_memo->setFixedHeight(113);
  m_memo->setReadOnly(true);
  m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Swaps the window's text and base colours, which gives light text on a dark field in a usual
  // palette.
  QPalette memoPalette = m_memo->palette();
  memoPalette.setColor(QPalette::Base, palette().color(QPalette::WindowText));
  memoPalette.setColor(QPalette::Text, palette().color(QPalette::Base));
  m_memo->setPalette(memoPalette);
  QFont memoFont = m_memo->font();
  memoFont.setPixelSize(10);
  m_memo->setFont(memoFont);
  // Hidden until consoleStart; a hidden widget takes no room, so the area gets the full height
  // until then.
  m_memo->hide();
  column->addWidget(m_memo);
}

// Creates an action owned by the window, adds it to a menu or to the menu bar itself (both are
// widgets), and registers it by object name for menuAction and the popup. A second action with the
// same name replaces the first in the map.
QAction* TFrm_VISUDOC::addMenuAction(QWidget* menu, const QString& name, const QString& caption,
                                     const QKeySequence& key, bool enabled) {
  auto* action = new QAction(caption, this);
  action->setObjectName(name);
  if (!key.isEmpty())
    action->setShortcut(key);
  action->setEnabled(enabled);
  menu->addAction(action);
  m_menuActions.insert(name, action);
  return action;
}

// Returns null for a name that was never registered.
QAction* TFrm_VISUDOC::menuAction(const QString& name) const {
  return m_menuActions.value(name);
}

void TFrm_VISUDOC::buildMenu() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  QMenu* file = bar->addMenu(QStringLiteral("&Fichier"));
  file->setObjectName(QStringLiteral("Fichier1"));
  // Items created with false start disabled, and buildMenu connects no slot to them.
  addMenuAction(file, QStringLiteral("Show_FrmOptions"),
                QStringLiteral("&Localiser le dossier ROOT"), {}, false);
  file->addSeparator();
  addMenuAction(file, QStringLiteral("Sauve_INDEX"),
                QStringLiteral("Reconstruire l'&Index pour ce dossier"), {}, false);
  file->addSeparator();
  connect(addMenuAction(file, QStringLiteral("Imprimant_setup"),
                        QStringLiteral("&Configurer l'impression")),
          &QAction::triggered, this, &TFrm_VISUDOC::Imprimant_setup);
  connect(addMenuAction(file, QStringLiteral("Imprimer"), QStringLiteral("&Imprimer")),
          &QAction::triggered, this, &TFrm_VISUDOC::Imprimer);
  file->addSeparator();
  connect(addMenuAction(file, QStringLiteral("Fermer1"), QStringLiteral("&Fermer"),
                        QKeySequence(Qt::CTRL | Qt::Key_Q)),
          &QAction::triggered, this, &QWidget::close);

  QMenu* edit = bar->addMenu(QStringLiteral("&Editer"));
  edit->setObjectName(QStringLiteral("Editer1"));
  addMenuAction(edit, QStringLiteral("PRENOMS_EDIT"),
                QStringLiteral("Editer la liste des &Prénoms"), QKeySequence(Qt::CTRL | Qt::Key_P),
                false);
  addMenuAction(edit, QStringLiteral("PREFIXES_EDIT"),
                QStringLiteral("Editer la liste de P&réfixes"), {}, false);

  QMenu* view = bar->addMenu(QStringLiteral("&Afficher"));
  view->setObjectName(QStringLiteral("Afficher1"));
  connect(addMenuAction(view, QStringLiteral("AFF_ScreenHeight"),
                        QStringLiteral("&Afficher sur toute la hauteur de l'écran")),
          &QAction::triggered, this, &TFrm_VISUDOC::AFF_ScreenHeight);

  // F1 to F4 sit directly on the menu bar, which belongs to the window, so their shortcuts work
  // anywhere in it.
  addMenuAction(bar, QStringLiteral("Get_NOM"), QStringLiteral("&Nom [F1]"), Qt::Key_F1, false);
  addMenuAction(bar, QStringLiteral("Get_PRENOM"), QStringLiteral("&Prénom [F2]"), Qt::Key_F2,
                false);
  addMenuAction(bar, QStringLiteral("get_DDN"), QStringLiteral("&Date de Naissance [F3]"),
                Qt::Key_F3, false);
  addMenuAction(bar, QStringLiteral("get_PREFIX"), QStringLiteral("Préfi&xe"), Qt::Key_F4, false);

  // Get_Le_NOM is only in the rich text's popup; the popup shows its own
  // caption for the prefix item.
  auto* leNom = new QAction(QStringLiteral("&Le NOM"), this);
  leNom->setObjectName(QStringLiteral("Get_Le_NOM"));
  leNom->setEnabled(false);
  m_menuActions.insert(leNom->objectName(), leNom);
  // Makes a popup copy of a registered action with its own caption. The copy follows the source's
  // enabled state through changed and triggers the source when chosen, so the source's handlers
  // serve both. The source must already be in m_menuActions.
  auto popupItem = [this](const QString& name, const QString& caption) {
    auto* item = new QAction(caption, this);
    item->setObjectName(QStringLiteral("Popup_") + name);
    QAction* source = m_menuActions.value(name);
    item->setEnabled(source->isEnabled());
    connect(source, &QAction::changed, item,
            [item, source] { item->setEnabled(source->isEnabled()); });
    connect(item, &QAction::triggered, source, &QAction::trigger);
    return item;
  };
  m_richPanel->buildPopup(
      {m_menuActions.value(QStringLiteral("Get_NOM")), leNom,
       m_menuActions.value(QStringLiteral("Get_PRENOM")),
       m_menuActions.value(QStringLiteral("get_DDN")),
       popupItem(QStringLiteral("get_PREFIX"), QStringLiteral("Préfi&xe [F4]"))},
      m_menuActions.value(QStringLiteral("Imprimer")));
}

void TFrm_VISUDOC::setDocumentCaption(const QString& caption) {
  m_caption->setText(caption);
}
QString TFrm_VISUDOC::documentCaption() const {
  return m_caption->text();
}

void TFrm_VISUDOC::setStatusPanels(const QString& folder, const QString& name,
                                   const QString& extension) {
  m_status[0]->setText(folder);
  m_status[1]->setText(name);
  m_status[2]->setText(extension);
}

QString TFrm_VISUDOC::statusPanel(int index) const {
  // Indexes outside 0–2 give an empty string.
  return index >= 0 && index < 3 ? m_status[index]->text() : QString();
}

void TFrm_VISUDOC::prepareDisplays() {
  // The displays share one cell of the area and always fill it; only the
  // clip player needs stopping before the next document.
  m_avi->stop();
}

void TFrm_VISUDOC::consoleStart() {
  m_memo->show();
}

void TFrm_VISUDOC::consoleLine(const QString& line) {
  m_memo->appendPlainText(line);
}

void TFrm_VISUDOC::consoleEnd() {
  m_memo->hide();
}

QTextEdit* TFrm_VISUDOC::richEdit() const {
  return m_richPanel->richEdit();
}

void TFrm_VISUDOC::showViewer() {
  show();
  raise();
  activateWindow();
}

// Hides the given widgets, shows and raises the chosen display, then loads DocPath; the display
// stays in front even when the load fails. An empty caption keeps the current title.
Result TFrm_VISUDOC::showDisplay(DocumentDisplay& display, const QList<QWidget*>& hidden,
                                 const QString& caption) {
  for (QWidget* w : hidden)
    w->hide();
  if (!caption.isEmpty())
    setWindowTitle(caption);
  QWidget* front = display.widget();
  front->show();
  front->raise();
  return display.load(m_context.state.DocPath);
}

// Every display but the rich panel, plus the console memo, for the text, RTF and Word views.
QList<QWidget*> TFrm_VISUDOC::richHidden() const {
  return {m_memo, m_web, m_pdf->widget(), m_image->widget(), m_avi->widget()};
}

Result TFrm_VISUDOC::AFFICHE_TEXTE() {
  return showDisplay(*m_text, richHidden(), QStringLiteral("TEXTE BRUT"));
}

Result TFrm_VISUDOC::AFFICHE_RTF() {
  // Nothing is read from DocPath in this case; the panel is only brought forward in rich mode.
  if (m_context.state.DocSource == 1) {
    // The pasted text is already in RichEdit1 and is what gets filed.
    for (QWidget* w : richHidden())
      w->hide();
    setWindowTitle(QStringLiteral("TEXTE BRUT"));
    m_richPanel->richEdit()->setPlainTextMode(false);
    m_richPanel->show();
    m_richPanel->raise();
    return Result::success();
  }
  return showDisplay(*m_rtf, richHidden(), QStringLiteral("TEXTE BRUT"));
}

// The rich panel comes forward before any check, so on failure it keeps showing whatever it held.
// The RTF display loads state.DocPath only after a successful conversion.
Result TFrm_VISUDOC::AFFICHE_DOC() {
  for (QWidget* w : richHidden())
    w->hide();
  setWindowTitle(QStringLiteral("DOCT"));
  m_richPanel->richEdit()->setPlainTextMode(false);
  m_richPanel->show();
  m_richPanel->raise();
  GlobalState& state = m_context.state;
  if (Result readable = CheckReadable(state.DocPath); !readable)
    return readable;
  WordConverter* word = m_context.platform.word.get();
  ShellServices* shell = m_context.platform.shell.get();
  if (!word || !shell)
    return Result::failure(
        QStringLiteral("La conversion des documents Word n'est pas disponible sur ce poste."));
  // LibreOffice works for a moment; the window keeps painting meanwhile.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const Result converted = ConvertDocToRTF(state, *word, *shell);
  // The cursor is restored before the result is checked, so a failed conversion does not leave the
  // wait cursor behind.
  QGuiApplication::restoreOverrideCursor();
  if (!converted)
    return converted;
  return m_rtf->load(state.DocPath);
}

Result TFrm_VISUDOC::AFFICHE_HTML() {
  // The HTML and later views hide the rich panel as a whole but leave the console memo as it is.
  return showDisplay(*m_html, {m_richPanel, m_pdf->widget(), m_image->widget(), m_avi->widget()},
                     QStringLiteral("PAGE WEB"));
}

Result TFrm_VISUDOC::AFFICHE_PDF() {
  return showDisplay(*m_pdf, {m_richPanel, m_web, m_image->widget(), m_avi->widget()},
                     QStringLiteral("PDF"));
}

Result TFrm_VISUDOC::AFFICHE_IMAGE() {
  return showDisplay(*m_image, {m_richPanel, m_web, m_pdf->widget(), m_avi->widget()},
                     QStringLiteral("IMAGE"));
}

Result TFrm_VISUDOC::AFFICHE_AVI() {
  // An empty caption keeps the previous window title for clips.
  return showDisplay(*m_avi, {m_richPanel, m_web, m_pdf->widget(), m_image->widget()}, QString());
}

// Prints the lines displayedLines gives from the rich edit; errors are shown to the user here and
// also returned to the caller.
Result TFrm_VISUDOC::printTo(QPrinter& printer) {
  Result printed =
      PrintLines(printer, static_cast<RichEdit*>(m_richPanel->richEdit())->displayedLines());
  if (!printed)
    m_context.prompter.error(printed.error());
  return printed;
}

void TFrm_VISUDOC::Imprimer() {
  QPrintDialog dialog(&m_printer, this);
  // Cancelling prints nothing; m_printer keeps the page-setup choices between calls.
  if (dialog.exec() != QDialog::Accepted)
    return;
  (void)printTo(m_printer);
}

void TFrm_VISUDOC::Imprimant_setup() {
  QPageSetupDialog dialog(&m_printer, this);
  dialog.exec();
}

// Stretches the window to the full available height of its screen, keeping its left edge and
// width. extra is the frame's title bar and borders, subtracted so that the whole frame fits: a
// 1040 px work area and 31 px of frame give a client height of 1009.
void TFrm_VISUDOC::AFF_ScreenHeight() {
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const QRect work = screen->availableGeometry();
  QRect frame = frameGeometry();
  const int extra = frame.height() - geometry().height();
  move(frame.left(), work.top());
  resize(width(), work.height() - extra);
}

void TFrm_VISUDOC::notifyAlreadyRunning() {
  m_context.prompter.balloon(QStringLiteral("Quorvane"), QStringLiteral("Quorvane Déjà lancé"));
}

void TFrm_VISUDOC::INI_GET() {
  const QString& ini = m_context.state.IniFile;
  if (!ini.isEmpty()) {
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect restored;
    // The saved position is applied only when RestoreFormPosition reports success; it gets the
    // screen's available size along with the current geometry.
    if (RestoreFormPosition(kFormName, geometry(), screen->availableGeometry().size(), &restored,
                            ini))
      setGeometry(restored);
    m_sousDos = IniReadBool(QStringLiteral("OPTIONS"), QStringLiteral("SOUSDOS"), false, ini);
  }
  const QString& conf = m_context.state.DOS_CONF;
  if (!conf.isEmpty()) {
    QFile file(conf + QStringLiteral("/PRENOMS.TXT"));
    if (file.exists()) {
      if (file.open(QIODevice::ReadOnly)) {
        // Splits on CRLF or LF; the empty entries a final line break leaves are dropped so they
        // are not written back as blank lines.
        m_prenoms =
            DecodeTextFile(file.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")));
        while (!m_prenoms.isEmpty() && m_prenoms.last().isEmpty())
          m_prenoms.removeLast();
      } else {
        // Never write back a list that could not be read: it would be lost.
        m_prenomsReadable = false;
      }
    }
  }
  m_richPanel->FillFontList();
}

// Collects the folders of DOS_DATA whose names start with @, hidden ones included, sorted without
// regard to case; INI_SAVE writes the list to SOUS_DOSSIERS.TXT.
void TFrm_VISUDOC::listSubFolders() {
  m_subFolders.clear();
  const QString& data = m_context.state.DOS_DATA;
  if (data.isEmpty())
    return;
  QStringList names = QDir(data).entryList({QStringLiteral("@*")},
                                           QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  names.sort(Qt::CaseInsensitive);
  m_subFolders = names;
}

namespace {
// Every line ends with CRLF, the last one too, and an empty list gives an empty file. QSaveFile
// writes to a temporary file and replaces the target only on commit, so a failed write leaves the
// old file in place.
Result writeList(const QString& path, const QStringList& lines) {
  QSaveFile file(path);
  QString text;
  for (const QString& line : lines)
    text += line + QStringLiteral("\r\n");
  if (!file.open(QIODevice::WriteOnly) || file.write(EncodeTextFile(text)) < 0 || !file.commit())
    return Result::failure(QStringLiteral("Impossible d'écrire dans %1").arg(path));
  return Result::success();
}
} // namespace

// Stops at the first failure, so nothing after it is written. PRENOMS.TXT is rewritten only while
// m_prenomsReadable is still set, which INI_GET clears when an existing list could not be opened.
Result TFrm_VISUDOC::INI_SAVE() {
  const QString& ini = m_context.state.IniFile;
  if (!ini.isEmpty()) {
    if (Result saved = SaveFormPosition(kFormName, geometry(), ini); !saved)
      return saved;
    if (Result saved =
            IniWriteBool(QStringLiteral("OPTIONS"), QStringLiteral("SOUSDOS"), m_sousDos, ini);
        !saved)
      return saved;
  }
  const QString& conf = m_context.state.DOS_CONF;
  if (!conf.isEmpty()) {
    if (m_prenomsReadable)
      if (Result saved = writeList(conf + QStringLiteral("/PRENOMS.TXT"), m_prenoms); !saved)
        return saved;
    if (Result saved = writeList(conf + QStringLiteral("/SOUS_DOSSIERS.TXT"), m_subFolders); !saved)
      return saved;
  }
  return Result::success();
}

void TFrm_VISUDOC::closeEvent(QCloseEvent* event) {
  // A failed save keeps the window open and shows why, so the user can try closing again; the clip
  // is stopped only once the close goes ahead.
  if (Result saved = INI_SAVE(); !saved) {
    m_context.prompter.error(saved.error());
    event->ignore();
    return;
  }
  m_avi->stop();
  event->accept(); // hides; the window lives until the program ends
}

void TFrm_VISUDOC::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  emit shown();
}

void TFrm_VISUDOC::changeEvent(QEvent* event) {
  // Each time the window becomes active, m_sousDos goes back to false, so the value read from the
  // ini file lasts only until the first activation.
  if (event->type() == QEvent::ActivationChange && isActiveWindow())
    m_sousDos = false;
  QMainWindow::changeEvent(event);
}

// m_pdfReload is null until the constructor creates it, hence the check.
void TFrm_VISUDOC::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // FormResize: a PDF is opened again at the new size, at the same place.
  if (m_context.state.DocExt == QLatin1String(".PDF") && m_pdfReload)
    m_pdfReload->start();
}

// Esc with no modifier clicks Annuler, which closes the window; Esc with Shift or Ctrl goes on to
// QMainWindow.
void TFrm_VISUDOC::keyPressEvent(QKeyEvent* event) {
  // Reached only when the focused control did not take the key: Esc is the
  // cancel button's.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    m_cancel->click();
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

// Sees key events for the whole application but acts only on those aimed at this window. It always
// returns false, so the focused control still receives every key.
bool TFrm_VISUDOC::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
    return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this)
    return false;
  // A key travels up through the parents; look at it once, where it lands.
  QWidget* focus = QApplication::focusWidget();
  // Qt delivers a key to the focus widget and then to each parent that ignores it; comparing with
  // the focus widget, or with the window when nothing has focus, keeps one signal per key.
  if (focus ? widget != focus : widget != this)
    return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // Auto-repeat is skipped, so holding Esc emits escapeTyped once.
  if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Escape && !key->isAutoRepeat())
    emit escapeTyped();
  // Ctrl+Enter fires on release and accepts both Return and the keypad Enter, with other modifiers
  // allowed alongside Ctrl.
  if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat() &&
      (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
      (key->modifiers() & Qt::ControlModifier))
    emit ctrlEnterReleased();
  return false;
}
