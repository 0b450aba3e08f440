/*
 * Bridges GMime objects to Qt types for the mail walk: strings, MIME types, disposition, and a
 * leaf part's content counted, decoded or read raw. Sizes and copies go through GMime streams: a
 * null stream to count, a memory stream to collect, or the part's own stream for encoded bytes.
 * Each stream created here is unreferenced before the function returns. Limits come from the
 * caller; PartText uses the MailLimits caps.
 */
#include "formats/mail/mail_parts.h"

#include "formats/mail/mail_view.h"
#include "formats/mail/mime_text.h"

QString FromGChar(const char* text) {
  return text == nullptr ? QString() : QString::fromUtf8(text);
}

QString TakeGChar(char* text) {
  QString result = FromGChar(text);
  g_free(text);
  return result;
}

QString MimeTypeOf(GMimeObject* object) {
  GMimeContentType* type = g_mime_object_get_content_type(object);
  if (type == nullptr) {
    return QStringLiteral("application/octet-stream");
  }
  // GMime allocates the MIME type string and TakeGChar frees it. Lower-casing lets callers compare
  // against "text/html" exactly.
  return TakeGChar(g_mime_content_type_get_mime_type(type)).toLower();
}

bool IsAttachment(GMimeObject* object) {
  GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(object);
  // Only an explicit attachment disposition counts. A part with no disposition, or an inline one,
  // is not an attachment.
  return disposition != nullptr && g_mime_content_disposition_is_attachment(disposition);
}

// GMime's null stream only counts.
qint64 DecodedSize(GMimePart* part) {
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  if (content == nullptr) {
    return 0;
  }
  GMimeStream* counter = g_mime_stream_null_new();
  // The whole decoded content passes through the stream, so the time taken grows with the part,
  // but no bytes are kept.
  g_mime_data_wrapper_write_to_stream(content, counter);
  const auto written = static_cast<qint64>(GMIME_STREAM_NULL(counter)->written);
  g_object_unref(counter);
  return written;
}

// Decoding never makes content larger than its encoded form, so the encoded
// length rules out a huge part before any memory is spent.
bool DecodedBytes(GMimePart* part, qint64 limit, QByteArray* out) {
  out->clear();
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  if (content == nullptr) {
    return true;
  }
  GMimeStream* source = g_mime_data_wrapper_get_stream(content);
  const gint64 encoded = source == nullptr ? -1 : g_mime_stream_length(source);
  // An unknown length (-1) passes this check. The check after decoding still enforces the limit.
  if (encoded > 2 * limit) {
    return false;
  }
  GMimeStream* memory = g_mime_stream_mem_new();
  g_mime_data_wrapper_write_to_stream(content, memory);
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory));
  // Over the limit, the decoded bytes are discarded and out stays empty.
  const bool fits = static_cast<qint64>(bytes->len) <= limit;
  if (fits) {
    *out =
        QByteArray(reinterpret_cast<const char*>(bytes->data), static_cast<qsizetype>(bytes->len));
  }
  g_object_unref(memory);
  return fits;
}

QByteArray EncodedBytes(GMimePart* part, qint64 limit) {
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  GMimeStream* source = content == nullptr ? nullptr : g_mime_data_wrapper_get_stream(content);
  if (source == nullptr) {
    return QByteArray();
  }
  const gint64 length = g_mime_stream_length(source);
  if (length < 0 || length > limit) {
    return QByteArray();
  }
  QByteArray bytes(static_cast<qsizetype>(length), '\0');
  // Resetting before and after means this read starts at the beginning and leaves the stream where
  // later decoding expects it.
  g_mime_stream_reset(source);
  const gssize read = g_mime_stream_read(source, bytes.data(), static_cast<size_t>(length));
  g_mime_stream_reset(source);
  // A failed read (-1) yields an empty array, and a short read keeps only what arrived.
  bytes.truncate(read < 0 ? 0 : read);
  return bytes;
}

// A body longer than the view can lay out in reasonable time is cut; the
// whole file is already capped, so decoding it first costs bounded memory.
QString PartText(GMimePart* part, bool* cut) {
  QByteArray bytes;
  (void)DecodedBytes(part, MailLimits::kMaxFileBytes, &bytes);
  *cut = bytes.size() > MailLimits::kMaxBodyBytes;
  if (*cut) {
    bytes.truncate(MailLimits::kMaxBodyBytes);
  }
  const char* charset = g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset");
  // A missing charset parameter arrives as an empty QByteArray, and DecodeMimeText chooses from
  // there.
  return DecodeMimeText(bytes, QByteArray(charset));
}

QString AttachmentName(GMimePart* part, const QString& mimeType) {
  QString name = FromGChar(g_mime_part_get_filename(part)).trimmed();
  if (name.isEmpty()) {
    // For example, "(sans nom, image/png)" for an unnamed PNG.
    name = QStringLiteral("(sans nom, %1)").arg(mimeType);
  }
  return name;
}
