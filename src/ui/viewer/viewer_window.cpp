#include "ui/viewer/viewer_window.h"

#include "core/lists/list_files.h"
#include "core/settings/settings_file.h"
#include "core/settings/window_geometry.h"
#include "ui/app_context.h"
#include "ui/printing/print_lines.h"
#include "ui/printing/print_pages.h"
#include "ui/richtext/rich_edit.h"
#include "ui/richtext/rich_text_panel.h"
#include "ui/viewer/displays/avi_display.h"
#include "ui/viewer/displays/image_display.h"
#include "ui/viewer/displays/pdf_display.h"
#include "ui/viewer/displays/pdf_text_view.h"
#include "ui/viewer/displays/rich_displays.h"
#include "ui/web/safe_text_browser.h"
#include "ui/widgets/descendant_filter.h"
#include "ui/widgets/focus_highlight.h"
#include "ui/widgets/frame_placement.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kFormName = QStringLiteral("Frm_VISUDOC");
} // namespace

ViewerWindow::ViewerWindow(AppContext& context, QWidget* parent)
    : QMainWindow(parent), m_context(context) {
  setObjectName(kFormName);
  setWindowTitle(QStringLiteral("Aperçu"));
  setGeometry(441, 37, 1047, 944);
  m_placement = new FramePlacement(this);

  auto* central = new QWidget(this);
  auto* row = new QHBoxLayout(central);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  m_leftColumnFrame = new QFrame(central);
  m_leftColumnFrame->setObjectName(QStringLiteral("Panel1"));
  m_leftColumnFrame->setFixedWidth(257);
  m_leftColumnLayout = new QVBoxLayout(m_leftColumnFrame);
  m_leftColumnLayout->setContentsMargins(4, 4, 4, 4);
  m_leftColumnLayout->addStretch(1);
  m_cancel = new QPushButton(QStringLiteral("Ann&uler"), m_leftColumnFrame);
  m_cancel->setObjectName(QStringLiteral("btn_Cancel"));
  m_cancel->setFocusPolicy(Qt::TabFocus);
  connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
  m_leftColumnLayout->addWidget(m_cancel);
  row->addWidget(m_leftColumnFrame);

  buildDocumentArea(central);
  row->addWidget(m_captionPanel, 1);
  setCentralWidget(central);

  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar1"));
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

  buildMenu();

  m_pdfReload = new QTimer(this);
  m_pdfReload->setSingleShot(true);
  m_pdfReload->setInterval(0);
  connect(m_pdfReload, &QTimer::timeout, this, [this] {
    if (m_context.state.document.extension == QLatin1String(".PDF") && m_pdf->widget()->isVisible())
      if (Result reloaded = m_pdf->reload(m_context.state.document.path); !reloaded)
        m_context.prompter.error(PdfDisplay::errorMessage());
  });

  // Every key of the window passes here first, as the secretary's Esc habit
  // expects.
  m_keyRouter = std::make_unique<DescendantFilter>(
      this, [this](QWidget* receiver, QEvent* event) { return routeKey(receiver, event); });

  // Where the keyboard is, always in sight.
  new FocusHighlight(this);

  // What the window needs from the settings, then the clipboard timer.
  loadSettings();
  m_timer = new QTimer(this);
  m_timer->setObjectName(QStringLiteral("Timer1"));
  m_timer->setInterval(1000);
  m_timer->start();
  listSubFolders();
}

ViewerWindow::~ViewerWindow() = default;

