#pragma once

#include "core/common/result.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// A part of the mail that its HTML body shows by "cid:" reference.
struct MailResource {
  QByteArray data;
  QString mimeType; // "image/png"
};

struct MailAttachment {
  QString name;     // the file name the sender gave, or a stand-in
  QString mimeType; // "application/pdf"
  qint64 size = 0;  // decoded bytes
  int index = 0;    // its number in the mail, for ExtractMailAttachment
  // A forwarded mail's attachment names the subject of that mail.
  QString forwardedSubject;
};

// A mail made ready for the web view: one HTML page and the parts it refers to.
struct MailView {
  // Header values, decoded to text ("" when the mail has none).
  QString from;
  QString to;
  QString cc;
  QString date; // dd/MM/yyyy HH:mm in local time, or the header as written
  QString subject;

  QString html;                           // the whole page
  QHash<QString, MailResource> resources; // by Content-ID, without angle brackets
  QList<MailAttachment> attachments;      // in mail order, forwarded mails' included
  bool damaged = false;                   // part of the mail was lost or could not be read
  bool tooManyParts = false;              // parts beyond MailLimits::kMaxParts left out
  bool tooDeep = false;                   // parts nested beyond the caps left out
  // The mail's own plain-text parts, in order, for reading the mail without
  // a display (empty when it has only HTML).
  QStringList plainTexts;
};

// The links of the attachment list: "quorvane-attachment:<index>".
inline const QString kAttachmentScheme = QStringLiteral("quorvane-attachment");

// Limits that keep a hostile or broken mail from exhausting memory or
// freezing the view. Parts beyond them are listed but not decoded.
namespace MailLimits {
inline constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;
inline constexpr qint64 kMaxInlinePartBytes = 16LL * 1024 * 1024;
inline constexpr qint64 kMaxBodyBytes = 4LL * 1024 * 1024;
inline constexpr int kMaxDepth = 32;
inline constexpr int kMaxParts = 2000;
// Mails forwarded inside mails, shown one inside the other down to this.
inline constexpr int kMaxForwardDepth = 8;
} // namespace MailLimits

// Builds the view of a mail from its raw bytes. Never fails: what cannot be
// read is left out, and a damaged mail says so above its headers.
MailView RenderMail(const QByteArray& bytes);

// Reads an .eml file (refusing one larger than MailLimits::kMaxFileBytes)
// and renders it.
Result LoadMailFile(const QString& path, MailView& view);

// The decoded content of the attachment numbered index in RenderMail's list
// (forwarded mails come whole, as .eml). Fails when the mail has no such
// attachment or it passes MailLimits::kMaxFileBytes.
Result ExtractMailAttachment(const QByteArray& mail, int index, QByteArray* content);

// A name that is safe as a file name in any folder: no folder parts, no
// characters file systems refuse, never "." or ".."; the fallback when
// nothing is left.
QString SafeAttachmentFileName(const QString& name, const QString& fallback);

// "12 octets", "3,4 Ko", "1,2 Mo": sizes as the practice's users read them.
QString FormatFileSize(qint64 bytes);
