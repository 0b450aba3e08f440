/*
 * Moves and writes documents on POSIX so that an existing target is never silently replaced and a
 * crash leaves no half-written file under the real name. Every writer makes a hidden temporary in
 * the target's own folder (openBeside), writes it in full (writeAll), fsyncs and closes it,
 * renames it into place, then syncs the folder. New documents use renameNoReplace;
 * ReplaceFileContent uses a plain rename that replaces. MoveDocument tries a rename first and
 * falls back to copyAcross only when the source lies on another file system. Fd closes its
 * descriptor on every return path; the time setters other than SetModificationTime round to
 * two-second steps.
 */
#include "core/filing/file_operations.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int error) {
  return QString::fromLocal8Bit(strerror(error));
}

// Messages read "what « path » : reason", the reason being strerror's text in the local encoding.
Result failure(const QString& what, const QString& path, int error) {
  return Result::failure(QStringLiteral("%1 « %2 » : %3").arg(what, path, systemError(error)));
}

Result targetExists(const QString& target) {
  return Result::failure(
      QStringLiteral("Le fichier « %1 » existe déjà : il n'est pas remplacé.").arg(target));
}

// A rename that fails with EEXIST rather than replace the target. Returns 0
// or an errno value. File systems that refuse RENAME_NOREPLACE (some network
// and FUSE ones) get link() + unlink(), which is just as safe; where links
// are impossible too (FAT), the target is checked just before a plain rename.
int renameNoReplace(const QByteArray& from, const QByteArray& to) {
  if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
    return 0;
  // Any error but "not supported" is returned as is, EEXIST and EXDEV included, so callers can
  // tell an existing target and another file system apart.
  const int error = errno;
  if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
    return error;
  // link() fails with EEXIST when the target exists, so nothing is replaced; once it succeeds both
  // names point to the same file and the source name is dropped.
  if (link(from.constData(), to.constData()) == 0) {
    unlink(from.constData());
    return 0;
  }
  const int linkError = errno;
  if (linkError != EPERM && linkError != EOPNOTSUPP && linkError != ENOSYS)
    return linkError;
  struct stat st;
  // lstat, so even a dangling symbolic link at the target counts as existing.
  if (lstat(to.constData(), &st) == 0)
    return EEXIST;
  return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

// Owns one descriptor; close() sets it to -1 so the destructor never closes it twice, and returns
// close's result because a failed close can be the first report of a failed write.
class Fd {
public:
  explicit Fd(int fd = -1) : m_fd(fd) {}
  ~Fd() { close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return m_fd; }
  int close() {
    int rc = 0;
    if (m_fd >= 0)
      rc = ::close(m_fd);
    m_fd = -1;
    return rc;
  }

private:
  int m_fd;
};

// A file of its own beside `target`, to be renamed into place; `temp` receives
// its name. -1 with errno set when none can be made.
int openBeside(const QString& target, QByteArray& temp) {
  const QFileInfo targetInfo(target);
  // The temporary is the target's name behind a dot, in the same folder so the rename stays on one
  // file system; mkostemp replaces the six X's in `temp` itself and creates the file exclusively
  // with mode 0600.
  temp = QFile::encodeName(targetInfo.absolutePath() + QStringLiteral("/.") +
                           targetInfo.fileName() + QStringLiteral(".quorvane-XXXXXX"));
  return mkostemp(temp.data(), O_CLOEXEC);
}

// Writes every byte, going on after interruptions. 0 or an errno value.
int writeAll(int fd, const char* data, size_t size) {
  // A short write resumes at `done`; an interrupted one is simply retried.
  for (size_t done = 0; done < size;) {
    const ssize_t put = write(fd, data + done, size - done);
    if (put < 0) {
      if (errno == EINTR)
        continue;
      return errno;
    }
    done += size_t(put);
  }
  return 0;
}

// Makes a new name in `folder` durable before anything relies on it.
void syncFolder(const QString& folder) {
  // Done as far as it can be: a folder that cannot be opened or synced is not reported.
  Fd dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0)
    fsync(dir.get());
}

