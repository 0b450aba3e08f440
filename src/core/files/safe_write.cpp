#include "core/files/safe_write.h"

#include "core/files/file_operations.h"
#include "core/system/system_files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// The errno of the call that just failed, or EIO when the library left none.
int lastError() {
  return errno != 0 ? errno : EIO;
}

} // namespace

QString FileErrorText(int error) {
  switch (error) {
  case ENOSPC:
  case EDQUOT:
  case EFBIG:
    return QStringLiteral("le disque est plein");
  case EACCES:
  case EPERM:
    return QStringLiteral("l'accès est refusé");
  case EROFS:
    return QStringLiteral("le disque est en lecture seule");
  case ENOENT:
    return QStringLiteral("le dossier n'existe pas");
  case EEXIST:
    return QStringLiteral("un fichier de ce nom existe déjà");
  case ENOTDIR:
    return QStringLiteral("un élément du chemin n'est pas un dossier");
  case EISDIR:
    return QStringLiteral("c'est un dossier");
  case ELOOP:
    return QStringLiteral("trop de liens symboliques dans le chemin");
  case ENAMETOOLONG:
    return QStringLiteral("le nom est trop long pour le système de fichiers");
  case EIO:
    return QStringLiteral("erreur d'entrée-sortie sur le disque");
  default:
    return QString::fromLocal8Bit(std::strerror(error));
  }
}

Result WriteFileSafely(const QString& path, const QByteArray& bytes, LinkPolicy links) {
  const QFileInfo info(path);
  if (info.isSymLink() && links == LinkPolicy::Refuse)
    return Result::failure(
        QStringLiteral("c'est un lien symbolique, il n'est jamais modifié à travers le lien"));
  if (info.exists()) {
    const auto writeBits =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (!info.isFile())
      return Result::failure(QStringLiteral("ce n'est pas un fichier"));
    if (!info.isWritable() || !(info.permissions() & writeBits))
      return Result::failure(QStringLiteral("le fichier est en lecture seule"));
  }
  QSaveFile file(path);
  file.setDirectWriteFallback(false);
  errno = 0;
  if (!file.open(QIODevice::WriteOnly))
    return Result::failure(FileErrorText(lastError()));
  // QSaveFile::commit() flushes its buffer without reporting a failed flush:
  // the write, the flush and the sync are each checked before it runs.
  errno = 0;
  const int error = file.write(bytes) != bytes.size() || !file.flush()
                        ? lastError()
                        : SystemFiles::SyncHandle(file.handle());
  if (error != 0) {
    file.cancelWriting();
    return Result::failure(FileErrorText(error));
  }
  errno = 0;
  if (!file.commit())
    return Result::failure(FileErrorText(lastError()));
  return Result::success();
}

Result WriteNewFileSafely(const QString& path, const QByteArray& bytes) {
  // The filing's own writer: a hidden temporary beside the file, synced, then
  // moved in without ever replacing what appeared meanwhile.
  return WriteNewDocument(path, bytes);
}
