/*
 * Parses a mail with GMime and turns it into a MailView: headers, one HTML page for the viewer,
 * the attachment list and the inline pictures. The same walk, given a wanted index, also extracts
 * one attachment's bytes. Parse drops leading blank lines and builds the message while
 * OnParserWarning fills ParseNotes. WalkObject then descends the MIME tree, handing leaves to
 * WalkPart and attached mails to WalkMessagePart, and collects Pieces in mail order. Part and
 * attachment counters are shared with the walks of forwarded mails, so limits and attachment
 * numbers cover the whole file. BodyOf and Compose then assemble the page around the header block,
 * warnings and attachment list.
 */
#include "formats/mail/mail_view.h"

#include "core/files/regular_file.h"

#include "formats/mail/gmime_session.h"
#include "formats/mail/mail_parts.h"
#include "formats/mail/mime_text.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <utility>

#include "formats/mail/gmime_include.h"

namespace {

// What the parser says about the mail as it reads it.
struct ParseNotes {
  bool damaged = false;   // part of the structure could not be read
  bool truncated = false; // a multipart ended without its closing boundary
};

void OnParserWarning(gint64, GMimeParserWarning code, const gchar*, gpointer data) {
  // The data pointer is the ParseNotes that Parse registers, so it lives as long as the Parsed
  // that holds it.
  auto* notes = static_cast<ParseNotes*>(data);
  switch (code) {
  case GMIME_WARN_TRUNCATED_MESSAGE:
    // Also said when only the closing boundary is missing and every part is
    // whole, which many mailers do: whether anything was lost is decided
    // from the content (LooksCut).
    notes->truncated = true;
    break;
  case GMIME_WARN_MALFORMED_MULTIPART:
  case GMIME_WARN_MALFORMED_MESSAGE:
  case GMIME_CRIT_MULTIPART_WITHOUT_BOUNDARY:
  case GMIME_CRIT_NESTING_OVERFLOW:
  case GMIME_CRIT_PART_WITHOUT_HEADERS_OR_CONTENT:
    notes->damaged = true;
    break;
  // Every other warning leaves the notes unchanged.
  default:
    break;
  }
}

// One thing shown in the body, in mail order.
struct Piece {
  enum class Kind { Html, Text, Picture, Fragment } kind = Kind::Text;
  QString content; // the page, the text, the content id, or ready HTML
};

// What a walk over one message (the mail, or one forwarded in it) collects.
struct Walk {
  MailView* view = nullptr;
  // Only this message's pieces; a forwarded mail's pieces become a single Fragment here.
  QList<Piece> pieces;
  QList<int> attachments; // indexes into view->attachments listed by this message
  int* parts = nullptr;   // shared by the mail and the mails inside it
  // Gives each attachment its number across the whole mail, forwarded mails included.
  // ExtractMailAttachment matches the links' numbers against it.
  int* attachmentCount = nullptr;
  int forwardDepth = 0;
  // Extraction: the attachment wanted, and where its bytes go.
  int wanted = -1;
  QByteArray* extracted = nullptr;
  bool found = false;
};

QString PlainTextAsHtml(const QString& text) {
  QString normalised = text;
  // CRLF is replaced before lone CR, so "a\r\nb" gives one line break, not two.
  normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  const QStringList lines = normalised.split(QLatin1Char('\n'));
  QStringList escaped;
  escaped.reserve(lines.size());
  for (const QString& line : lines) {
    // Each line is escaped on its own, so the <br/> tags joined in stay markup.
    escaped.append(line.toHtmlEscaped());
  }
  // pre-wrap keeps runs of spaces (indented quotes, tables typed with spaces).
  return QStringLiteral("<div style=\"white-space: pre-wrap\">") +
         escaped.join(QLatin1String("<br/>")) + QStringLiteral("</div>");
}

// What lies between <body> and </body>, or the whole text when it has no
// body element: several HTML parts shown one after the other.
QString InnerBody(const QString& html) {
  static const QRegularExpression bodyOpen(QStringLiteral("<body\\b[^>]*>"),
                                           QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression bodyClose(QStringLiteral("</body\\s*>"),
                                            QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch open = bodyOpen.match(html);
  if (!open.hasMatch()) {
    return html;
  }
  const qsizetype from = open.capturedEnd();
  // Uses the last closing tag, so a "</body>" written inside the content does not end the body
  // early.
  qsizetype to = html.lastIndexOf(bodyClose);
  // A missing closing tag (-1), or one before the opening tag, means the body runs to the end.
  if (to < from) {
    to = html.size();
  }
  return html.mid(from, to - from);
}

void AddAttachment(Walk& walk, MailAttachment attachment) {
  // The number is read before incrementing, so the first attachment is 0.
  attachment.index = (*walk.attachmentCount)++;
  // Records the position in view->attachments, not the number, which is how AttachmentList finds
  // the entry.
  walk.attachments.append(int(walk.view->attachments.size()));
  walk.view->attachments.append(std::move(attachment));
}

void WalkObject(GMimeObject* object, int depth, Walk& walk);
QString RenderForwarded(GMimeMessage* message, Walk& outer);

void WalkPart(GMimePart* part, bool inRelated, Walk& walk) {
  GMimeObject* object = GMIME_OBJECT(part);
  const QString mimeType = MimeTypeOf(object);
  const bool attachment = IsAttachment(object);
  const QString contentId = FromGChar(g_mime_object_get_content_id(object)).trimmed();

  // A text part marked as attachment is not shown; it falls through and is listed like any file.
  if (!attachment &&
      (mimeType == QLatin1String("text/html") || mimeType == QLatin1String("text/plain"))) {
    bool cut = false;
    const QString text = PartText(part, &cut);
    if (mimeType == QLatin1String("text/html")) {
      walk.pieces.append(
          {Piece::Kind::Html, cut ? text + QStringLiteral("<p><i>[… message trop long : la suite "
                                                          "n'est pas affichée]</i></p>")
                                  : text});
    } else {
      walk.pieces.append(
          {Piece::Kind::Text,
           cut ? text + QStringLiteral("\n[… message trop long : la suite n'est pas affichée]")
               : text});
    }
    return;
  }

  const bool picture = mimeType.startsWith(QLatin1String("image/"));
  // A picture is kept as a resource when it has a content id or is not marked as attachment. An
  // attached picture with a content id is both kept and listed.
  if (picture && (!contentId.isEmpty() || !attachment)) {
    QByteArray bytes;
    // A picture over kMaxInlinePartBytes is not shown; it falls through to the attachment list.
    if (DecodedBytes(part, MailLimits::kMaxInlinePartBytes, &bytes)) {
      QString id = contentId;
      if (id.isEmpty()) {
        // An inline picture no body names (as phones send them between two
        // pieces of text): shown where it stands, under an id of our own.
        id = QStringLiteral("quorvane-inline-%1").arg(walk.view->resources.size() + 1);
      }
      walk.view->resources.insert(id, MailResource{bytes, mimeType});
      if (!attachment) {
        // A picture of a related group is shown where its page names it.
        if (!inRelated || contentId.isEmpty()) {
          walk.pieces.append({Piece::Kind::Picture, id});
        }
        return;
      }
    }
  }
  // Checked before AddAttachment increments the counter, so it matches the number this part is
  // about to get. Too large a part leaves found false.
  if (walk.extracted != nullptr && *walk.attachmentCount == walk.wanted) {
    walk.found = DecodedBytes(part, MailLimits::kMaxFileBytes, walk.extracted);
  }
  AddAttachment(walk, MailAttachment{AttachmentName(part, mimeType), mimeType, DecodedSize(part), 0,
                                     QString()});
}

// The part of a multipart/alternative to show: the richest one we can read.
GMimeObject* BestAlternative(GMimeMultipart* multipart) {
  // Goes from the last part back, since the richest alternative comes last. The first HTML or
  // nested multipart from the end wins; otherwise the last text/plain; otherwise the first part.
  // For [text/plain, text/html], the HTML is chosen. For [text/plain, text/enriched], the plain
  // text is chosen. An empty group gives null, which WalkObject ignores. Parts not chosen are
  // neither counted nor listed.
  const int count = g_mime_multipart_get_count(multipart);
  GMimeObject* text = nullptr;
  for (int i = count - 1; i >= 0; --i) {
    GMimeObject* child = g_mime_multipart_get_part(multipart, i);
    const QString type = MimeTypeOf(child);
    if (type == QLatin1String("text/html") || GMIME_IS_MULTIPART(child)) {
      return child;
    }
    if (type == QLatin1String("text/plain") && text == nullptr) {
      text = child;
    }
  }
  return text != nullptr ? text : (count > 0 ? g_mime_multipart_get_part(multipart, 0) : nullptr);
}

QString MessageFileName(GMimeObject* object, GMimeMessage* inner) {
  // The sender's file name first, then the forwarded subject with ".eml", then "message.eml".
  QString name = FromGChar(g_mime_object_get_content_disposition_parameter(object, "filename"));
  if (name.isEmpty() && inner != nullptr) {
    name = FromGChar(g_mime_message_get_subject(inner)).trimmed();
    if (!name.isEmpty()) {
      name += QStringLiteral(".eml");
    }
  }
  return name.isEmpty() ? QStringLiteral("message.eml") : name;
}

QByteArray MessageBytes(GMimeMessage* message) {
  GMimeStream* memory = g_mime_stream_mem_new();
  // The bytes are GMime's own serialisation of the parsed message, with default format options.
  g_mime_object_write_to_stream(GMIME_OBJECT(message), nullptr, memory);
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory));
  QByteArray result(reinterpret_cast<const char*>(bytes->data), static_cast<qsizetype>(bytes->len));
  g_object_unref(memory);
  return result;
}

void WalkMessagePart(GMimeObject* object, Walk& walk) {
  GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
  const QString name = MessageFileName(object, inner);
  // Each forwarded level adds one to forwardDepth, so up to kMaxForwardDepth levels are shown
  // inline.
  if (inner != nullptr && walk.forwardDepth < MailLimits::kMaxForwardDepth) {
    // A forwarded mail is shown inside this one, with its own headers, text
    // and attachments.
    walk.pieces.append({Piece::Kind::Fragment, RenderForwarded(inner, walk)});
    return;
  }
  // A message part with no readable mail is listed with size 0 and cannot be extracted, since
  // found stays false.
  if (inner != nullptr) {
    walk.view->tooDeep = true;
  }
  // Too deep to show: listed, as a mail client would, by its subject.
  qint64 size = 0;
  if (inner != nullptr) {
    GMimeStream* counter = g_mime_stream_null_new();
    g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, counter);
    size = static_cast<qint64>(GMIME_STREAM_NULL(counter)->written);
    g_object_unref(counter);
  }
  if (walk.extracted != nullptr && *walk.attachmentCount == walk.wanted && inner != nullptr) {
    *walk.extracted = MessageBytes(inner);
    // Over the cap found stays false, and ExtractMailAttachment clears the bytes.
    walk.found = walk.extracted->size() <= MailLimits::kMaxFileBytes;
  }
  AddAttachment(walk, MailAttachment{name, QStringLiteral("message/rfc822"), size, 0, QString()});
}