// Copies `source` next to `target` under a temporary name and renames it into
// place. The temporary file is removed on every failure.
Result copyAcross(const QString& source, const QString& target,
                  const std::function<void()>& beforeSourceRemoved) {
  const QByteArray src = QFile::encodeName(source);
  const QByteArray dst = QFile::encodeName(target);
  Fd in(::open(src.constData(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0)
    return failure(QStringLiteral("Impossible de lire le document"), source, errno);
  struct stat st;
  // fstat on the descriptor already opened, so the file checked is the one read; a folder or
  // device is refused because a byte copy cannot stand for it.
  if (fstat(in.get(), &st) != 0)
    return failure(QStringLiteral("Impossible de lire le document"), source, errno);
  if (!S_ISREG(st.st_mode))
    return Result::failure(
        QStringLiteral("« %1 » n'est pas un fichier : il ne peut être déplacé sur un autre disque.")
            .arg(source));

  const QFileInfo targetInfo(target);
  QByteArray temp;
  Fd out(openBeside(target, temp));
  if (out.get() < 0)
    return failure(QStringLiteral("Impossible d'écrire dans le dossier"), targetInfo.absolutePath(),
                   errno);

  // Every failure after the temporary exists closes and removes it, so no hidden file is left
  // behind.
  auto abandon = [&](const QString& what, int error) {
    out.close();
    unlink(temp.constData());
    return failure(what, target, error);
  };

  static constexpr size_t kChunk = 1 << 20;
  std::unique_ptr<char[]> buffer(new char[kChunk]);
  off_t copied = 0;
  for (;;) {
    const ssize_t got = read(in.get(), buffer.get(), kChunk);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return abandon(QStringLiteral("Lecture interrompue du document pour"), errno);
    }
    if (got == 0)
      break;
    if (const int error = writeAll(out.get(), buffer.get(), size_t(got)); error != 0)
      return abandon(QStringLiteral("Copie interrompue vers"), error);
    copied += got;
  }

  // The moved document keeps its permissions and times, as a rename would.
  fchmod(out.get(), st.st_mode & 07777);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  futimens(out.get(), times);
  if (fsync(out.get()) != 0)
    return abandon(QStringLiteral("Copie non enregistrée sur le disque pour"), errno);
  struct stat written;
  if (fstat(out.get(), &written) != 0)
    return abandon(QStringLiteral("Copie illisible pour"), errno);
  // The two sizes catch a short write and a source that grew or shrank while it was copied; either
  // gives EIO.
  if (written.st_size != st.st_size || copied != st.st_size)
    return abandon(QStringLiteral("Copie incomplète pour"), EIO);
  if (out.close() != 0)
    return abandon(QStringLiteral("Copie non enregistrée sur le disque pour"), errno);

  // The source is still untouched here, so a failed placement loses nothing.
  if (const int error = renameNoReplace(temp, dst); error != 0) {
    unlink(temp.constData());
    if (error == EEXIST)
      return targetExists(target);
    return failure(QStringLiteral("Impossible de mettre en place"), target, error);
  }
  // Make the new name durable before the only other copy goes away.
  syncFolder(targetInfo.absolutePath());

  // Called once the copy is durable under its real name and before the source goes; FileDocument
  // reports it as its CopyPlaced step.
  if (beforeSourceRemoved)
    beforeSourceRemoved();
  // When this fails the document exists twice, and the result is a failure even though the target
  // is in place.
  if (unlink(src.constData()) != 0)
    return Result::failure(
        QStringLiteral("Le document a été copié dans « %1 », mais l'original « %2 » n'a pas pu "
                       "être supprimé : %3")
            .arg(target, source, systemError(errno)));
  return Result::success();
}

struct timespec dosTime(const QDateTime& at) {
  // Two-second steps, as the Windows program's DOS date-and-time form keeps.
  qint64 seconds = at.toSecsSinceEpoch();
  // Rounds down to an even second, negative times included: 7 gives 6, and -3 gives -4, since
  // ((-1)+2)%2 is 1.
  seconds -= ((seconds % 2) + 2) % 2;
  struct timespec ts;
  ts.tv_sec = time_t(seconds);
  ts.tv_nsec = 0;
  return ts;
}

} // namespace

Result MoveDocument(const QString& source, const QString& target,
                    const std::function<void()>& beforeSourceRemoved) {
  if (source.isEmpty() || target.isEmpty())
    return Result::failure(QStringLiteral("Aucun document à déplacer."));
  const QByteArray src = QFile::encodeName(source);
  const QByteArray dst = QFile::encodeName(target);
  struct stat st;
  // lstat, so a dangling symbolic link is still moved (a rename moves the link itself).
  if (lstat(src.constData(), &st) != 0)
    return failure(QStringLiteral("Document introuvable"), source, errno);

  const int error = renameNoReplace(src, dst);
  if (error == 0)
    return Result::success();
  if (error == EEXIST)
    return targetExists(target);
  // Only a move across file systems copies, and only then is the hook called.
  if (error == EXDEV)
    return copyAcross(source, target, beforeSourceRemoved);
  return failure(QStringLiteral("Impossible de déplacer le document vers"), target, error);
}

