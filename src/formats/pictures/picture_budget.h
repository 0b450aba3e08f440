#pragma once

#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QString>

// One allowance of decoded pixels for all the pictures of one document (a
// mail, a letter). A small file can announce a huge picture, and a mail can
// carry dozens of photos: each picture is decoded at most at a size that
// fits both its own cap and what is left of the allowance, scaled down with
// its proportions kept, so that the whole document stays within a known
// amount of memory however many pictures it holds.
// What the allowance grants one picture, read from its header alone: the
// size it will be decoded at. Decoding to plan may run on any thread.
struct PicturePlan {
  QByteArray bytes;
  QByteArray format;
  QSize size;   // as the header announces it
  QSize target; // as it will be decoded; invalid when refused
  int allocationLimitMb = 0;
  QString error; // why it is refused, in French
  bool isRefused() const { return !target.isValid(); }
};

// Decodes a planned picture; a null image, with error set, when the bytes do
// not hold what their header promised. Safe on any thread.
QImage DecodePlannedPicture(const PicturePlan& plan, QString* error = nullptr);

class PictureBudget {
public:
  // About 256 MB of 32-bit pixels for the whole document.
  static constexpr qint64 kDocumentPixels = 64'000'000;
  // More than a screen can show at once: a mail photo or a letterhead logo
  // loses nothing visible below this.
  static constexpr qint64 kPicturePixels = 4'000'000;
  // Below this, what is left is not worth a picture.
  static constexpr qint64 kSmallestPicture = 16'384;
  // 512 MB of pixels: the most a single picture may take while it is read.
  static constexpr qint64 kLargestDecode = 128LL * 1024 * 1024;

  explicit PictureBudget(qint64 documentPixels = kDocumentPixels,
                         qint64 picturePixels = kPicturePixels);

  // Decodes the bytes (format: "png", "jpeg"…, empty to let the content
  // decide). A null image when the bytes are no picture or the allowance is
  // spent; error then says why, in French.
  QImage decode(const QByteArray& bytes, const QByteArray& format = QByteArray(),
                QString* error = nullptr);
  // The first half of decode: reads the header and takes the picture's share
  // of the allowance at once, so that pictures decoded later, elsewhere,
  // still keep the document within its allowance.
  PicturePlan plan(const QByteArray& bytes, const QByteArray& format = QByteArray());

  qint64 remaining() const { return m_remaining; }
  // Pictures decoded smaller than they are, and pictures left out for want of
  // room: the view says so.
  int reduced() const { return m_reduced; }
  int refused() const { return m_refused; }

private:
  qint64 m_remaining;
  qint64 m_picturePixels;
  int m_reduced = 0;
  int m_refused = 0;
};

// Qt's reasons for a picture it cannot read, in the user's language.
QString PictureErrorText(QImageReader::ImageReaderError error);
