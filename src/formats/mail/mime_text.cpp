#include "formats/mail/mime_text.h"

#include "core/text/windows1252.h"
#include "formats/mail/gmime_session.h"

#include "formats/mail/gmime_include.h"

namespace {

// Invalid sequences become U+FFFD on the way in and so do not survive the
// way back.
bool IsValidUtf8(const QByteArray& bytes) {
  return QString::fromUtf8(bytes).toUtf8() == bytes;
}

QString Undeclared(const QByteArray& bytes) {
  if (IsValidUtf8(bytes)) {
    return QString::fromUtf8(bytes);
  }
  return DecodeWindows1252(bytes);
}

// Runs the bytes through GMime's charset filter; false when GMime does not
// know the charset.
bool ConvertWithGMime(const QByteArray& bytes, const QByteArray& charset, QByteArray* utf8) {
  EnsureGMimeReady();
  GMimeFilter* filter = g_mime_filter_charset_new(charset.constData(), "UTF-8");
  if (filter == nullptr) {
    return false;
  }
  GMimeStream* memory = g_mime_stream_mem_new();
  GMimeStream* filtered = g_mime_stream_filter_new(memory);
  g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered), filter);
  g_object_unref(filter);
  g_mime_stream_write(filtered, bytes.constData(), static_cast<size_t>(bytes.size()));
  g_mime_stream_flush(filtered);
  GByteArray* out = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory));
  *utf8 = QByteArray(reinterpret_cast<const char*>(out->data), static_cast<qsizetype>(out->len));
  g_object_unref(filtered);
  g_object_unref(memory);
  return true;
}

} // namespace

QString DecodeMimeText(const QByteArray& bytes, const QByteArray& charset) {
  const QByteArray name = charset.trimmed().toLower();
  if (name.isEmpty() || name == "utf-8" || name == "utf8" || name == "us-ascii" ||
      name == "ascii") {
    return Undeclared(bytes);
  }
  // Windows-1252 and its ISO cousin: our own table keeps the euro sign and the
  // curly quotes that mail labelled "iso-8859-1" so often carries.
  if (name == "windows-1252" || name == "cp1252" || name == "iso-8859-1" || name == "latin1" ||
      name == "iso8859-1" || name == "latin-1") {
    return DecodeWindows1252(bytes);
  }
  QByteArray utf8;
  if (!ConvertWithGMime(bytes, name, &utf8)) {
    return Undeclared(bytes);
  }
  return QString::fromUtf8(utf8);
}