void WalkChildren(GMimeMultipart* multipart, int depth, Walk& walk) {
  const int count = g_mime_multipart_get_count(multipart);
  for (int i = 0; i < count; ++i) {
    WalkObject(g_mime_multipart_get_part(multipart, i), depth + 1, walk);
  }
}

void WalkObject(GMimeObject* object, int depth, Walk& walk) {
  if (object == nullptr) {
    return;
  }
  // Depth is checked before counting, so an object too deep does not use up a part.
  if (depth > MailLimits::kMaxDepth) {
    walk.view->tooDeep = true;
    return;
  }
  // Every object visited counts, multiparts included, and the counter is shared with forwarded
  // mails, so kMaxParts bounds the whole file.
  if (++*walk.parts > MailLimits::kMaxParts) {
    walk.view->tooManyParts = true;
    return;
  }
  if (GMIME_IS_MULTIPART(object)) {
    GMimeMultipart* multipart = GMIME_MULTIPART(object);
    const QString type = MimeTypeOf(object);
    if (type == QLatin1String("multipart/alternative")) {
      WalkObject(BestAlternative(multipart), depth + 1, walk);
      return;
    }
    if (type == QLatin1String("multipart/related")) {
      // The first part is the page; the others are what it shows.
      const int count = g_mime_multipart_get_count(multipart);
      for (int i = 0; i < count; ++i) {
        GMimeObject* child = g_mime_multipart_get_part(multipart, i);
        // Leaves after the first go straight to WalkPart with inRelated set. They bypass
        // WalkObject, so they are counted here. The first child and any nested multipart take the
        // normal path.
        if (i > 0 && GMIME_IS_PART(child)) {
          if (++*walk.parts > MailLimits::kMaxParts) {
            walk.view->tooManyParts = true;
            return;
          }
          WalkPart(GMIME_PART(child), true, walk);
        } else {
          WalkObject(child, depth + 1, walk);
        }
      }
      return;
    }
    // Every other multipart, mixed included, shows all its children in order.
    WalkChildren(multipart, depth, walk);
    return;
  }
  if (GMIME_IS_MESSAGE_PART(object)) {
    WalkMessagePart(object, walk);
    return;
  }
  if (GMIME_IS_PART(object)) {
    WalkPart(GMIME_PART(object), false, walk);
  }
}

