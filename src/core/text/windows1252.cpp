/*
 * Converts between Windows-1252 bytes and QString, and chooses the encoding of text files shared
 * with Windows. Decoding checks for a byte-order mark first, then tries strict UTF-8, and only
 * then falls back to Windows-1252. Encoding prefers Windows-1252 and switches to UTF-8 with a BOM
 * when a character does not fit. Both single-byte directions go through kHighControls, the only
 * range where a byte's value differs from its code point.
 */
#include "core/text/windows1252.h"

#include <QStringDecoder>

#include <array>

namespace {

// 0x80..0x9F; everything else maps to the code point of the same value.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Works on one UTF-16 unit at a time, so each half of a surrogate pair gets -1 and a character
// beyond the BMP becomes two '?'. A code found nowhere gets -1.
int encodeOne(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
    return c;
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] == c)
      return 0x80 + i;
  return -1;
}

} // namespace

QString DecodeWindows1252(const QByteArray& bytes) {
  // One QChar per byte, so the text has exactly as many characters as there are bytes, and the
  // loop fills every uninitialised slot.
  QString text(bytes.size(), Qt::Uninitialized);
  QChar* out = text.data();
  for (const char b : bytes) {
    const auto u = static_cast<unsigned char>(b);
    *out++ = QChar((u >= 0x80 && u < 0xA0) ? kHighControls[u - 0x80] : char16_t(u));
  }
  return text;
}

QByteArray EncodeWindows1252(const QString& text, bool* fits) {
  // One byte per QChar, so the output is as long as the input, with '?' in every position that did
  // not fit.
  QByteArray bytes(text.size(), Qt::Uninitialized);
  bool all = true;
  char* out = bytes.data();
  for (const QChar c : text) {
    const int code = encodeOne(c.unicode());
    if (code < 0) {
      all = false;
      *out++ = '?';
    } else {
      *out++ = static_cast<char>(code);
    }
  }
  if (fits)
    *fits = all;
  return bytes;
}

// Empty input has no mark, decodes as valid UTF-8 and comes back empty.
QString DecodeTextFile(const QByteArray& bytes) {
  static const QByteArray bom("\xEF\xBB\xBF", 3);
  if (bytes.startsWith(bom))
    return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
  // Windows editors save "Unicode" text as UTF-16 with its byte-order mark.
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                      : QStringDecoder::Utf16BE,
                         QStringDecoder::Flag::Stateless);
    // mid(2) drops the two-byte mark so it does not appear as a character.
    return utf16.decode(bytes.mid(2));
  }
  // Stateless, so hasError reflects this buffer alone. Pure ASCII decodes the same either way and
  // is returned here.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (!utf8.hasError())
    return text;
  return DecodeWindows1252(bytes);
}

QByteArray EncodeTextFile(const QString& text) {
  bool fits = false;
  QByteArray bytes = EncodeWindows1252(text, &fits);
  // Pure ASCII and accented Latin text fit, so they are written without a BOM.
  if (fits)
    return bytes;
  return QByteArray("\xEF\xBB\xBF", 3) + text.toUtf8();
}
