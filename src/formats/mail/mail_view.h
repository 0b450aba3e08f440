#pragma once

#include "core/common/result.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// A part of the mail that its HTML body shows by "cid:" reference.
struct MailResource {
  QByteArray data;
  QString mimeType; // "image/png"
};

struct MailAttachment {
  QString name;     // the file name the sender gave, or a stand-in
  QString mimeType; // "application/pdf"
  qint64 size = 0;  // decoded bytes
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
  QString plainBody;                      // the text/plain body, when the mail has one
  QStringList inlineTexts;                // further text/plain parts shown inline
  QHash<QString, MailResource> resources; // by Content-ID, without angle brackets
  QList<MailAttachment> attachments;      // in mail order
  bool damaged = false;                   // the parser met a truncated or malformed message
};

// Limits that keep a hostile or broken mail from exhausting memory or
// freezing the view. Parts beyond them are listed but not decoded.
namespace MailLimits {
inline constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;
inline constexpr qint64 kMaxInlinePartBytes = 16LL * 1024 * 1024;
inline constexpr qint64 kMaxBodyBytes = 4LL * 1024 * 1024;
inline constexpr int kMaxDepth = 32;
inline constexpr int kMaxParts = 2000;
} // namespace MailLimits

// Builds the view of a mail from its raw bytes. Never fails: what cannot be
// read is left out, and a damaged mail says so above its headers.
MailView RenderMail(const QByteArray& bytes);

// Reads an .eml file (refusing one larger than MailLimits::kMaxFileBytes)
// and renders it.
Result LoadMailFile(const QString& path, MailView& view);

// "12 octets", "3,4 Ko", "1,2 Mo": sizes as the practice's users read them.
QString FormatFileSize(qint64 bytes);