QString Addresses(GMimeMessage* message, InternetAddressList* list, const char* header) {
  QString text;
  if (list != nullptr && internet_address_list_length(list) > 0) {
    // FALSE asks for the list as display text, not encoded for a header.
    text = TakeGChar(internet_address_list_to_string(list, nullptr, FALSE));
  }
  if (text.trimmed().isEmpty()) {
    // "undisclosed-recipients:;" and other lists GMime cannot split.
    const char* raw = g_mime_object_get_header(GMIME_OBJECT(message), header);
    if (raw != nullptr) {
      // The raw header is decoded by GMime, so encoded words become plain text.
      text = TakeGChar(g_mime_utils_header_decode_text(nullptr, raw));
    }
  }
  // simplified collapses the line folds and runs of blanks into single spaces.
  return text.simplified();
}

QString DateText(GMimeMessage* message) {
  if (GDateTime* date = g_mime_message_get_date(message)) {
    // Shown in local time as day/month/year hours:minutes.
    return QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date))
        .toString(QStringLiteral("dd/MM/yyyy HH:mm"));
  }
  const char* raw = g_mime_object_get_header(GMIME_OBJECT(message), "Date");
  // An unparsable date still shows, as the decoded raw header.
  return raw == nullptr ? QString()
                        : TakeGChar(g_mime_utils_header_decode_text(nullptr, raw)).simplified();
}

