/*
 * Loads HTML pages and .eml mails for display and rewrites their images so that only what a
 * ResourcePolicy allows stays. LoadWebPage builds the policy and base URL for the file, decodes
 * the bytes through DecodeHtmlBytes, and passes the text to ReplaceRefusedImages. That function
 * finds each img tag, reads its attributes with ReadAttributes and UnescapeAttribute, and asks
 * policy.decide about the resolved src. It keeps allowed tags untouched and replaces refused ones
 * with their alt text in brackets.
 */
#include "formats/web/web_page.h"

#include "formats/mail/mail_view.h"
#include "formats/mail/mime_text.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// Attributes of one tag, from just after its name up to its closing '>'.
// Returns the index after '>' (or the end of the text for an unclosed tag).
qsizetype ReadAttributes(const QString& html, qsizetype at, QHash<QString, QString>* attributes) {
  const qsizetype n = html.size();
  while (at < n) {
    // Slashes are skipped like spaces, so self-closing "/>" and stray slashes between attributes
    // end no attribute.
    while (at < n && (html[at].isSpace() || html[at] == QLatin1Char('/'))) {
      ++at;
    }
    if (at >= n) {
      break;
    }
    if (html[at] == QLatin1Char('>')) {
      return at + 1;
    }
    const qsizetype nameStart = at;
    while (at < n && !html[at].isSpace() && html[at] != QLatin1Char('=') &&
           html[at] != QLatin1Char('>') && html[at] != QLatin1Char('/')) {
      ++at;
    }
    // Names are lower-cased, so "SRC" and "src" are the same key.
    const QString name = html.mid(nameStart, at - nameStart).toLower();
    while (at < n && html[at].isSpace()) {
      ++at;
    }
    QString value;
    if (at < n && html[at] == QLatin1Char('=')) {
      ++at;
      while (at < n && html[at].isSpace()) {
        ++at;
      }
      if (at < n && (html[at] == QLatin1Char('"') || html[at] == QLatin1Char('\''))) {
        const QChar quote = html[at++];
        const qsizetype end = html.indexOf(quote, at);
        const qsizetype stop = end < 0 ? n : end;
        value = html.mid(at, stop - at);
        // An unclosed quote takes the rest of the text as the value and ends the tag there.
        at = end < 0 ? n : end + 1;
      } else {
        const qsizetype valueStart = at;
        while (at < n && !html[at].isSpace() && html[at] != QLatin1Char('>')) {
          ++at;
        }
        value = html.mid(valueStart, at - valueStart);
      }
    }
    // The first occurrence of a duplicate attribute wins, so a second src cannot replace the
    // first.
    if (!name.isEmpty() && !attributes->contains(name)) {
      attributes->insert(name, value);
    }
  }
  return n;
}

// HTML character references in attribute values, the few that matter in
// addresses (&amp; in query strings) and alt texts.
QString UnescapeAttribute(QString value) {
  value.replace(QLatin1String("&quot;"), QLatin1String("\""));
  value.replace(QLatin1String("&#39;"), QLatin1String("'"));
  value.replace(QLatin1String("&lt;"), QLatin1String("<"));
  value.replace(QLatin1String("&gt;"), QLatin1String(">"));
  // &amp; is replaced last so that "&amp;lt;" becomes "&lt;" and not "<".
  value.replace(QLatin1String("&amp;"), QLatin1String("&"));
  return value;
}

QByteArray DeclaredCharset(const QByteArray& bytes) {
  static const QRegularExpression meta(
      QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_.:\\-]+)"),
      QRegularExpression::CaseInsensitiveOption);
  // The declaration belongs near the top; the head is enough to search.
  const QString head = QString::fromLatin1(bytes.left(8192));
  const QRegularExpressionMatch match = meta.match(head);
  return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

} // namespace

QString DecodeHtmlBytes(const QByteArray& bytes) {
  // A byte-order mark decides the encoding before any declared charset is consulted.
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    return QString::fromUtf8(bytes.mid(3));
  }
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    QStringDecoder decoder(QStringDecoder::Utf16);
    return decoder.decode(bytes);
  }
  return DecodeMimeText(bytes, DeclaredCharset(bytes));
}