void ViewerWindow::buildDocumentArea(QWidget* parent) {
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

  // One display in front at a time, chosen by the kind of document.
  m_displays = new QStackedWidget(m_captionPanel);
  m_displays->setObjectName(QStringLiteral("DocumentArea"));
  column->addWidget(m_displays, 1);

  m_richPanel = new RichTextPanel(m_context.prompter, m_displays);
  m_text = std::make_unique<TextDisplay>(*m_richPanel);
  auto rtf = std::make_unique<RtfDisplay>(*m_richPanel);
  rtf->setMetafileRenderer(m_context.platform.metafiles);
  m_rtf = std::move(rtf);
  auto html =
      std::make_unique<HtmlDisplay>(m_displays, m_context.prompter, m_context.platform.shell.get());
  m_web = html->widget();
  m_htmlDisplay = html.get();
  m_html = std::move(html);
  m_pdf = std::make_unique<PdfDisplay>(m_displays);
  m_image = std::make_unique<ImageDisplay>(m_context.platform.shell.get(), m_displays);
  m_avi = std::make_unique<AviDisplay>(m_context.prompter, m_displays);
  for (QWidget* w : {static_cast<QWidget*>(m_richPanel), m_web, m_pdf->widget(), m_image->widget(),
                     m_avi->widget()})
    m_displays->addWidget(w);

  const QString text = QStringLiteral("TEXTE BRUT");
  m_pages[DisplayKind::PlainText] = {m_text.get(), text, true};
  m_pages[DisplayKind::RichText] = {m_rtf.get(), text, true};
  m_pages[DisplayKind::Word] = {m_rtf.get(), QStringLiteral("DOCT"), true};
  m_pages[DisplayKind::WebPage] = {m_html.get(), QStringLiteral("PAGE WEB"), false};
  m_pages[DisplayKind::Pdf] = {m_pdf.get(), QStringLiteral("PDF"), false};
  m_pages[DisplayKind::Picture] = {m_image.get(), QStringLiteral("IMAGE"), false};
  // A clip has a caption of its own, so that the previous document's does
  // not stay.
  m_pages[DisplayKind::Video] = {m_avi.get(), QStringLiteral("VIDEO"), false};

  m_memo = new QPlainTextEdit(m_captionPanel);
  m_memo->setObjectName(QStringLiteral("Memo1"));
  m_memo->setFixedHeight(113);
  m_memo->setReadOnly(true);
  m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette memoPalette = m_memo->palette();
  memoPalette.setColor(QPalette::Base, palette().color(QPalette::WindowText));
  memoPalette.setColor(QPalette::Text, palette().color(QPalette::Base));
  m_memo->setPalette(memoPalette);
  QFont memoFont = m_memo->font();
  memoFont.setPixelSize(10);
  m_memo->setFont(memoFont);
  m_memo->hide();
  column->addWidget(m_memo);
}

QAction* ViewerWindow::addMenuAction(QWidget* menu, const QString& name, const QString& caption,
                                     const QKeySequence& key, bool enabled) {
  auto* action = new QAction(caption, this);
  action->setObjectName(name);
  if (!key.isEmpty())
    action->setShortcut(key);
  action->setEnabled(enabled);
  menu->addAction(action);
  return action;
}