struct Headers {
  QString from, to, cc, date, subject;
};

Headers ReadHeaders(GMimeMessage* message) {
  return Headers{Addresses(message, g_mime_message_get_from(message), "From"),
                 Addresses(message, g_mime_message_get_to(message), "To"),
                 Addresses(message, g_mime_message_get_cc(message), "Cc"), DateText(message),
                 FromGChar(g_mime_message_get_subject(message)).simplified()};
}

QString HeaderBlock(const Headers& headers) {
  const std::pair<const char*, const QString*> rows[] = {{"De", &headers.from},
                                                         {"À", &headers.to},
                                                         {"Cc", &headers.cc},
                                                         {"Date", &headers.date},
                                                         {"Objet", &headers.subject}};
  QString block = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">");
  for (const auto& [label, value] : rows) {
    // Empty fields take no row, so a mail without Cc shows none.
    if (value->isEmpty()) {
      continue;
    }
    block += QStringLiteral("<tr><td valign=\"top\"><b>%1&nbsp;:</b></td><td>%2</td></tr>")
                 .arg(QString::fromUtf8(label), value->toHtmlEscaped());
  }
  block += QStringLiteral("</table>");
  return block;
}

QString AttachmentList(const MailView& view, const QList<int>& listed) {
  if (listed.isEmpty()) {
    return QString();
  }
  QString list = QStringLiteral("<p><b>Pièces jointes (%1)&nbsp;:</b></p><ul>").arg(listed.size());
  for (int at : listed) {
    const MailAttachment& attachment = view.attachments[at];
    // The link carries the attachment's number, not its list position. The viewer hands that
    // number back to ExtractMailAttachment.
    list += QStringLiteral("<li><a href=\"%1:%2\">%3</a> — %4</li>")
                .arg(kAttachmentScheme)
                .arg(attachment.index)
                .arg(attachment.name.toHtmlEscaped(), FormatFileSize(attachment.size));
  }
  list += QStringLiteral("</ul>");
  return list;
}

