#include "ui/viewer/viewer_window.h"

#include "core/settings/settings_file.h"
#include "core/settings/window_geometry.h"
#include "core/text/windows1252.h"
#include "platform/word/word_to_rtf.h"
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
const QString kFormName = QStringLiteral("Frm_VISUDOC");
} // namespace

ViewerWindow::ViewerWindow(AppContext& context, QWidget* parent)
    : QMainWindow(parent), m_context(context) {
  setObjectName(kFormName);
  setWindowTitle(QStringLiteral("Aperçu"));
  setGeometry(441, 37, 1047, 944);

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
  qApp->installEventFilter(this);

  // What the window needs from the settings, then the clipboard timer.
  loadSettings();
  m_timer = new QTimer(this);
  m_timer->setObjectName(QStringLiteral("Timer1"));
  m_timer->setInterval(1000);
  m_timer->start();
  listSubFolders();
}

ViewerWindow::~ViewerWindow() {
  qApp->removeEventFilter(this);
}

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

  // The displays overlap in one cell; the one in front is the one shown.
  m_area = new QWidget(m_captionPanel);
  m_area->setObjectName(QStringLiteral("DocumentArea"));
  auto* grid = new QGridLayout(m_area);
  grid->setContentsMargins(0, 0, 0, 0);
  column->addWidget(m_area, 1);

  m_richPanel = new RichTextPanel(m_context.prompter, m_area);
  m_text = std::make_unique<TextDisplay>(*m_richPanel);
  auto rtf = std::make_unique<RtfDisplay>(*m_richPanel);
  rtf->setMetafileRenderer(m_context.platform.metafiles);
  m_rtf = std::move(rtf);
  auto html =
      std::make_unique<HtmlDisplay>(m_area, m_context.prompter, m_context.platform.shell.get());
  m_web = html->widget();
  m_htmlDisplay = html.get();
  m_html = std::move(html);
  m_pdf = std::make_unique<PdfDisplay>(m_area);
  m_image = std::make_unique<ImageDisplay>(m_context.platform.shell.get(), m_area);
  m_avi = std::make_unique<AviDisplay>(m_context.prompter, m_area);
  for (QWidget* w : {m_avi->widget(), static_cast<QWidget*>(m_richPanel), m_pdf->widget(), m_web,
                     m_image->widget()})
    grid->addWidget(w, 0, 0);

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
  m_menuActions.insert(name, action);
  return action;
}

QAction* ViewerWindow::menuAction(const QString& name) const {
  return m_menuActions.value(name);
}

void ViewerWindow::buildMenu() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  QMenu* file = bar->addMenu(QStringLiteral("&Fichier"));
  file->setObjectName(QStringLiteral("Fichier1"));
  addMenuAction(file, QStringLiteral("Show_FrmOptions"),
                QStringLiteral("&Localiser le dossier ROOT"), {}, false);
  file->addSeparator();
  addMenuAction(file, QStringLiteral("Sauve_INDEX"),
                QStringLiteral("Reconstruire l'&Index pour ce dossier"), {}, false);
  file->addSeparator();
  connect(addMenuAction(file, QStringLiteral("Imprimant_setup"),
                        QStringLiteral("&Configurer l'impression")),
          &QAction::triggered, this, &ViewerWindow::pageSetup);
  connect(addMenuAction(file, QStringLiteral("Imprimer"), QStringLiteral("&Imprimer")),
          &QAction::triggered, this, &ViewerWindow::printDocument);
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
          &QAction::triggered, this, &ViewerWindow::fitScreenHeight);

  addMenuAction(bar, QStringLiteral("Get_NOM"), QStringLiteral("&Nom [F1]"), Qt::Key_F1, false);
  addMenuAction(bar, QStringLiteral("Get_PRENOM"), QStringLiteral("&Prénom [F2]"), Qt::Key_F2,
                false);
  addMenuAction(bar, QStringLiteral("get_DDN"), QStringLiteral("&Date de Naissance [F3]"),
                Qt::Key_F3, false);
  addMenuAction(bar, QStringLiteral("get_PREFIX"), QStringLiteral("Préfi&xe"), Qt::Key_F4, false);

  // captureSurnameWithLe is only in the rich text's popup; the popup shows its own
  // caption for the prefix item.
  auto* leNom = new QAction(QStringLiteral("&Le NOM"), this);
  leNom->setObjectName(QStringLiteral("Get_Le_NOM"));
  leNom->setEnabled(false);
  m_menuActions.insert(leNom->objectName(), leNom);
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

Result ViewerWindow::showDisplay(DocumentDisplay& display, const QList<QWidget*>& hidden,
                                 const QString& caption) {
  for (QWidget* w : hidden)
    w->hide();
  if (!caption.isEmpty())
    setWindowTitle(caption);
  QWidget* front = display.widget();
  front->show();
  front->raise();
  return display.load(m_context.state.document.path);
}

QList<QWidget*> ViewerWindow::richHidden() const {
  return {m_memo, m_web, m_pdf->widget(), m_image->widget(), m_avi->widget()};
}

Result ViewerWindow::showDocument(DisplayKind kind) {
  switch (kind) {
  case DisplayKind::PlainText:
    return showPlainText();
  case DisplayKind::RichText:
    return showRichText();
  case DisplayKind::Word:
    return showWordDocument();
  case DisplayKind::WebPage:
    return showWebPage();
  case DisplayKind::Pdf:
    return showPdf();
  case DisplayKind::Picture:
    return showPicture();
  case DisplayKind::Video:
    return showVideo();
  case DisplayKind::Unknown:
    break;
  }
  return Result::failure(UnknownFormatMessage(m_context.state.document.extension));
}