void ViewerWindow::buildMenu() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  QMenu* file = bar->addMenu(QStringLiteral("&Fichier"));
  file->setObjectName(QStringLiteral("Fichier1"));
  m_actions.showOptions = addMenuAction(file, QStringLiteral("Show_FrmOptions"),
                                        QStringLiteral("&Localiser le dossier ROOT"), {}, false);
  file->addSeparator();
  m_actions.rebuildIndex =
      addMenuAction(file, QStringLiteral("Sauve_INDEX"),
                    QStringLiteral("Reconstruire l'&Index pour ce dossier"), {}, false);
  file->addSeparator();
  connect(addMenuAction(file, QStringLiteral("Imprimant_setup"),
                        QStringLiteral("&Configurer l'impression")),
          &QAction::triggered, this, &ViewerWindow::pageSetup);
  QAction* print = addMenuAction(file, QStringLiteral("Imprimer"), QStringLiteral("&Imprimer"));
  connect(print, &QAction::triggered, this, &ViewerWindow::printDocument);
  file->addSeparator();
  connect(addMenuAction(file, QStringLiteral("Fermer1"), QStringLiteral("&Fermer"),
                        QKeySequence(Qt::CTRL | Qt::Key_Q)),
          &QAction::triggered, this, &QWidget::close);

  QMenu* edit = bar->addMenu(QStringLiteral("&Editer"));
  edit->setObjectName(QStringLiteral("Editer1"));
  m_actions.editFirstNames = addMenuAction(edit, QStringLiteral("PRENOMS_EDIT"),
                                           QStringLiteral("Editer la liste des &Prénoms"),
                                           QKeySequence(Qt::CTRL | Qt::Key_P), false);
  m_actions.editPrefixes = addMenuAction(edit, QStringLiteral("PREFIXES_EDIT"),
                                         QStringLiteral("Editer la liste de P&réfixes"), {}, false);

  QMenu* view = bar->addMenu(QStringLiteral("&Afficher"));
  view->setObjectName(QStringLiteral("Afficher1"));
  connect(addMenuAction(view, QStringLiteral("AFF_ScreenHeight"),
                        QStringLiteral("&Afficher sur toute la hauteur de l'écran")),
          &QAction::triggered, this, &ViewerWindow::fitScreenHeight);

  m_actions.captureSurname =
      addMenuAction(bar, QStringLiteral("Get_NOM"), QStringLiteral("&Nom [F1]"), Qt::Key_F1, false);
  m_actions.captureFirstName = addMenuAction(bar, QStringLiteral("Get_PRENOM"),
                                             QStringLiteral("&Prénom [F2]"), Qt::Key_F2, false);
  m_actions.captureBirthDate = addMenuAction(
      bar, QStringLiteral("get_DDN"), QStringLiteral("&Date de Naissance [F3]"), Qt::Key_F3, false);
  m_actions.capturePrefix = addMenuAction(bar, QStringLiteral("get_PREFIX"),
                                          QStringLiteral("Préfi&xe"), Qt::Key_F4, false);

  // The surname with "LE" is only in the rich text's popup; the popup shows
  // its own caption for the prefix item.
  m_actions.captureSurnameWithLe = new QAction(QStringLiteral("&Le NOM"), this);
  m_actions.captureSurnameWithLe->setObjectName(QStringLiteral("Get_Le_NOM"));
  m_actions.captureSurnameWithLe->setEnabled(false);
  QAction* source = m_actions.capturePrefix;
  auto* prefixItem = new QAction(QStringLiteral("Préfi&xe [F4]"), this);
  prefixItem->setObjectName(QStringLiteral("Popup_get_PREFIX"));
  prefixItem->setEnabled(source->isEnabled());
  connect(source, &QAction::changed, prefixItem,
          [prefixItem, source] { prefixItem->setEnabled(source->isEnabled()); });
  connect(prefixItem, &QAction::triggered, source, &QAction::trigger);
  m_richPanel->buildPopup({m_actions.captureSurname, m_actions.captureSurnameWithLe,
                           m_actions.captureFirstName, m_actions.captureBirthDate, prefixItem},
                          print);
}

void ViewerWindow::setDocumentCaption(const QString& caption) {
  m_caption->setText(caption);
}
QString ViewerWindow::documentCaption() const {
  return m_caption->text();
}

void ViewerWindow::setStatusPanels(const QString& folder, const QString& name,
                                   const QString& extension) {
  m_status[0]->setText(folder);
  m_status[1]->setText(name);
  m_status[2]->setText(extension);
}

QString ViewerWindow::statusPanel(int index) const {
  return index >= 0 && index < 3 ? m_status[index]->text() : QString();
}

void ViewerWindow::prepareDisplays() {
  // The displays share one cell of the area and always fill it; only the
  // clip player needs stopping before the next document.
  m_avi->stop();
}

void ViewerWindow::consoleStart() {
  m_memo->show();
}

void ViewerWindow::consoleLine(const QString& line) {
  m_memo->appendPlainText(line);
}

void ViewerWindow::consoleEnd() {
  m_memo->hide();
}

QTextEdit* ViewerWindow::richEdit() const {
  return m_richPanel->richEdit();
}

void ViewerWindow::showViewer() {
  show();
  raise();
  activateWindow();
}

void ViewerWindow::beginDocument() {
  emit documentArriving();
}

bool ViewerWindow::holdsUnfiledPaste() const {
  const CurrentDocument& document = m_context.state.document;
  return document.source == DocumentSource::PastedText && !document.filed && isVisible() &&
         !richEdit()->toPlainText().trimmed().isEmpty();
}

bool ViewerWindow::mayDropPastedNote(bool closing) {
  if (!holdsUnfiledPaste())
    return true;
  // One question at a time: a second close asked meanwhile keeps the note.
  if (m_askingAboutPaste)
    return false;
  m_askingAboutPaste = true;
  const QStringList answers{
      QStringLiteral("Garder le texte collé"),
      closing ? QStringLiteral("Fermer (le texte est remis dans le presse-papiers)")
              : QStringLiteral("Le remplacer par le nouveau document")};
  const int answer = m_context.prompter.ask(
      QStringLiteral("Le texte collé n'a pas été classé.\r") +
          (closing ? QStringLiteral("Fermer la fenêtre sans le ranger ?")
                   : QStringLiteral("Le remplacer par le nouveau document sans le ranger ?")),
      answers, 0);
  m_askingAboutPaste = false;
  if (answer != 1)
    return false;
  if (closing) {
    // The clipboard was emptied when the note came in: it gets the note back.
    auto* mime = new QMimeData;
    mime->setHtml(richEdit()->toHtml());
    mime->setText(richEdit()->toPlainText());
    QGuiApplication::clipboard()->setMimeData(mime);
  }
  return true;
}

