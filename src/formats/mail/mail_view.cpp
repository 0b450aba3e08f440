#include "formats/mail/mail_view.h"

#include "formats/mail/gmime_session.h"
#include "formats/mail/mime_text.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include "formats/mail/gmime_include.h"

namespace {

QString FromGChar(const char* text) {
  return text == nullptr ? QString() : QString::fromUtf8(text);
}

// Takes ownership of a string GMime allocated.
QString TakeGChar(char* text) {
  QString result = FromGChar(text);
  g_free(text);
  return result;
}

// Parser warnings that mean part of the mail could not be read as written.
void OnParserWarning(gint64, GMimeParserWarning code, const gchar*, gpointer data) {
  switch (code) {
  case GMIME_WARN_MALFORMED_MULTIPART:
  case GMIME_WARN_TRUNCATED_MESSAGE:
  case GMIME_WARN_MALFORMED_MESSAGE:
  case GMIME_CRIT_MULTIPART_WITHOUT_BOUNDARY:
  case GMIME_CRIT_NESTING_OVERFLOW:
  case GMIME_CRIT_PART_WITHOUT_HEADERS_OR_CONTENT:
    *static_cast<bool*>(data) = true;
    break;
  default:
    break;
  }
}

struct Walk {
  GMimeParserOptions* options = nullptr;
  MailView* view = nullptr;
  bool haveHtml = false;
  QString htmlBody;
  QByteArray htmlCharset;
  bool haveText = false;
  QString textBody;
  QStringList looseImages; // generated ids of inline pictures no body refers to
  int parts = 0;
};

QString MimeTypeOf(GMimeObject* object) {
  GMimeContentType* type = g_mime_object_get_content_type(object);
  if (type == nullptr) {
    return QStringLiteral("application/octet-stream");
  }
  return TakeGChar(g_mime_content_type_get_mime_type(type)).toLower();
}

bool IsAttachment(GMimeObject* object) {
  GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(object);
  return disposition != nullptr && g_mime_content_disposition_is_attachment(disposition);
}

// Decoded size without keeping the bytes: GMime's null stream only counts.
qint64 DecodedSize(GMimePart* part) {
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  if (content == nullptr) {
    return 0;
  }
  GMimeStream* counter = g_mime_stream_null_new();
  g_mime_data_wrapper_write_to_stream(content, counter);
  const auto written = static_cast<qint64>(GMIME_STREAM_NULL(counter)->written);
  g_object_unref(counter);
  return written;
}

// The decoded bytes of a leaf part; false (and nothing kept) when they pass
// the limit. Decoding never makes content larger than its encoded form, so
// the encoded length rules out a huge part before any memory is spent.
bool DecodedBytes(GMimePart* part, qint64 limit, QByteArray* out) {
  out->clear();
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  if (content == nullptr) {
    return true;
  }
  GMimeStream* source = g_mime_data_wrapper_get_stream(content);
  const gint64 encoded = source == nullptr ? -1 : g_mime_stream_length(source);
  if (encoded > 2 * limit) {
    return false;
  }
  GMimeStream* memory = g_mime_stream_mem_new();
  g_mime_data_wrapper_write_to_stream(content, memory);
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory));
  const bool fits = static_cast<qint64>(bytes->len) <= limit;
  if (fits) {
    *out =
        QByteArray(reinterpret_cast<const char*>(bytes->data), static_cast<qsizetype>(bytes->len));
  }
  g_object_unref(memory);
  return fits;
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
  return DecodeMimeText(bytes, QByteArray(charset));
}

QString AttachmentName(GMimePart* part, const QString& mimeType) {
  QString name = FromGChar(g_mime_part_get_filename(part)).trimmed();
  if (name.isEmpty()) {
    name = QStringLiteral("(sans nom, %1)").arg(mimeType);
  }
  return name;
}

void WalkObject(GMimeObject* object, int depth, Walk& walk);

void WalkPart(GMimePart* part, Walk& walk) {
  GMimeObject* object = GMIME_OBJECT(part);
  const QString mimeType = MimeTypeOf(object);
  const bool attachment = IsAttachment(object);
  const QString contentId = FromGChar(g_mime_object_get_content_id(object)).trimmed();

  if (!attachment && mimeType == QLatin1String("text/html") && !walk.haveHtml) {
    bool cut = false;
    walk.htmlBody = PartText(part, &cut);
    walk.haveHtml = true;
    if (cut) {
      walk.htmlBody += QStringLiteral("<p><i>[… message trop long : la suite n'est pas "
                                      "affichée]</i></p>");
    }
    return;
  }
  if (!attachment && mimeType == QLatin1String("text/plain") && walk.haveText) {
    // A second text part inline (a forwarded note): its text is kept for
    // reading the mail; the view still lists it below as before.
    bool cut = false;
    walk.view->inlineTexts.append(PartText(part, &cut));
  } else if (!attachment && mimeType == QLatin1String("text/plain") && !walk.haveText) {
    bool cut = false;
    walk.textBody = PartText(part, &cut);
    walk.haveText = true;
    if (cut) {
      walk.textBody += QStringLiteral("\n[… message trop long : la suite n'est pas affichée]");
    }
    return;
  }

  const bool picture = mimeType.startsWith(QLatin1String("image/"));
  if (picture && (!contentId.isEmpty() || !attachment)) {
    QByteArray bytes;
    if (DecodedBytes(part, MailLimits::kMaxInlinePartBytes, &bytes)) {
      QString id = contentId;
      if (id.isEmpty()) {
        // An inline picture no body names (as some phones send them): shown
        // below the text under an id of our own.
        id = QStringLiteral("quorvane-inline-%1").arg(walk.looseImages.size() + 1);
        walk.looseImages.append(id);
      }
      walk.view->resources.insert(id, MailResource{bytes, mimeType});
      if (!attachment) {
        return;
      }
    }
  }
  walk.view->attachments.append(
      MailAttachment{AttachmentName(part, mimeType), mimeType, DecodedSize(part)});
}

