/*
 * Decides, for each URL a page or mail names, where its bytes may come from, and loads them.
 * forPage gives a canonical root folder, forMail a table of mail parts, and the default policy has
 * neither, so it refuses everything. decide classifies a URL as a mail part, inline data, a local
 * file under the root, or refused. load calls decide and then fetches from that source, applying
 * kMaxFileBytes to both files and data URLs.
 */
#include "formats/web/resource_policy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// "data:[type][;base64],payload", decoded within the size limit.
QByteArray DecodeDataUrl(const QUrl& url, qint64 limit) {
  const QByteArray whole = url.toEncoded(QUrl::FullyEncoded);
  const qsizetype comma = whole.indexOf(',');
  // Refuses before decoding any URL whose encoded form exceeds twice the limit, so a huge data URL
  // is never decoded.
  if (comma < 0 || whole.size() > 2 * limit) {
    return {};
  }
  // Index 5 skips "data:". For example, "data:image/png;base64,AAAA" gives the header
  // "image/png;base64".
  const QByteArray header = whole.mid(5, comma - 5).toLower();
  const QByteArray payload = QByteArray::fromPercentEncoding(whole.mid(comma + 1));
  QByteArray data = header.endsWith(";base64") ? QByteArray::fromBase64(payload) : payload;
  if (data.size() > limit) {
    return {};
  }
  return data;
}

} // namespace

ResourcePolicy ResourcePolicy::forPage(const QString& pagePath) {
  ResourcePolicy policy;
  const QString folder = QFileInfo(pagePath).absolutePath();
  // canonicalFilePath is empty when the folder does not exist, and an empty root then refuses
  // every file.
  policy.m_root = QFileInfo(folder).canonicalFilePath();
  return policy;
}

ResourcePolicy ResourcePolicy::forMail(QHash<QString, MailResource> parts) {
  ResourcePolicy policy;
  policy.m_parts = std::move(parts);
  return policy;
}

ResourcePolicy::Decision ResourcePolicy::decide(const QUrl& url) const {
  Decision decision;
  const QString scheme = url.scheme().toLower();

  if (scheme == QLatin1String("cid")) {
    // A Content-ID is matched by exact key first, then by a linear case-insensitive scan that
    // returns the stored key so load can find it.
    const QString id = url.path(QUrl::FullyDecoded).trimmed();
    if (m_parts.contains(id)) {
      decision.source = Source::MailPart;
      decision.contentId = id;
      return decision;
    }
    // Content-IDs are compared without regard to case by most mail clients.
    for (auto it = m_parts.cbegin(); it != m_parts.cend(); ++it) {
      if (it.key().compare(id, Qt::CaseInsensitive) == 0) {
        decision.source = Source::MailPart;
        decision.contentId = it.key();
        return decision;
      }
    }
    return decision;
  }
  if (scheme == QLatin1String("data")) {
    decision.source = Source::InlineData;
    return decision;
  }
  // A mail has no root, so a relative or file URL in a mail is refused here.
  if (m_root.isEmpty() || (!scheme.isEmpty() && scheme != QLatin1String("file"))) {
    return decision; // http, https, ftp, qrc, smb... and any file a mail names
  }
  if (!url.host().isEmpty() && url.host() != QLatin1String("localhost")) {
    return decision; // file://server/share is a network path
  }

  const QString path = url.path(QUrl::FullyDecoded);
  // A path containing NUL is refused before it reaches the file system.
  if (path.isEmpty() || path.contains(QChar(0))) {
    return decision;
  }
  const QString absolute = QDir::isAbsolutePath(path) ? path : QDir(m_root).filePath(path);
  const QFileInfo info(absolute);
  const QString canonical = info.canonicalFilePath(); // "" when missing
  // The trailing '/' rejects the root folder itself and siblings sharing its prefix. For example,
  // with root "/pages", "/pages2/a.png" is refused.
  if (canonical.isEmpty() || !canonical.startsWith(m_root + QLatin1Char('/'))) {
    return decision;
  }
  const QFileInfo real(canonical);
  if (!real.isFile() || real.size() > kMaxFileBytes) {
    return decision; // folders, devices, pipes, sockets, huge files
  }
  decision.source = Source::LocalFile;
  decision.filePath = canonical;
  return decision;
}

QByteArray ResourcePolicy::load(const QUrl& url) const {
  const Decision decision = decide(url);
  switch (decision.source) {
  case Source::Refused:
    return {};
  case Source::MailPart:
    return m_parts.value(decision.contentId).data;
  case Source::InlineData:
    return DecodeDataUrl(url, kMaxFileBytes);
  case Source::LocalFile: {
    QFile file(decision.filePath);
    if (!file.open(QIODevice::ReadOnly)) {
      return {};
    }
    // Read one byte past the limit: a file that grew since the check is refused.
    QByteArray data = file.read(kMaxFileBytes + 1);
    if (data.size() > kMaxFileBytes) {
      return {};
    }
    return data;
  }
  }
  return {};
}
