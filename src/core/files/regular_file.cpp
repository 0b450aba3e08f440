/*
 * Opens a path only when it is a regular file, and turns each way that can fail into the reason
 * text of an error box. OpenRegular opens without blocking and checks the kind through the open
 * handle. CheckRegularFile stops there, while ReadRegularFile wraps the same handle in a QFile and
 * reads at most maxBytes from it.
 */
#include "core/files/regular_file.h"

#include "core/system/system_files.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

using SystemFiles::OpenFile;

QString CannotOpenMessage(const QString& path, const QString& reason) {
  return QStringLiteral("Impossible d'ouvrir le fichier \"%1\". %2").arg(path, reason);
}

namespace {

const QString kNotRegular = QStringLiteral(
    "Ce n'est pas un fichier ordinaire (tube, périphérique ou lien spécial) : il n'est pas lu.");

QString ReasonForMissing(const QString& path) {
  const QFileInfo info(path);
  // isSymLink looks at the link itself while exists follows it, so a link pointing to nothing is
  // caught here.
  if (info.isSymLink() && !info.exists())
    return QStringLiteral("Le lien ne mène à aucun fichier.");
  if (!info.exists())
    return QStringLiteral("Le fichier spécifié est introuvable.");
  if (info.isDir())
    return QStringLiteral("C'est un dossier, pas un fichier.");
  return kNotRegular;
}

QString ReasonForErrno(int error) {
  switch (error) {
  case EACCES:
  case EPERM:
    return QStringLiteral("Accès refusé.");
  case ENOENT:
    return QStringLiteral("Le fichier spécifié est introuvable.");
  case EISDIR:
    return QStringLiteral("C'est un dossier, pas un fichier.");
  default:
    // Any other error gets the system's own text in the local encoding.
    return QString::fromLocal8Bit(strerror(error));
  }
}

// Opened without waiting (a pipe with no writer would hold the opening for
// good), then checked through the open file itself, so that the file cannot be
// swapped between the check and the read.
OpenFile OpenRegular(const QString& path, QString* reason) {
  OpenFile file = OpenFile::open(path, OpenFile::Mode::ReadWithoutWaiting);
  if (!file.isOpen()) {
    *reason = file.error() == ENOENT ? ReasonForMissing(path) : ReasonForErrno(file.error());
    return file;
  }
  const SystemFiles::Kind kind = file.status().kind;
  if (kind != SystemFiles::Kind::File) {
    *reason = kind == SystemFiles::Kind::Folder
                  ? QStringLiteral("C'est un dossier, pas un fichier.")
                  : kNotRegular;
    // An empty OpenFile is returned so that callers see isOpen() false, and the reason is already
    // set.
    return OpenFile();
  }
  return file;
}

} // namespace

Result CheckRegularFile(const QString& path) {
  if (path.isEmpty())
    return Result::failure(CannotOpenMessage(path, QStringLiteral("Aucun document.")));
  QString reason;
  if (!OpenRegular(path, &reason).isOpen())
    return Result::failure(CannotOpenMessage(path, reason));
  return Result::success();
}

Result ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray* bytes, bool* cut) {
  bytes->clear();
  if (cut)
    *cut = false;
  if (path.isEmpty())
    return Result::failure(CannotOpenMessage(path, QStringLiteral("Aucun document.")));
  QString reason;
  OpenFile opened = OpenRegular(path, &reason);
  if (!opened.isOpen())
    return Result::failure(CannotOpenMessage(path, reason));
  QFile file;
  // DontCloseHandle leaves the handle to opened, which was declared first and so outlives file.
  if (!file.open(opened.handle(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
    return Result::failure(CannotOpenMessage(path, file.errorString()));
  // One byte more than allowed tells whether the file goes on.
  *bytes = file.read(maxBytes + 1);
  // A read error discards any partial bytes.
  if (file.error() != QFileDevice::NoError) {
    bytes->clear();
    return Result::failure(CannotOpenMessage(path, file.errorString()));
  }
  // For example, with maxBytes 10, an 11-byte file reads 11 bytes, keeps 10 and sets cut. A file
  // of exactly 10 bytes is not cut.
  if (bytes->size() > maxBytes) {
    bytes->truncate(maxBytes);
    if (cut)
      *cut = true;
  }
  return Result::success();
}