void WalkObject(GMimeObject* object, int depth, Walk& walk) {
  if (object == nullptr || depth > MailLimits::kMaxDepth || ++walk.parts > MailLimits::kMaxParts) {
    walk.view->damaged = walk.view->damaged || depth > MailLimits::kMaxDepth;
    return;
  }
  if (GMIME_IS_MULTIPART(object)) {
    GMimeMultipart* multipart = GMIME_MULTIPART(object);
    const int count = g_mime_multipart_get_count(multipart);
    for (int i = 0; i < count; ++i) {
      WalkObject(g_mime_multipart_get_part(multipart, i), depth + 1, walk);
    }
    return;
  }
  if (GMIME_IS_MESSAGE_PART(object)) {
    // A forwarded mail: listed, as a mail client would, by its subject.
    GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
    QString name = FromGChar(g_mime_object_get_content_disposition_parameter(object, "filename"));
    if (name.isEmpty() && inner != nullptr) {
      name = FromGChar(g_mime_message_get_subject(inner)).trimmed();
      if (!name.isEmpty()) {
        name += QStringLiteral(".eml");
      }
    }
    if (name.isEmpty()) {
      name = QStringLiteral("message.eml");
    }
    qint64 size = 0;
    if (inner != nullptr) {
      GMimeStream* counter = g_mime_stream_null_new();
      g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, counter);
      size = static_cast<qint64>(GMIME_STREAM_NULL(counter)->written);
      g_object_unref(counter);
    }
    walk.view->attachments.append(MailAttachment{name, QStringLiteral("message/rfc822"), size});
    return;
  }
  if (GMIME_IS_PART(object)) {
    WalkPart(GMIME_PART(object), walk);
  }
}

QString Addresses(GMimeMessage* message, InternetAddressList* list, const char* header,
                  GMimeParserOptions* options) {
  QString text;
  if (list != nullptr && internet_address_list_length(list) > 0) {
    text = TakeGChar(internet_address_list_to_string(list, nullptr, FALSE));
  }
  if (text.trimmed().isEmpty()) {
    // "undisclosed-recipients:;" and other lists GMime cannot split.
    const char* raw = g_mime_object_get_header(GMIME_OBJECT(message), header);
    if (raw != nullptr) {
      text = TakeGChar(g_mime_utils_header_decode_text(options, raw));
    }
  }
  return text.simplified();
}

QString DateText(GMimeMessage* message, GMimeParserOptions* options) {
  if (GDateTime* date = g_mime_message_get_date(message)) {
    return QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date))
        .toString(QStringLiteral("dd/MM/yyyy HH:mm"));
  }
  const char* raw = g_mime_object_get_header(GMIME_OBJECT(message), "Date");
  return raw == nullptr ? QString()
                        : TakeGChar(g_mime_utils_header_decode_text(options, raw)).simplified();
}

QString PlainTextAsHtml(const QString& text) {
  QString normalised = text;
  normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  const QStringList lines = normalised.split(QLatin1Char('\n'));
  QStringList escaped;
  escaped.reserve(lines.size());
  for (const QString& line : lines) {
    escaped.append(line.toHtmlEscaped());
  }
  // pre-wrap keeps runs of spaces (indented quotes, tables typed with spaces).
  return QStringLiteral("<div style=\"white-space: pre-wrap\">") +
         escaped.join(QLatin1String("<br/>")) + QStringLiteral("</div>");
}

QString HeaderBlock(const MailView& view) {
  const std::pair<const char*, const QString*> rows[] = {{"De", &view.from},
                                                         {"À", &view.to},
                                                         {"Cc", &view.cc},
                                                         {"Date", &view.date},
                                                         {"Objet", &view.subject}};
  QString block = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">");
  for (const auto& [label, value] : rows) {
    if (value->isEmpty()) {
      continue;
    }
    block += QStringLiteral("<tr><td valign=\"top\"><b>%1&nbsp;:</b></td><td>%2</td></tr>")
                 .arg(QString::fromUtf8(label), value->toHtmlEscaped());
  }
  block += QStringLiteral("</table><hr/>");
  return block;
}

