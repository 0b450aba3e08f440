#include "core/files/regular_file.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

QString CannotOpenMessage(const QString& path, const QString& reason) {
  return QStringLiteral("Impossible d'ouvrir le fichier \"%1\". %2").arg(path, reason);
}

namespace {

const QString kNotRegular = QStringLiteral(
    "Ce n'est pas un fichier ordinaire (tube, périphérique ou lien spécial) : il n'est pas lu.");

QString ReasonForMissing(const QString& path) {
  const QFileInfo info(path);
  if (info.isSymLink() && !info.exists())
    return QStringLiteral("Le lien ne mène à aucun fichier.");
  if (!info.exists())
    return QStringLiteral("Le fichier spécifié est introuvable.");
  if (info.isDir())
    return QStringLiteral("C'est un dossier, pas un fichier.");
  return kNotRegular;
}

#ifdef Q_OS_UNIX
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
    return QString::fromLocal8Bit(strerror(error));
  }
}

// Opened without waiting (a pipe with no writer would hold open() for good),
// then checked through the descriptor itself, so that the file cannot be
// swapped between the check and the read.
int OpenRegular(const QString& path, QString* reason) {
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    *reason = error == ENOENT ? ReasonForMissing(path) : ReasonForErrno(error);
    return -1;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    *reason =
        S_ISDIR(status.st_mode) ? QStringLiteral("C'est un dossier, pas un fichier.") : kNotRegular;
    ::close(fd);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0)
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}
#endif

} // namespace

Result CheckRegularFile(const QString& path) {
  if (path.isEmpty())
    return Result::failure(CannotOpenMessage(path, QStringLiteral("Aucun document.")));
#ifdef Q_OS_UNIX
  QString reason;
  const int fd = OpenRegular(path, &reason);
  if (fd < 0)
    return Result::failure(CannotOpenMessage(path, reason));
  ::close(fd);
  return Result::success();
#else
  const QFileInfo info(path);
  if (!info.isFile())
    return Result::failure(CannotOpenMessage(path, ReasonForMissing(path)));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return Result::failure(CannotOpenMessage(path, QStringLiteral("Accès refusé.")));
  return Result::success();
#endif
}

Result ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray* bytes, bool* cut) {
  bytes->clear();
  if (cut)
    *cut = false;
  if (path.isEmpty())
    return Result::failure(CannotOpenMessage(path, QStringLiteral("Aucun document.")));
  QFile file;
#ifdef Q_OS_UNIX
  QString reason;
  const int fd = OpenRegular(path, &reason);
  if (fd < 0)
    return Result::failure(CannotOpenMessage(path, reason));
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return Result::failure(CannotOpenMessage(path, file.errorString()));
  }
#else
  if (!QFileInfo(path).isFile())
    return Result::failure(CannotOpenMessage(path, ReasonForMissing(path)));
  file.setFileName(path);
  if (!file.open(QIODevice::ReadOnly))
    return Result::failure(CannotOpenMessage(path, QStringLiteral("Accès refusé.")));
#endif
  // One byte more than allowed tells whether the file goes on.
  *bytes = file.read(maxBytes + 1);
  if (file.error() != QFileDevice::NoError) {
    bytes->clear();
    return Result::failure(CannotOpenMessage(path, file.errorString()));
  }
  if (bytes->size() > maxBytes) {
    bytes->truncate(maxBytes);
    if (cut)
      *cut = true;
  }
  return Result::success();
}