QString PieceHtml(const Piece& piece) {
  switch (piece.kind) {
  case Piece::Kind::Html:
    // Several HTML parts each lose their head, so only one body element remains on the page.
    return InnerBody(piece.content);
  case Piece::Kind::Text:
    return PlainTextAsHtml(piece.content);
  case Piece::Kind::Picture:
    // The id is the key under which WalkPart stored the picture in view->resources.
    return QStringLiteral("<p><img src=\"cid:%1\"/></p>").arg(piece.content.toHtmlEscaped());
  case Piece::Kind::Fragment:
    return piece.content;
  }
  return QString();
}

// The pieces one after the other; a lone HTML page is given back whole, with
// its head (styles) kept.
QString BodyOf(const QList<Piece>& pieces, bool* wholePage) {
  *wholePage = pieces.size() == 1 && pieces.first().kind == Piece::Kind::Html;
  if (*wholePage) {
    return pieces.first().content;
  }
  QString body;
  for (const Piece& piece : pieces) {
    body += PieceHtml(piece);
  }
  return body;
}

QString RenderForwarded(GMimeMessage* message, Walk& outer) {
  Walk walk;
  walk.view = outer.view;
  walk.parts = outer.parts;
  walk.attachmentCount = outer.attachmentCount;
  walk.forwardDepth = outer.forwardDepth + 1;
  walk.wanted = outer.wanted;
  walk.extracted = outer.extracted;
  WalkObject(g_mime_message_get_mime_part(message), 0, walk);
  // Found is ORed back, so a match inside a forwarded mail counts for the outer walk.
  outer.found = outer.found || walk.found;
  const Headers headers = ReadHeaders(message);
  // Only this forwarded mail's attachments get its subject; they are listed inside its blockquote,
  // not in the outer list.
  for (int at : walk.attachments) {
    outer.view->attachments[at].forwardedSubject = headers.subject;
  }
  bool wholePage = false;
  const QString body = BodyOf(walk.pieces, &wholePage);
  // A lone forwarded page still loses its head here, since it sits inside the outer page.
  return QStringLiteral("<hr/><p><i>Message transféré</i></p><blockquote>") + HeaderBlock(headers) +
         QStringLiteral("<hr/>") + (wholePage ? InnerBody(body) : body) +
         AttachmentList(*walk.view, walk.attachments) + QStringLiteral("</blockquote>");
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
    // Top goes right after the opening body tag, and bottom right before the last closing one.
    // With no such tags, they are simply prepended or appended.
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

// The last part in the file, where a cut mail loses its content.
GMimeObject* LastLeaf(GMimeObject* object, int depth = 0) {
  // Follows the last child down, at most kMaxDepth steps; past that the current object is returned
  // even if it is a multipart.
  while (object != nullptr && depth++ < MailLimits::kMaxDepth) {
    if (GMIME_IS_MULTIPART(object)) {
      GMimeMultipart* multipart = GMIME_MULTIPART(object);
      const int count = g_mime_multipart_get_count(multipart);
      if (count == 0) {
        // An empty multipart is returned itself, which LooksCut counts as cut.
        return object;
      }
      object = g_mime_multipart_get_part(multipart, count - 1);
    } else if (GMIME_IS_MESSAGE_PART(object)) {
      GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
      if (inner == nullptr) {
        return object;
      }
      object = g_mime_message_get_mime_part(inner);
    } else {
      return object;
    }
  }
  return object;
}

// A mail whose closing boundary is missing lost something when it stops in
// the middle of a line, or when its last part is base64 that stops short: a
// whole base64 text ends with a shorter line or with its padding.
bool LooksCut(const QByteArray& bytes, GMimeMessage* message) {
  // A file ending mid-line is cut whatever its last part holds.
  if (!bytes.endsWith('\n')) {
    return true;
  }
  GMimeObject* last = LastLeaf(g_mime_message_get_mime_part(message));
  if (last == nullptr || !GMIME_IS_PART(last)) {
    return true;
  }
  GMimePart* part = GMIME_PART(last);
  if (g_mime_part_get_content_encoding(part) != GMIME_CONTENT_ENCODING_BASE64) {
    // Only base64 is checked; a last part in any other encoding that ends with a newline counts as
    // whole.
    return false;
  }
  const QList<QByteArray> lines = EncodedBytes(part, MailLimits::kMaxFileBytes).split('\n');
  QList<QByteArray> text;
  for (const QByteArray& line : lines) {
    if (!line.trimmed().isEmpty()) {
      text.append(line.trimmed());
    }
  }
  if (text.isEmpty()) {
    return true;
  }
  qsizetype characters = 0;
  qsizetype longest = 0;
  for (const QByteArray& line : text) {
    characters += line.size();
    longest = qMax(longest, line.size());
  }
  // Base64 comes in groups of four characters, so a total not divisible by four means the text
  // stops inside a group.
  if (characters % 4 != 0) {
    return true;
  }
  // With lines of 76, 76 and 40 characters, the short last line shows the text ended on its own:
  // not cut. With 76, 76 and 76 and no '=', it may have stopped at a line end: cut. A single line
  // without padding counts as cut.
  return !text.last().endsWith('=') && (text.size() == 1 || text.last().size() == longest);
}

const char kDamagedNote[] =
    "<p style=\"color:#a00000\"><b>Ce message est incomplet ou endommagé : seule la partie "
    "lisible est affichée.</b></p>";

// Mailers and gateways sometimes put blank lines before the headers, which
// would make the whole mail a body without headers.
QByteArray WithoutLeadingBlankLines(const QByteArray& bytes) {
  qsizetype at = 0;
  while (at < bytes.size()) {
    qsizetype end = at;
    // A line holding only spaces, tabs and CR, ended by LF, is dropped. For "\r\n  \nFrom: …",
    // parsing starts at "From:". A blank last line without LF stays.
    while (end < bytes.size() && (bytes[end] == ' ' || bytes[end] == '\t' || bytes[end] == '\r')) {
      ++end;
    }
    if (end < bytes.size() && bytes[end] == '\n') {
      at = end + 1;
      continue;
    }
    break;
  }
  return at == 0 ? bytes : bytes.mid(at);
}

// Owns what GMime allocated for one parse and frees it when it goes out of scope. It keeps the
// cleaned bytes for LooksCut.
struct Parsed {
  GMimeParserOptions* options = nullptr;
  GMimeMessage* message = nullptr;
  ParseNotes notes;
  QByteArray bytes;
  // The message is released before the options it was parsed with.
  ~Parsed() {
    if (message != nullptr) {
      g_object_unref(message);
    }
    if (options != nullptr) {
      g_mime_parser_options_free(options);
    }
  }
};

void Parse(const QByteArray& raw, Parsed& parsed) {
  EnsureGMimeReady();
  parsed.bytes = WithoutLeadingBlankLines(raw);
  parsed.options = g_mime_parser_options_new();
  // The charsets GMime falls back on, in this order, for text that declares none. The list ends
  // with nullptr, as GMime requires.
  const char* fallbacks[] = {"UTF-8", "windows-1252", nullptr};
  g_mime_parser_options_set_fallback_charsets(parsed.options, fallbacks);
  g_mime_parser_options_set_warning_callback(parsed.options, OnParserWarning, &parsed.notes);
  GMimeStream* stream = g_mime_stream_mem_new_with_buffer(parsed.bytes.constData(),
                                                          static_cast<size_t>(parsed.bytes.size()));
  GMimeParser* parser = g_mime_parser_new_with_stream(stream);
  g_mime_parser_set_format(parser, GMIME_FORMAT_MESSAGE);
  // A null message means not even the headers could be read; the caller checks for it.
  parsed.message = g_mime_parser_construct_message(parser, parsed.options);
  g_object_unref(parser);
  g_object_unref(stream);
}

} // namespace

