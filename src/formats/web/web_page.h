#pragma once

#include "core/common/result.h"
#include "formats/web/resource_policy.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

// A page ready for the text view: its HTML, the address relative names are
// read against, and what it may load.
struct WebPage {
  QString html;
  QUrl baseUrl; // the page's folder; empty for a mail
  ResourcePolicy policy;
  bool damaged = false;              // a mail that could only be read in part
  QList<MailAttachment> attachments; // a mail's, linked from its page
};

inline constexpr qint64 kMaxPageBytes = 16LL * 1024 * 1024;

// An .eml file becomes its rendered mail; any other file (.html, .htm) is read
// as HTML in the charset it declares. Pictures the policy will not serve are
// replaced by their alternative text before the page is shown.
Result LoadWebPage(const QString& path, WebPage& page);

// The text of an HTML file: a byte-order mark, then a <meta> charset, decide;
// otherwise UTF-8 when valid, else Windows-1252.
QString DecodeHtmlBytes(const QByteArray& bytes);

// Every <img> whose source the policy refuses becomes its alt text (escaped),
// or nothing when it has none. Relative sources are read against base.
QString ReplaceRefusedImages(const QString& html, const ResourcePolicy& policy, const QUrl& base);
