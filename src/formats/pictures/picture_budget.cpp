#include "formats/pictures/picture_budget.h"

#include <QBuffer>
#include <QtMath>

PictureBudget::PictureBudget(qint64 documentPixels, qint64 picturePixels)
    : m_remaining(documentPixels), m_picturePixels(picturePixels) {}

QImage PictureBudget::decode(const QByteArray& bytes, const QByteArray& format, QString* error) {
  return DecodePlannedPicture(plan(bytes, format), error);
}

PicturePlan PictureBudget::plan(const QByteArray& bytes, const QByteArray& format) {
  PicturePlan plan;
  plan.bytes = bytes;
  plan.format = format;
  QByteArray data = bytes;
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setAutoTransform(true);
  // The header is read first: a few bytes may announce a picture that would
  // take gigabytes once decoded.
  const QSize size = reader.size();
  plan.size = size;
  if (!size.isValid() || size.isEmpty()) {
    plan.error = PictureErrorText(reader.canRead() ? QImageReader::InvalidDataError
                                                   : QImageReader::UnsupportedFormatError);
    return plan;
  }
  const qint64 allowed = qMin(m_picturePixels, m_remaining);
  if (allowed < kSmallestPicture) {
    ++m_refused;
    plan.error = QStringLiteral("trop d'images dans ce document pour les afficher toutes");
    return plan;
  }
  const qint64 pixels = qint64(size.width()) * size.height();
  // A decoder that cannot scale while reading (PNG) holds the whole picture
  // for a moment; beyond this even that moment is refused.
  if (pixels > kLargestDecode) {
    plan.error = QStringLiteral("l'image annonce %1 × %2 points, trop pour être affichée")
                     .arg(size.width())
                     .arg(size.height());
    return plan;
  }
  QSize target = size;
  if (pixels > allowed) {
    const double factor = qSqrt(double(allowed) / double(pixels));
    target = QSize(qMax(1, int(size.width() * factor)), qMax(1, int(size.height() * factor)));
    ++m_reduced;
  }
  plan.target = target;
  // Whatever the header said, no decoder may take more than it announced.
  plan.allocationLimitMb = int(pixels * 4 / (1024 * 1024) + 1);
  m_remaining -= qint64(target.width()) * target.height();
  return plan;
}

QImage DecodePlannedPicture(const PicturePlan& plan, QString* error) {
  auto fail = [error](const QString& why) {
    if (error)
      *error = why;
    return QImage();
  };
  if (plan.isRefused())
    return fail(plan.error);
  QByteArray data = plan.bytes;
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, plan.format);
  reader.setAutoTransform(true);
  // Decoders that can (JPEG) scale while reading, which also keeps the
  // memory of the full picture from ever being taken.
  if (plan.target != plan.size)
    reader.setScaledSize(plan.target);
  reader.setAllocationLimit(plan.allocationLimitMb);
  QImage image;
  if (!reader.read(&image) || image.isNull())
    return fail(PictureErrorText(reader.error()));
  return image;
}

QString PictureErrorText(QImageReader::ImageReaderError error) {
  switch (error) {
  case QImageReader::FileNotFoundError:
    return QStringLiteral("le fichier de l'image est introuvable");
  case QImageReader::DeviceError:
    return QStringLiteral("l'image n'a pas pu être lue");
  case QImageReader::UnsupportedFormatError:
    return QStringLiteral("ce format d'image n'est pas pris en charge");
  case QImageReader::InvalidDataError:
    return QStringLiteral("l'image est endommagée ou incomplète");
  case QImageReader::UnknownError:
    break;
  }
  return QStringLiteral("l'image n'a pas pu être décodée");
}