QString Footer(const MailView& view, const QStringList& looseImages) {
  QString footer;
  for (const QString& id : looseImages) {
    footer += QStringLiteral("<p><img src=\"cid:%1\"/></p>").arg(id.toHtmlEscaped());
  }
  if (!view.attachments.isEmpty()) {
    footer += QStringLiteral("<hr/><p><b>Pièces jointes (%1)&nbsp;:</b></p><ul>")
                  .arg(view.attachments.size());
    for (const MailAttachment& attachment : view.attachments) {
      footer += QStringLiteral("<li>%1 — %2</li>")
                    .arg(attachment.name.toHtmlEscaped(), FormatFileSize(attachment.size));
    }
    footer += QStringLiteral("</ul>");
  }
  return footer;
}

// Puts our blocks inside the sender's own page, keeping its head (styles).
QString Compose(const QString& top, const QString& body, const QString& bottom) {
  static const QRegularExpression bodyOpen(QStringLiteral("<body\\b[^>]*>"),
                                           QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression bodyClose(QStringLiteral("</body\\s*>"),
                                            QRegularExpression::CaseInsensitiveOption);
  QString page = body;
  const QRegularExpressionMatch open = bodyOpen.match(page);
  if (open.hasMatch()) {
    page.insert(open.capturedEnd(), top);
  } else {
    page.prepend(top);
  }
  const qsizetype close = page.lastIndexOf(bodyClose);
  if (close >= 0) {
    page.insert(close, bottom);
  } else {
    page.append(bottom);
  }
  return page;
}

const char kDamagedNote[] =
    "<p style=\"color:#a00000\"><b>Ce message est incomplet ou endommagé : seule la partie "
    "lisible est affichée.</b></p>";

} // namespace

QString FormatFileSize(qint64 bytes) {
  const QLocale french(QLocale::French, QLocale::France);
  if (bytes < 1024) {
    return QStringLiteral("%1 octet%2").arg(bytes).arg(bytes > 1 ? "s" : "");
  }
  if (bytes < 1024 * 1024) {
    return french.toString(bytes / 1024.0, 'f', 1) + QStringLiteral(" Ko");
  }
  return french.toString(bytes / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" Mo");
}

MailView RenderMail(const QByteArray& bytes) {
  EnsureGMimeReady();
  MailView view;

  GMimeParserOptions* options = g_mime_parser_options_new();
  const char* fallbacks[] = {"UTF-8", "windows-1252", nullptr};
  g_mime_parser_options_set_fallback_charsets(options, fallbacks);
  bool damaged = false;
  g_mime_parser_options_set_warning_callback(options, OnParserWarning, &damaged);

  GMimeStream* stream =
      g_mime_stream_mem_new_with_buffer(bytes.constData(), static_cast<size_t>(bytes.size()));
  GMimeParser* parser = g_mime_parser_new_with_stream(stream);
  g_mime_parser_set_format(parser, GMIME_FORMAT_MESSAGE);
  GMimeMessage* message = g_mime_parser_construct_message(parser, options);
  g_object_unref(parser);
  g_object_unref(stream);

  Walk walk;
  walk.options = options;
  walk.view = &view;
  if (message != nullptr) {
    view.from = Addresses(message, g_mime_message_get_from(message), "From", options);
    view.to = Addresses(message, g_mime_message_get_to(message), "To", options);
    view.cc = Addresses(message, g_mime_message_get_cc(message), "Cc", options);
    view.date = DateText(message, options);
    view.subject = FromGChar(g_mime_message_get_subject(message)).simplified();
    WalkObject(g_mime_message_get_mime_part(message), 0, walk);
  } else {
    // Not even headers could be read: the bytes themselves are the best view.
    damaged = true;
    walk.haveText = true;
    walk.textBody = DecodeMimeText(bytes.left(MailLimits::kMaxBodyBytes), QByteArray());
  }
  view.damaged = view.damaged || damaged;
  if (walk.haveText)
    view.plainBody = walk.textBody;

  QString top = view.damaged ? QString::fromUtf8(kDamagedNote) : QString();
  top += HeaderBlock(view);
  QString body;
  if (walk.haveHtml) {
    body = walk.htmlBody;
  } else if (walk.haveText) {
    body = PlainTextAsHtml(walk.textBody);
  }
  if (!walk.haveHtml) {
    body = QStringLiteral("<html><body>") + body + QStringLiteral("</body></html>");
  }
  view.html = Compose(top, body, Footer(view, walk.looseImages));

  if (message != nullptr) {
    g_object_unref(message);
  }
  g_mime_parser_options_free(options);
  return view;
}

Result LoadMailFile(const QString& path, MailView& view) {
  QFile file(path);
  const QFileInfo info(path);
  if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
    return Result::failure(QStringLiteral("Impossible d'ouvrir le message « %1 ».").arg(path));
  }
  if (info.size() > MailLimits::kMaxFileBytes) {
    return Result::failure(
        QStringLiteral("Le message « %1 » est trop volumineux pour être affiché (%2).")
            .arg(path, FormatFileSize(info.size())));
  }
  const QByteArray bytes = file.read(MailLimits::kMaxFileBytes);
  view = RenderMail(bytes);
  return Result::success();
}