QString FormatFileSize(qint64 bytes) {
  const QLocale french(QLocale::French, QLocale::France);
  if (bytes < 1024) {
    // 0 and 1 give "octet", 2 and more "octets".
    return QStringLiteral("%1 octet%2").arg(bytes).arg(bytes > 1 ? "s" : "");
  }
  if (bytes < 1024 * 1024) {
    // The French locale uses a decimal comma: 1536 bytes give "1,5 Ko".
    return french.toString(bytes / 1024.0, 'f', 1) + QStringLiteral(" Ko");
  }
  return french.toString(bytes / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" Mo");
}

MailView RenderMail(const QByteArray& bytes) {
  MailView view;
  Parsed parsed;
  Parse(bytes, parsed);

  int parts = 0;
  int attachmentCount = 0;
  Walk walk;
  walk.view = &view;
  walk.parts = &parts;
  walk.attachmentCount = &attachmentCount;
  bool damaged = parsed.notes.damaged;
  if (parsed.message != nullptr) {
    const Headers headers = ReadHeaders(parsed.message);
    view.from = headers.from;
    view.to = headers.to;
    view.cc = headers.cc;
    view.date = headers.date;
    view.subject = headers.subject;
    WalkObject(g_mime_message_get_mime_part(parsed.message), 0, walk);
    // The missing-boundary warning alone is not enough; LooksCut must also find the content lost.
    if (parsed.notes.truncated && LooksCut(parsed.bytes, parsed.message)) {
      damaged = true;
    }
  } else {
    // Not even headers could be read: the bytes themselves are the best view.
    damaged = true;
    walk.pieces.append(
        {Piece::Kind::Text, DecodeMimeText(bytes.left(MailLimits::kMaxBodyBytes), QByteArray())});
  }
  view.damaged = view.damaged || damaged;
  // Only the top message's plain texts; forwarded ones are inside Fragments.
  for (const Piece& piece : walk.pieces) {
    if (piece.kind == Piece::Kind::Text)
      view.plainTexts << piece.content;
  }

  QString top = view.damaged ? QString::fromUtf8(kDamagedNote) : QString();
  top += HeaderBlock(Headers{view.from, view.to, view.cc, view.date, view.subject}) +
         QStringLiteral("<hr/>");
  bool wholePage = false;
  QString body = BodyOf(walk.pieces, &wholePage);
  // A lone HTML page keeps its own html and body tags; anything else gets a pair so that Compose
  // has a body to fill.
  if (!wholePage) {
    body = QStringLiteral("<html><body>") + body + QStringLiteral("</body></html>");
  }
  QString bottom;
  if (view.tooManyParts) {
    bottom += QStringLiteral("<p style=\"color:#a00000\"><b>Ce message compte plus de %1 parties "
                             ": la suite n'est pas affichée.</b></p>")
                  .arg(QLocale(QLocale::French, QLocale::France).toString(MailLimits::kMaxParts));
  }
  if (view.tooDeep) {
    bottom += QStringLiteral("<p style=\"color:#a00000\"><b>Des parties imbriquées trop "
                             "profondément ne sont pas affichées.</b></p>");
  }
  // Lists only the top message's attachments; forwarded ones appear in their own blockquote.
  if (!walk.attachments.isEmpty()) {
    bottom += QStringLiteral("<hr/>") + AttachmentList(view, walk.attachments);
  }
  view.html = Compose(top, body, bottom);
  return view;
}