QString ViewerWindow::selectedDocumentText() const {
  // The display whose widget is in front, whether or not a document was
  // shown through it yet (the text view is there from the start).
  for (const auto& [kind, page] : m_pages)
    if (page.display->widget() == m_displays->currentWidget())
      return page.display->selectedText();
  return QString();
}

Result ViewerWindow::showDocument(DisplayKind kind) {
  const AppState& state = m_context.state;
  const auto page = m_pages.find(kind);
  if (page == m_pages.end())
    return Result::failure(UnknownFormatMessage(state.document.extension));
  m_shownKind = kind;
  const DisplayPage& shown = page->second;
  if (shown.hidesConsole)
    m_memo->hide();
  if (!shown.caption.isEmpty())
    setWindowTitle(shown.caption);
  m_displays->setCurrentWidget(shown.display->widget());
  if (kind == DisplayKind::RichText && state.document.source == DocumentSource::PastedText) {
    // The pasted text is already in RichEdit1 and is what gets filed.
    m_richPanel->richEdit()->setPlainTextMode(false);
    emit documentShown(kind);
    return Result::success();
  }
  Result loaded = shown.display->load(state.document.path);
  if (loaded)
    emit documentShown(kind);
  return loaded;
}

Result ViewerWindow::printable() const {
  switch (m_shownKind) {
  case DisplayKind::PlainText:
  case DisplayKind::RichText:
  case DisplayKind::Word:
  case DisplayKind::WebPage:
  case DisplayKind::Pdf:
  case DisplayKind::Picture:
    return Result::success();
  case DisplayKind::Video:
    return Result::failure(QStringLiteral("Une vidéo ne peut pas être imprimée."));
  case DisplayKind::Unknown:
    break;
  }
  return Result::failure(QStringLiteral("Aucun document n'est affiché : rien à imprimer."));
}

Result ViewerWindow::printTo(QPrinter& printer) {
  Result printed = printable();
  if (printed) {
    // Always the document shown, never another display's leftovers.
    switch (m_shownKind) {
    case DisplayKind::WebPage:
      printed = PrintTextDocument(printer, *m_htmlDisplay->browser()->document());
      break;
    case DisplayKind::Pdf:
      printed = PrintPdfPages(printer, *m_pdf->document());
      break;
    case DisplayKind::Picture:
      printed = PrintPicture(printer, m_image->imageView()->image());
      break;
    default:
      printed =
          PrintLines(printer, static_cast<RichEdit*>(m_richPanel->richEdit())->displayedLines());
      break;
    }
  }
  if (!printed)
    m_context.prompter.error(printed.error());
  return printed;
}

void ViewerWindow::printDocument() {
  // Said before the print dialog, so that nobody chooses a printer for
  // nothing.
  if (Result can = printable(); !can) {
    m_context.prompter.message(can.error());
    return;
  }
  QPrintDialog dialog(&m_printer, this);
  if (dialog.exec() != QDialog::Accepted)
    return;
  (void)printTo(m_printer);
}

void ViewerWindow::pageSetup() {
  QPageSetupDialog dialog(&m_printer, this);
  dialog.exec();
}

void ViewerWindow::fitScreenHeight() {
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const QRect work = screen->availableGeometry();
  // By the outer frame, as every placement of the window: the frame spans the
  // work area's height, whether or not the decorations are known yet.
  const QRect frame = m_placement->normalFrame();
  m_placement->place(QRect(frame.left(), work.top(), frame.width(), work.height()));
}

void ViewerWindow::notifyAlreadyRunning() {
  m_context.prompter.balloon(QStringLiteral("Quorvane"), QStringLiteral("Quorvane Déjà lancé"));
}

