/*
 * ImageView paints a QImage fitted, stretched or at its real size, and caches a scaled pixmap at
 * device-pixel size. ImageDisplay puts the view in a scroll area with a page bar, a read-only box
 * for recognised text and a context menu. load resets everything, counts the pages with
 * QImageReader and calls showPage(0). showPage decodes one page under an allocation cap, then
 * updates the view, the page label and the buttons. The two checkable menu items are kept
 * exclusive, and applyMode derives the view mode and the scroll behaviour from them. m_path is set
 * only while a file is loaded.
 */
#include "ui/viewer/displays/image_display.h"

#include "formats/pictures/picture_budget.h"
#include "platform/shell/shell_services.h"
#include "ui/viewer/displays/document_file.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

ImageView::ImageView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Image1"));
  // paintEvent fills every pixel itself, so Qt need not erase the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageView::setImage(const QImage& image) {
  m_image = image;
  // The cached pixmap is dropped whenever the image or the mode changes, and rebuilt at the next
  // paint. updateGeometry runs because sizeHint depends on both.
  m_scaled = QPixmap();
  updateGeometry();
  update();
}

void ImageView::setMode(Mode mode) {
  m_mode = mode;
  m_scaled = QPixmap();
  updateGeometry();
  update();
}

QSize ImageView::sizeHint() const {
  // Only real size reports the picture's size; the other modes follow the viewport, so 200 × 200
  // is just a default.
  return m_mode == Mode::RealSize && !m_image.isNull() ? m_image.size() : QSize(200, 200);
}