Result WriteNewDocument(const QString& target, const QByteArray& bytes) {
  if (target.isEmpty())
    return Result::failure(QStringLiteral("Aucun fichier à écrire."));
  const QString folder = QFileInfo(target).absolutePath();
  QByteArray temp;
  // A new document keeps the temporary's mode 0600; empty `bytes` give an empty file.
  Fd out(openBeside(target, temp));
  if (out.get() < 0)
    return failure(QStringLiteral("Impossible d'écrire dans le dossier"), folder, errno);
  auto abandon = [&](const QString& what, int error) {
    out.close();
    unlink(temp.constData());
    return failure(what, target, error);
  };
  if (const int error = writeAll(out.get(), bytes.constData(), size_t(bytes.size())); error != 0)
    return abandon(QStringLiteral("Écriture interrompue de"), error);
  if (fsync(out.get()) != 0 || out.close() != 0)
    return abandon(QStringLiteral("Fichier non enregistré sur le disque :"), errno);
  if (const int error = renameNoReplace(temp, QFile::encodeName(target)); error != 0) {
    unlink(temp.constData());
    if (error == EEXIST)
      return targetExists(target);
    return failure(QStringLiteral("Impossible de mettre en place"), target, error);
  }
  syncFolder(folder);
  return Result::success();
}

Result ReplaceFileContent(const QString& path, const QByteArray& bytes) {
  if (path.isEmpty())
    return Result::failure(QStringLiteral("Aucun fichier à écrire."));
  const QByteArray dst = QFile::encodeName(path);
  struct stat st;
  // lstat, so a symbolic link at `path` is refused rather than followed; an existing file's
  // permission bits are carried over, a new one stays 0600.
  const bool existed = lstat(dst.constData(), &st) == 0;
  if (existed && !S_ISREG(st.st_mode))
    return Result::failure(
        QStringLiteral("« %1 » n'est pas un fichier ordinaire : il n'est pas remplacé.").arg(path));
  const QString folder = QFileInfo(path).absolutePath();
  QByteArray temp;
  Fd out(openBeside(path, temp));
  if (out.get() < 0)
    return failure(QStringLiteral("Impossible d'écrire dans le dossier"), folder, errno);
  auto abandon = [&](const QString& what, int error) {
    out.close();
    unlink(temp.constData());
    return failure(what, path, error);
  };
  if (existed)
    fchmod(out.get(), st.st_mode & 07777);
  if (const int error = writeAll(out.get(), bytes.constData(), size_t(bytes.size())); error != 0)
    return abandon(QStringLiteral("Écriture interrompue de"), error);
  if (fsync(out.get()) != 0 || out.close() != 0)
    return abandon(QStringLiteral("Fichier non enregistré sur le disque :"), errno);
  if (::rename(temp.constData(), dst.constData()) != 0) {
    const int error = errno;
    unlink(temp.constData());
    return failure(QStringLiteral("Impossible de mettre en place"), path, error);
  }
  syncFolder(folder);
  return Result::success();
}

bool SetModificationTime(const QString& path, const QDateTime& at) {
  if (path.isEmpty() || !at.isValid())
    return false;
  const qint64 ms = at.toMSecsSinceEpoch();
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  // Splits milliseconds without truncating toward zero: -1500 ms gives -2 s plus 500,000,000 ns.
  // The access time is left alone and the precision is kept, unlike dosTime.
  times[1].tv_sec = time_t(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
  times[1].tv_nsec = long(((ms % 1000) + 1000) % 1000) * 1000000L;
  return utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// A missing file, an empty path and an empty file all give 0; symbolic links are followed.
qint64 FileSizeOf(const QString& path) {
  struct stat st;
  if (path.isEmpty() || stat(QFile::encodeName(path).constData(), &st) != 0)
    return 0;
  return qint64(st.st_size);
}

// The creation time cannot be set here and is ignored; both other times are rounded to two
// seconds.
bool SetFileTimes(const QString& path, const QDateTime& /*creation*/, const QDateTime& lastAccess,
                  const QDateTime& lastWrite) {
  if (path.isEmpty() || !lastAccess.isValid() || !lastWrite.isValid())
    return false;
  const struct timespec times[2] = {dosTime(lastAccess), dosTime(lastWrite)};
  return utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Only the modification time changes, rounded to two seconds; the access time is kept.
bool SetLastWriteTime(const QString& path, const QDateTime& at) {
  if (path.isEmpty() || !at.isValid())
    return false;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1] = dosTime(at);
  return utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}