Result ViewerWindow::showPlainText() {
  return showDisplay(*m_text, richHidden(), QStringLiteral("TEXTE BRUT"));
}

Result ViewerWindow::showRichText() {
  if (m_context.state.document.source == DocumentSource::PastedText) {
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

Result ViewerWindow::showWordDocument() {
  for (QWidget* w : richHidden())
    w->hide();
  setWindowTitle(QStringLiteral("DOCT"));
  m_richPanel->richEdit()->setPlainTextMode(false);
  m_richPanel->show();
  m_richPanel->raise();
  AppState& state = m_context.state;
  if (Result readable = CheckReadable(state.document.path); !readable)
    return readable;
  WordConverter* word = m_context.platform.word.get();
  ShellServices* shell = m_context.platform.shell.get();
  if (!word || !shell)
    return Result::failure(
        QStringLiteral("La conversion des documents Word n'est pas disponible sur ce poste."));
  // LibreOffice works for a moment; the window keeps painting meanwhile.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const Result converted = ConvertWordToRtf(state, *word, *shell);
  QGuiApplication::restoreOverrideCursor();
  if (!converted)
    return converted;
  return m_rtf->load(state.document.path);
}

Result ViewerWindow::showWebPage() {
  return showDisplay(*m_html, {m_richPanel, m_pdf->widget(), m_image->widget(), m_avi->widget()},
                     QStringLiteral("PAGE WEB"));
}

Result ViewerWindow::showPdf() {
  return showDisplay(*m_pdf, {m_richPanel, m_web, m_image->widget(), m_avi->widget()},
                     QStringLiteral("PDF"));
}

Result ViewerWindow::showPicture() {
  return showDisplay(*m_image, {m_richPanel, m_web, m_pdf->widget(), m_avi->widget()},
                     QStringLiteral("IMAGE"));
}

Result ViewerWindow::showVideo() {
  // Its own caption, so that the previous document's does not stay.
  return showDisplay(*m_avi, {m_richPanel, m_web, m_pdf->widget(), m_image->widget()},
                     QStringLiteral("VIDEO"));
}

Result ViewerWindow::printTo(QPrinter& printer) {
  Result printed =
      PrintLines(printer, static_cast<RichEdit*>(m_richPanel->richEdit())->displayedLines());
  if (!printed)
    m_context.prompter.error(printed.error());
  return printed;
}

void ViewerWindow::printDocument() {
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
  QRect frame = frameGeometry();
  const int extra = frame.height() - geometry().height();
  move(frame.left(), work.top());
  resize(width(), work.height() - extra);
}

void ViewerWindow::notifyAlreadyRunning() {
  m_context.prompter.balloon(QStringLiteral("Quorvane"), QStringLiteral("Quorvane Déjà lancé"));
}

void ViewerWindow::loadSettings() {
  const QString& ini = m_context.state.folders.settingsFile;
  if (!ini.isEmpty()) {
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect restored;
    if (RestoreFormPosition(kFormName, geometry(), screen->availableGeometry().size(), &restored,
                            ini))
      setGeometry(restored);
    m_subFolderFlag = IniReadBool(QStringLiteral("OPTIONS"), QStringLiteral("SOUSDOS"), false, ini);
  }
  const QString& conf = m_context.state.folders.conf;
  if (!conf.isEmpty()) {
    QFile file(conf + QStringLiteral("/PRENOMS.TXT"));
    if (file.exists()) {
      if (file.open(QIODevice::ReadOnly)) {
        m_firstNames =
            DecodeTextFile(file.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")));
        while (!m_firstNames.isEmpty() && m_firstNames.last().isEmpty())
          m_firstNames.removeLast();
      } else {
        // Never write back a list that could not be read: it would be lost.
        m_firstNamesReadable = false;
      }
    }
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

namespace {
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

Result ViewerWindow::saveSettings() {
  const QString& ini = m_context.state.folders.settingsFile;
  if (!ini.isEmpty()) {
    if (Result saved = SaveFormPosition(kFormName, geometry(), ini); !saved)
      return saved;
    if (Result saved = IniWriteBool(QStringLiteral("OPTIONS"), QStringLiteral("SOUSDOS"),
                                    m_subFolderFlag, ini);
        !saved)
      return saved;
  }
  const QString& conf = m_context.state.folders.conf;
  if (!conf.isEmpty()) {
    if (m_firstNamesReadable)
      if (Result saved = writeList(conf + QStringLiteral("/PRENOMS.TXT"), m_firstNames); !saved)
        return saved;
    if (Result saved = writeList(conf + QStringLiteral("/SOUS_DOSSIERS.TXT"), m_subFolders); !saved)
      return saved;
  }
  return Result::success();
}

void ViewerWindow::closeEvent(QCloseEvent* event) {
  if (Result saved = saveSettings(); !saved) {
    m_context.prompter.error(saved.error());
    event->ignore();
    return;
  }
  m_avi->stop();
  event->accept(); // hides; the window lives until the program ends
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

bool ViewerWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
    return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this)
    return false;
  // A key travels up through the parents; look at it once, where it lands.
  QWidget* focus = QApplication::focusWidget();
  if (focus ? widget != focus : widget != this)
    return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Escape && !key->isAutoRepeat())
    emit escapeTyped();
  if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat() &&
      (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
      (key->modifiers() & Qt::ControlModifier))
    emit ctrlEnterReleased();
  return false;
}