Result ExtractMailAttachment(const QByteArray& mail, int index, QByteArray* content) {
  content->clear();
  Parsed parsed;
  Parse(mail, parsed);
  if (parsed.message == nullptr) {
    return Result::failure(QStringLiteral("Le message ne peut pas être lu."));
  }
  MailView view;
  int parts = 0;
  int attachmentCount = 0;
  Walk walk;
  walk.view = &view;
  walk.parts = &parts;
  walk.attachmentCount = &attachmentCount;
  // Same walk as RenderMail, so the number in a link selects the same part here.
  walk.wanted = index;
  walk.extracted = content;
  WalkObject(g_mime_message_get_mime_part(parsed.message), 0, walk);
  if (!walk.found) {
    content->clear();
    return Result::failure(
        index < attachmentCount
            ? QStringLiteral("La pièce jointe est trop volumineuse pour être ouverte.")
            : QStringLiteral("Cette pièce jointe n'existe pas dans le message."));
  }
  return Result::success();
}

QString SafeAttachmentFileName(const QString& name, const QString& fallback) {
  // Only the last part of whatever path the sender wrote.
  QString safe = name.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
  QString cleaned;
  for (const QChar c : safe) {
    // Control characters and characters Windows forbids in names each become '_'.
    if (c.unicode() < 32 || QStringLiteral("<>:\"|?*").contains(c)) {
      cleaned += QLatin1Char('_');
    } else {
      cleaned += c;
    }
  }
  cleaned = cleaned.trimmed();
  while (cleaned.startsWith(QLatin1Char('.'))) {
    cleaned.remove(0, 1); // no hidden file, no "." or ".."
  }
  // The length is measured in UTF-8 bytes. A longer name keeps its first 120 characters plus its
  // extension, when that is under 10 characters.
  if (cleaned.toUtf8().size() > 200) {
    const QString extension = cleaned.section(QLatin1Char('.'), -1);
    cleaned =
        cleaned.left(120) + (extension.size() < 10 ? QLatin1Char('.') + extension : QString());
  }
  // A name made only of dots or blanks ends empty, so the fallback is used.
  return cleaned.isEmpty() ? fallback : cleaned;
}

Result LoadMailFile(const QString& path, MailView& view) {
  const QFileInfo info(path);
  // Only a regular file: a pipe named .eml would never end.
  QByteArray bytes;
  bool cut = false;
  // The read stops at kMaxFileBytes and sets cut instead of loading an oversized file.
  if (!ReadRegularFile(path, MailLimits::kMaxFileBytes, &bytes, &cut)) {
    return Result::failure(QStringLiteral("Impossible d'ouvrir le message « %1 ».").arg(path));
  }
  if (cut) {
    return Result::failure(
        QStringLiteral("Le message « %1 » est trop volumineux pour être affiché (%2).")
            .arg(path, FormatFileSize(info.size())));
  }
  view = RenderMail(bytes);
  return Result::success();
}