QString ReplaceRefusedImages(const QString& html, const ResourcePolicy& policy, const QUrl& base) {
  // The lookahead keeps names such as "<image" or "<imgx" from matching.
  static const QRegularExpression imgTag(QStringLiteral("<img(?=[\\s/>])"),
                                         QRegularExpression::CaseInsensitiveOption);
  QString out;
  out.reserve(html.size());
  qsizetype copied = 0;
  qsizetype scanned = 0; // each character is read as part of at most one tag
  QRegularExpressionMatchIterator it = imgTag.globalMatch(html);
  while (it.hasNext()) {
    const QRegularExpressionMatch match = it.next();
    // A match that starts before scanned lies inside the previous tag's attributes and is skipped.
    if (match.capturedStart() < scanned) {
      continue; // "<img" inside the attributes of the tag before
    }
    QHash<QString, QString> attributes;
    const qsizetype end = ReadAttributes(html, match.capturedEnd(), &attributes);
    scanned = end;
    const QString source = UnescapeAttribute(attributes.value(QStringLiteral("src")).trimmed());
    const QUrl url = base.isEmpty() ? QUrl(source) : base.resolved(QUrl(source));
    // Allowed images are left in place: copied does not move, so the tag is copied later along
    // with the text that follows it.
    if (!source.isEmpty() && policy.decide(url).source != ResourcePolicy::Source::Refused) {
      continue;
    }
    // A refused tag, or one with no src, is dropped: text up to it is copied and the tag itself is
    // skipped by moving copied to its end.
    out += QStringView(html).mid(copied, match.capturedStart() - copied);
    const QString alt = UnescapeAttribute(attributes.value(QStringLiteral("alt"))).simplified();
    if (!alt.isEmpty()) {
      // The alt text is HTML-escaped, so markup inside it shows as text. For example, alt="a<b"
      // becomes "[a&lt;b]".
      out += QStringLiteral("[") + alt.toHtmlEscaped() + QStringLiteral("]");
    }
    copied = end;
  }
  out += QStringView(html).mid(copied);
  return out;
}

Result LoadWebPage(const QString& path, WebPage& page) {
  const QFileInfo info(path);
  if (info.suffix().compare(QLatin1String("eml"), Qt::CaseInsensitive) == 0) {
    MailView mail;
    const Result loaded = LoadMailFile(path, mail);
    if (!loaded) {
      return loaded;
    }
    // A mail has no base URL, so relative sources stay relative and the mail policy refuses them.
    page.baseUrl = QUrl();
    page.policy = ResourcePolicy::forMail(mail.resources);
    page.damaged = mail.damaged;
    page.attachments = mail.attachments;
    page.html = ReplaceRefusedImages(mail.html, page.policy, page.baseUrl);
    return Result::success();
  }

  QFile file(path);
  if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
    return Result::failure(QStringLiteral("Impossible d'ouvrir la page « %1 ».").arg(path));
  }
  // The size is checked before reading, so a page over the limit is refused rather than cut.
  if (info.size() > kMaxPageBytes) {
    return Result::failure(
        QStringLiteral("La page « %1 » est trop volumineuse pour être affichée (%2).")
            .arg(path, FormatFileSize(info.size())));
  }
  const QByteArray bytes = file.read(kMaxPageBytes);
  page.policy = ResourcePolicy::forPage(info.absoluteFilePath());
  // The trailing '/' makes relative sources resolve inside the folder. For example, with root
  // "/p", "img/a.png" resolves to "/p/img/a.png"; without the slash the last segment would be
  // replaced.
  page.baseUrl = QUrl::fromLocalFile(page.policy.rootFolder() + QLatin1Char('/'));
  page.damaged = false;
  page.html = ReplaceRefusedImages(DecodeHtmlBytes(bytes), page.policy, page.baseUrl);
  return Result::success();
}
