#pragma once

#include "formats/mail/mail_view.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>

// What a shown page may load. Pages and mails are untrusted: a page may name
// any path or address as an image or style sheet, and the text view would
// read it. This decides, without any widget, which names are served.
//
// Served: files inside the page's own folder or below it (after resolving
// symbolic links and "..": the real file must lie there), regular files only,
// at most kMaxFileBytes; the mail's own parts named by "cid:"; "data:" URLs
// carried in the page itself. Everything else, and every network scheme,
// gets nothing.
class ResourcePolicy {
public:
  static constexpr qint64 kMaxFileBytes = 32LL * 1024 * 1024;

  enum class Source { Refused, LocalFile, MailPart, InlineData };
  struct Decision {
    Source source = Source::Refused;
    QString filePath;  // LocalFile: the canonical path that will be read
    QString contentId; // MailPart: the key in the mail's resources
  };

  // Nothing allowed at all.
  ResourcePolicy() = default;

  // A web page: files of its folder (and below) only.
  static ResourcePolicy forPage(const QString& pagePath);

  // A mail: its own parts only; it may not reach files beside it.
  static ResourcePolicy forMail(QHash<QString, MailResource> parts);

  // The folder files are served from ("" for a mail); canonical.
  const QString& rootFolder() const { return m_root; }

  Decision decide(const QUrl& url) const;

  // The bytes behind an allowed name, or an empty array for anything refused,
  // missing, not a regular file or too big.
  QByteArray load(const QUrl& url) const;

private:
  QString m_root;
  QHash<QString, MailResource> m_parts;
};
