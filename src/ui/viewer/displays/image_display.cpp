#include "ui/viewer/displays/image_display.h"

#include "platform/shell/shell_services.h"
#include "ui/viewer/displays/document_file.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

ImageView::ImageView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Image1"));
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageView::setImage(const QImage& image) {
  m_image = image;
  m_scaled = QPixmap();
  update();
}

void ImageView::setStretch(bool stretch) {
  m_stretch = stretch;
  m_scaled = QPixmap();
  update();
}

void ImageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  if (m_image.isNull())
    return;
  if (!m_stretch) {
    painter.drawImage(QPoint(0, 0), m_image);
    return;
  }
  const QSize target = size() * devicePixelRatioF();
  if (m_scaled.size() != target) {
    m_scaled =
        QPixmap::fromImage(m_image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_scaled.setDevicePixelRatio(devicePixelRatioF());
  }
  painter.drawPixmap(0, 0, m_scaled);
}

ImageDisplay::ImageDisplay(ShellServices* shell, QWidget* parent) : m_shell(shell) {
  m_panel = new QWidget(parent);
  m_panel->setObjectName(QStringLiteral("Panel_image"));
  auto* layout = new QVBoxLayout(m_panel);
  layout->setContentsMargins(0, 0, 0, 0);
  m_image = new ImageView(m_panel);
  layout->addWidget(m_image);

  m_popup = new QMenu(m_panel);
  m_popup->setObjectName(QStringLiteral("Popup_Image"));
  QAction* edit = m_popup->addAction(QStringLiteral("Editer"));
  edit->setObjectName(QStringLiteral("Editer"));
  connect(edit, &QAction::triggered, this, [this] { editPicture(); });
  m_popup->addSeparator();
  m_stretchItem = m_popup->addAction(QStringLiteral("Etirer"));
  m_stretchItem->setObjectName(QStringLiteral("chk_Stretch"));
  m_stretchItem->setCheckable(true);
  // The picture starts stretched while the item starts unchecked, as the
  // secretary is used to: the first click changes nothing visible.
  m_stretchItem->setChecked(false);
  connect(m_stretchItem, &QAction::triggered, this, [this] { toggleStretch(); });
  m_panel->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_panel, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { m_popup->popup(m_panel->mapToGlobal(pos)); });
}

Result ImageDisplay::load(const QString& path) {
  m_image->setImage(QImage());
  if (Result readable = CheckReadable(path); !readable)
    return readable;
  const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
  QImageReader reader(path, format == "jpg" ? QByteArray("jpeg") : format);
  reader.setAllocationLimit(kAllocationLimitMb);
  reader.setAutoTransform(true);
  // The header's claim is checked before anything is decoded.
  const QSize claimed = reader.size();
  if (claimed.isValid() &&
      qint64(claimed.width()) * claimed.height() * 4 > qint64(kAllocationLimitMb) * 1024 * 1024)
    return Result::failure(
        QStringLiteral("Image illisible : %1\rL'image annonce %2 × %3 points, trop grande pour "
                       "être affichée.")
            .arg(path)
            .arg(claimed.width())
            .arg(claimed.height()));
  QImage image = reader.read();
  if (image.isNull())
    return Result::failure(
        QStringLiteral("Image illisible : %1\r%2").arg(path, reader.errorString()));
  m_path = path;
  m_image->setImage(image);
  return Result::success();
}

void ImageDisplay::editPicture() {
  if (m_shell && !m_path.isEmpty())
    m_shell->open(m_path);
}

void ImageDisplay::toggleStretch() {
  m_image->setStretch(m_stretchItem->isChecked());
}
