/*
 * Gets one attachment's bytes from a mail file through ExtractMailAttachment and writes them to
 * disk. It can write into a folder under a derived, unused name, or to a path the user chose.
 * Every path reads the mail file capped at MailLimits::kMaxFileBytes, and a failure at any step is
 * returned with its own message.
 */
#include "formats/mail/mail_attachment_file.h"

#include "core/files/regular_file.h"
#include "core/files/safe_write.h"
#include "formats/mail/mail_view.h"

#include <QDir>
#include <QFileInfo>

namespace {

Result Extract(const QString& mailPath, int index, QByteArray* content) {
  QByteArray mail;
  if (Result read = ReadRegularFile(mailPath, MailLimits::kMaxFileBytes, &mail); !read)
    return read;
  return ExtractMailAttachment(mail, index, content);
}

Result WriteWhole(const QString& path, const QByteArray& content, bool replace) {
  // A refusal here is also how WriteMailAttachment fails once all 999 numbered names are taken.
  if (!replace && QFileInfo::exists(path))
    return Result::failure(QStringLiteral("« %1 » existe déjà.").arg(path));
  // A private copy never replaces a file that appeared meanwhile; a copy
  // saved where the user chose replaces hers only once it is whole on disk.
  const Result written =
      replace ? WriteFileSafely(path, content) : WriteNewFileSafely(path, content);
  if (!written)
    return Result::failure(QStringLiteral("La pièce jointe n'a pas pu être écrite dans « %1 » : %2")
                               .arg(path, written.error()));
  return Result::success();
}

} // namespace

Result WriteMailAttachment(const QString& mailPath, int index, const QString& folder,
                           QString* written) {
  QByteArray content;
  QByteArray mail;
  if (Result read = ReadRegularFile(mailPath, MailLimits::kMaxFileBytes, &mail); !read)
    return read;
  if (Result extracted = ExtractMailAttachment(mail, index, &content); !extracted)
    return extracted;
  // The mail is rendered only to learn the name the sender gave to this index. If no listed
  // attachment carries the index, "piece-jointe" stays.
  const MailView view = RenderMail(mail);
  QString name = QStringLiteral("piece-jointe");
  for (const MailAttachment& attachment : view.attachments)
    if (attachment.index == index)
      name = SafeAttachmentFileName(attachment.name, name);
  const QFileInfo info(name);
  // For "scan.tar.gz", completeBaseName is "scan.tar" and suffix is "gz", so a taken name becomes
  // "scan.tar (2).gz". A name without a dot gets no suffix: "notes (2)".
  const QString base = info.completeBaseName().isEmpty() ? name : info.completeBaseName();
  const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
  QString path = QDir(folder).filePath(name);
  // Tries "(2)" up to "(999)"; the first name not on disk wins.
  for (int n = 2; QFileInfo::exists(path) && n < 1000; ++n)
    path = QDir(folder).filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix));
  if (Result saved = WriteWhole(path, content, false); !saved)
    return saved;
  *written = path;
  return Result::success();
}

Result SaveMailAttachmentAs(const QString& mailPath, int index, const QString& target) {
  QByteArray content;
  if (Result extracted = Extract(mailPath, index, &content); !extracted)
    return extracted;
  return WriteWhole(target, content, true);
}

bool IsFileableAttachment(const QString& name) {
  static const QStringList suffixes{
      QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
      QStringLiteral("bmp"), QStringLiteral("tif"), QStringLiteral("tiff")};
  // Case is ignored ("SCAN.PDF" qualifies). A name without a dot has an empty suffix and never
  // qualifies.
  return suffixes.contains(QFileInfo(name).suffix().toLower());
}
