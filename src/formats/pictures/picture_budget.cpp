#include "formats/pictures/picture_budget.h"

#include <QBuffer>
#include <QtMath>

PictureBudget::PictureBudget(qint64 documentPixels, qint64 picturePixels)
    : m_remaining(documentPixels), m_picturePixels(picturePixels) {}

QImage PictureBudget::decode(const QByteArray& bytes, const QByteArray& format, QString* error) {
  auto fail = [error](const QString& why) {
    if (error)
      *error = why;
    return QImage();
  };
  QByteArray data = bytes;
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setAutoTransform(true);
  // The header is read first: a few bytes may announce a picture that would
  // take gigabytes once decoded.
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty())
    return fail(PictureErrorText(reader.canRead() ? QImageReader::InvalidDataError
                                                  : QImageReader::UnsupportedFormatError));
  const qint64 allowed = qMin(m_picturePixels, m_remaining);
  if (allowed < kSmallestPicture) {
    ++m_refused;
    return fail(QStringLiteral("trop d'images dans ce document pour les afficher toutes"));
  }
  const qint64 pixels = qint64(size.width()) * size.height();
  // A decoder that cannot scale while reading (PNG) holds the whole picture
  // for a moment; beyond this even that moment is refused.
  if (pixels > kLargestDecode)
    return fail(QStringLiteral("l'image annonce %1 × %2 points, trop pour être affichée")
                    .arg(size.width())
                    .arg(size.height()));
  QSize target = size;
  if (pixels > allowed) {
    const double factor = qSqrt(double(allowed) / double(pixels));
    target = QSize(qMax(1, int(size.width() * factor)), qMax(1, int(size.height() * factor)));
    // Decoders that can (JPEG) scale while reading, which also keeps the
    // memory of the full picture from ever being taken.
    reader.setScaledSize(target);
    ++m_reduced;
  }
  // Whatever the header said, no decoder may take more than it announced.
  reader.setAllocationLimit(int(pixels * 4 / (1024 * 1024) + 1));
  QImage image;
  if (!reader.read(&image) || image.isNull())
    return fail(PictureErrorText(reader.error()));
  m_remaining -= qint64(image.width()) * image.height();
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