QRect ImageView::pictureRect() const {
  if (m_image.isNull())
    return QRect();
  switch (m_mode) {
  case Mode::Stretch:
    // Stretch fills the whole view, whatever the picture's proportions.
    return rect();
  case Mode::RealSize:
    return QRect(QPoint(0, 0), m_image.size());
  case Mode::Fit:
    break;
  }
  // Fit scales the picture inside the view at its own proportions and centres it. A 400 × 200
  // picture in a 300 × 300 view gives 300 × 150 at (0, 75).
  const QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
  return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void ImageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  if (m_image.isNull())
    return;
  const QRect target = pictureRect();
  if (m_mode == Mode::RealSize) {
    // At real size the picture is drawn unscaled, without the cache.
    painter.drawImage(target.topLeft(), m_image);
    return;
  }
  // The pixmap is scaled to physical pixels: at a device pixel ratio of 2, a 300 × 150 target gets
  // a 600 × 300 pixmap. The ratio set on it makes it draw at 300 × 150. The cache is reused while
  // the target size stays the same.
  const QSize pixels = target.size() * devicePixelRatioF();
  if (m_scaled.size() != pixels) {
    m_scaled =
        QPixmap::fromImage(m_image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_scaled.setDevicePixelRatio(devicePixelRatioF());
  }
  painter.drawPixmap(target.topLeft(), m_scaled);
}

ImageDisplay::ImageDisplay(ShellServices* shell, QWidget* parent) : m_shell(shell) {
  m_panel = new QWidget(parent);
  m_panel->setObjectName(QStringLiteral("Panel_image"));
  auto* layout = new QVBoxLayout(m_panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_scroll = new QScrollArea(m_panel);
  m_scroll->setObjectName(QStringLiteral("ImageScroll"));
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The view is created without a parent; setWidget gives the scroll area ownership.
  m_image = new ImageView;
  m_scroll->setWidget(m_image);
  layout->addWidget(m_scroll, 1);

  // Faxes and scanners send several pages in one file.
  m_pageBar = new QWidget(m_panel);
  m_pageBar->setObjectName(QStringLiteral("PageBar"));
  auto* pages = new QHBoxLayout(m_pageBar);
  pages->setContentsMargins(4, 2, 4, 2);
  m_previous = new QToolButton(m_pageBar);
  m_previous->setObjectName(QStringLiteral("PagePrecedente"));
  m_previous->setText(QStringLiteral("◀ Page précédente"));
  m_next = new QToolButton(m_pageBar);
  m_next->setObjectName(QStringLiteral("PageSuivante"));
  m_next->setText(QStringLiteral("Page suivante ▶"));
  m_pageLabel = new QLabel(m_pageBar);
  m_pageLabel->setObjectName(QStringLiteral("NumeroPage"));
  pages->addStretch(1);
  pages->addWidget(m_previous);
  pages->addWidget(m_pageLabel);
  pages->addWidget(m_next);
  pages->addStretch(1);
  layout->addWidget(m_pageBar);
  m_pageBar->hide();

  m_recognised = new QPlainTextEdit(m_panel);
  m_recognised->setObjectName(QStringLiteral("TexteReconnu"));
  m_recognised->setReadOnly(true);
  m_recognised->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  m_recognised->setPlaceholderText(QStringLiteral("Texte lu dans l'image"));
  m_recognised->setToolTip(QStringLiteral(
      "Texte lu dans l'image : sélectionnez-y le nom, le prénom ou la date, puis F1, F2 ou F3"));
  m_recognised->setMaximumHeight(140);
  layout->addWidget(m_recognised);
  m_recognised->hide();
  // The Result is discarded. A page that fails leaves the previous page shown, because showPage
  // changes nothing before a successful read.
  connect(m_previous, &QToolButton::clicked, this, [this] { (void)showPage(m_page - 1); });
  connect(m_next, &QToolButton::clicked, this, [this] { (void)showPage(m_page + 1); });

  m_popup = new QMenu(m_panel);
  m_popup->setObjectName(QStringLiteral("Popup_Image"));
  QAction* edit = m_popup->addAction(QStringLiteral("Editer"));
  edit->setObjectName(QStringLiteral("Editer"));
  connect(edit, &QAction::triggered, this, [this] { editPicture(); });
  m_popup->addSeparator();
  m_stretchItem = m_popup->addAction(QStringLiteral("Etirer"));
  m_stretchItem->setObjectName(QStringLiteral("chk_Stretch"));
  m_stretchItem->setCheckable(true);
  m_stretchItem->setChecked(false);
  connect(m_stretchItem, &QAction::triggered, this, [this] { toggleStretch(); });
  m_realSizeItem = m_popup->addAction(QStringLiteral("Taille réelle (100 %)"));
  m_realSizeItem->setObjectName(QStringLiteral("chk_RealSize"));
  m_realSizeItem->setCheckable(true);
  connect(m_realSizeItem, &QAction::triggered, this, [this] { toggleRealSize(); });
  // Both the panel and the view open the menu at the cursor, so a right-click on the picture or on
  // the space around it works.
  for (QWidget* w : {static_cast<QWidget*>(m_panel), static_cast<QWidget*>(m_image)}) {
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this,
            [this, w](const QPoint& pos) { m_popup->popup(w->mapToGlobal(pos)); });
  }
  applyMode();
}

void ImageDisplay::applyMode() {
  // Stretch wins if both items are checked; with neither checked, the mode is Fit.
  ImageView::Mode mode = ImageView::Mode::Fit;
  if (m_stretchItem->isChecked())
    mode = ImageView::Mode::Stretch;
  else if (m_realSizeItem->isChecked())
    mode = ImageView::Mode::RealSize;
  m_image->setMode(mode);
  // Fitted or stretched, the picture follows the panel; at its real size it
  // keeps its size and the scroll bars move over it.
  m_scroll->setWidgetResizable(mode != ImageView::Mode::RealSize);
  if (mode == ImageView::Mode::RealSize && !m_image->image().isNull())
    m_image->resize(m_image->image().size());
}

QString ImageDisplay::selectedText() const {
  // The box is hidden when there is no recognised text, so no selection is offered.
  if (m_recognised->isHidden())
    return QString();
  // QTextCursor marks paragraph breaks with U+2029; they become "\r" as DocumentDisplay requires.
  return m_recognised->textCursor().selectedText().replace(QChar::ParagraphSeparator,
                                                           QLatin1Char('\r'));
}

void ImageDisplay::setRecognisedText(const QString& text) {
  // Text that is only whitespace trims to empty and hides the box.
  m_recognised->setPlainText(text.trimmed());
  m_recognised->setVisible(!m_recognised->document()->isEmpty());
}

Result ImageDisplay::load(const QString& path) {
  // The view is reset before the check, so a failed load shows nothing rather than the previous
  // picture.
  setRecognisedText(QString());
  m_image->setImage(QImage());
  m_pageBar->hide();
  m_pageCount = 0;
  m_page = 0;
  if (Result readable = CheckReadable(path); !readable)
    return readable;
  // A reader that cannot count pages returns 0, and qMax treats it as one page.
  QImageReader counter(path);
  // m_path is set before showPage because showPage reads it.
  m_path = path;
  m_pageCount = qMax(1, counter.imageCount());
  if (Result shown = showPage(0); !shown) {
    // On failure the path is cleared, so the page buttons and editPicture then act on nothing.
    m_path.clear();
    m_pageCount = 0;
    return shown;
  }
  return Result::success();
}

Result ImageDisplay::showPage(int page) {
  // An empty m_path means no picture is loaded.
  if (m_path.isEmpty() || page < 0 || page >= m_pageCount)
    return Result::failure(QStringLiteral("Cette page n'existe pas."));
  // The decoder is chosen by content, whatever the extension says.
  QImageReader reader(m_path);
  reader.setDecideFormatFromContent(true);
  reader.setAllocationLimit(kAllocationLimitMb);
  reader.setAutoTransform(true);
  // Page 0 needs no jump; any later page must be reachable, or the read is refused.
  if (page > 0 && !reader.jumpToImage(page))
    return Result::failure(QStringLiteral("Image illisible : %1\rLa page %2 ne peut pas être lue.")
                               .arg(m_path)
                               .arg(page + 1));
  // The header's claim is checked before anything is decoded.
  const QSize claimed = reader.size();
  // The check assumes 4 bytes per point and uses 64-bit arithmetic. 20000 × 20000 × 4 = 1.6e9
  // bytes, which is over 512 × 1048576, so it is refused. An unknown size skips this check, and
  // the reader's allocation limit still applies.
  if (claimed.isValid() &&
      qint64(claimed.width()) * claimed.height() * 4 > qint64(kAllocationLimitMb) * 1024 * 1024)
    return Result::failure(
        QStringLiteral("Image illisible : %1\rL'image annonce %2 × %3 points, trop grande pour "
                       "être affichée.")
            .arg(m_path)
            .arg(claimed.width())
            .arg(claimed.height()));
  QImage image = reader.read();
  if (image.isNull())
    return Result::failure(
        QStringLiteral("Image illisible : %1\r%2").arg(m_path, PictureErrorText(reader.error())));
  // The state changes only after a successful read.
  m_page = page;
  m_image->setImage(image);
  applyMode();
  m_pageBar->setVisible(m_pageCount > 1);
  m_pageLabel->setText(QStringLiteral("Page %1 / %2").arg(page + 1).arg(m_pageCount));
  m_previous->setEnabled(page > 0);
  m_next->setEnabled(page + 1 < m_pageCount);
  return Result::success();
}

void ImageDisplay::editPicture() {
  // Hands the file to the shell to open elsewhere; this does nothing without a shell or a loaded
  // file.
  if (m_shell && !m_path.isEmpty())
    m_shell->open(m_path);
}

void ImageDisplay::toggleStretch() {
  // Checking one item unchecks the other. Unchecking the last checked item returns to Fit.
  if (m_stretchItem->isChecked())
    m_realSizeItem->setChecked(false);
  applyMode();
}

void ImageDisplay::toggleRealSize() {
  if (m_realSizeItem->isChecked())
    m_stretchItem->setChecked(false);
  applyMode();
}