void ViewerWindow::loadSettings() {
  const QString& ini = m_context.state.folders.settingsFile;
  if (!ini.isEmpty()) {
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect restored;
    if (RestoreFormPosition(kFormName, m_placement->normalFrame(),
                            screen->availableGeometry().size(), &restored, ini))
      m_placement->place(restored, ReadFormMaximised(kFormName, ini));
    m_subFolderFlag = IniReadBool(QStringLiteral("OPTIONS"), QStringLiteral("SOUSDOS"), false, ini);
  }
  const QString& conf = m_context.state.folders.conf;
  if (!conf.isEmpty()) {
    // The list file is found whatever the case of its name, as a data folder
    // copied from another machine may spell it.
    ListFileRead names = ReadListFile(conf, QString::fromUtf16(ListFiles::Prenoms));
    if (names.state == ListFileRead::State::Read) {
      m_firstNames = std::move(names.lines);
      while (!m_firstNames.isEmpty() && m_firstNames.last().isEmpty())
        m_firstNames.removeLast();
    }
    // Never write back a list that could not be read: it would be lost.
    m_firstNamesReadable = names.state != ListFileRead::State::Unreadable;
  }
  m_richPanel->fillFontList();
}

void ViewerWindow::listSubFolders() {
  m_subFolders.clear();
  const QString& data = m_context.state.folders.data;
  if (data.isEmpty())
    return;
  QStringList names = QDir(data).entryList({QStringLiteral("@*")},
                                           QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  names.sort(Qt::CaseInsensitive);
  m_subFolders = names;
}

Result ViewerWindow::saveSettings() {
  const QString& ini = m_context.state.folders.settingsFile;
  if (!ini.isEmpty()) {
    if (Result saved = SaveFormPosition(kFormName, m_placement->normalFrame(), ini); !saved)
      return saved;
    if (Result saved = SaveFormMaximised(kFormName, m_placement->isMaximised(), ini); !saved)
      return saved;
    if (Result saved = IniWriteBool(QStringLiteral("OPTIONS"), QStringLiteral("SOUSDOS"),
                                    m_subFolderFlag, ini);
        !saved)
      return saved;
  }
  const QString& conf = m_context.state.folders.conf;
  if (!conf.isEmpty()) {
    if (m_firstNamesReadable)
      if (Result saved = SaveListFile(conf, QString::fromUtf16(ListFiles::Prenoms), m_firstNames);
          !saved)
        return saved;
    if (Result saved =
            SaveListFile(conf, QString::fromUtf16(ListFiles::SousDossiers), m_subFolders);
        !saved)
      return saved;
  }
  return Result::success();
}

void ViewerWindow::closeEvent(QCloseEvent* event) {
  // A pasted note not yet filed is never thrown away without a word.
  if (!mayDropPastedNote(true)) {
    event->ignore();
    return;
  }
  // A list that cannot be written is said once, and the window closes all
  // the same: keeping it open would only repeat the error at every Escape.
  // The lists stay in memory and are written at the next close.
  if (Result saved = saveSettings(); !saved)
    m_context.prompter.error(saved.error() +
                             QStringLiteral("\rLes réglages de la fenêtre et la liste des prénoms "
                                            "seront de nouveau enregistrés à sa prochaine "
                                            "fermeture."));
  m_avi->stop();
  event->accept(); // hides; the window lives until the program ends
  emit closed();
}

void ViewerWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  emit shown();
}

void ViewerWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && isActiveWindow())
    m_subFolderFlag = false;
  QMainWindow::changeEvent(event);
}

void ViewerWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // A PDF is opened again at the new size, at the same place.
  if (m_context.state.document.extension == QLatin1String(".PDF") && m_pdfReload)
    m_pdfReload->start();
}

void ViewerWindow::keyPressEvent(QKeyEvent* event) {
  // Reached only when the focused control did not take the key: Esc is the
  // cancel button's.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    m_cancel->click();
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

bool ViewerWindow::routeKey(QWidget* receiver, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
    return false;
  // A key travels up through the parents; look at it once, where it lands.
  QWidget* focus = QApplication::focusWidget();
  if (focus ? receiver != focus : receiver != this)
    return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Escape && !key->isAutoRepeat())
    emit escapeTyped();
  // Ctrl+Enter acts as it goes down, as every shortcut of the desktop does,
  // whichever key is let go first. The key is the window's: the control
  // under it gets neither the press nor its repeats, so no line is added to
  // a note and a held key cannot run the filing twice.
  if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
      (key->modifiers() & Qt::ControlModifier)) {
    if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
      emit ctrlEnterPressed();
    return event->type() == QEvent::KeyPress;
  }
  return false;
}
