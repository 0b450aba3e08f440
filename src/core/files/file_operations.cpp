/*
 * Puts files into place on disk through SystemFiles, never letting a half-written file take a
 * document's name. New content goes to a temporary file made beside the target by createBeside,
 * and is synced and closed before it is renamed into place. writeBeside serves WriteNewDocument
 * and ReplaceFileContent, and copyAcross does the same for MoveDocument when a rename crosses file
 * systems. Failures return a Result carrying a French message built from the action, the path and
 * the system's error text.
 */
#include "core/files/file_operations.h"

#include "core/system/system_files.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <memory>

using SystemFiles::OpenFile;

namespace {

QString systemError(int error) {
  return QString::fromLocal8Bit(strerror(error));
}

Result failure(const QString& what, const QString& path, int error) {
  return Result::failure(QStringLiteral("%1 « %2 » : %3").arg(what, path, systemError(error)));
}

Result targetExists(const QString& target) {
  return Result::failure(
      QStringLiteral("Le fichier « %1 » existe déjà : il n'est pas remplacé.").arg(target));
}

// Copies `source` next to `target` under a temporary name and renames it into
// place. The temporary file is removed on every failure.
Result copyAcross(const QString& source, const QString& target,
                  const std::function<void()>& beforeSourceRemoved) {
  OpenFile in = OpenFile::open(source, OpenFile::Mode::Read);
  if (!in.isOpen())
    return failure(QStringLiteral("Impossible de lire le document"), source, in.error());
  // The status comes from the open handle, so the checks below apply to the very file being read.
  const SystemFiles::Status original = in.status();
  if (original.kind == SystemFiles::Kind::Missing)
    return failure(QStringLiteral("Impossible de lire le document"), source, original.error);
  if (original.kind != SystemFiles::Kind::File)
    return Result::failure(
        QStringLiteral("« %1 » n'est pas un fichier : il ne peut être déplacé sur un autre disque.")
            .arg(source));

  const QFileInfo targetInfo(target);
  QString temp;
  OpenFile out = OpenFile::createBeside(target, &temp);
  if (!out.isOpen())
    return failure(QStringLiteral("Impossible d'écrire dans le dossier"), targetInfo.absolutePath(),
                   out.error());

  // Every failure after the temporary file exists goes through here: the file is closed and
  // removed, and the error names the target.
  auto abandon = [&](const QString& what, int error) {
    out.close();
    SystemFiles::RemoveFile(temp);
    return failure(what, target, error);
  };

  // Reads are one mebibyte each. The loop ends when read returns 0 and fails on a negative count.
  static constexpr qint64 kChunk = 1 << 20;
  std::unique_ptr<char[]> buffer(new char[kChunk]);
  qint64 copied = 0;
  for (;;) {
    int error = 0;
    const qint64 got = in.read(buffer.get(), kChunk, &error);
    if (got < 0)
      return abandon(QStringLiteral("Lecture interrompue du document pour"), error);
    if (got == 0)
      break;
    if (const int writeError = out.writeAll(buffer.get(), got); writeError != 0)
      return abandon(QStringLiteral("Copie interrompue vers"), writeError);
    copied += got;
  }

  // The moved document keeps its times, as a rename would, and takes the
  // permissions of a copy.
  out.giveCopyPermissions(target, original.permissions);
  out.setTimes(original.accessedNs, original.modifiedNs);
  if (const int error = out.sync(); error != 0)
    return abandon(QStringLiteral("Copie non enregistrée sur le disque pour"), error);
  const SystemFiles::Status written = out.status();
  if (written.kind == SystemFiles::Kind::Missing)
    return abandon(QStringLiteral("Copie illisible pour"), written.error);
  // Both the size on disk and the bytes counted must equal the source's size when it was opened. A
  // source that grew or shrank during the copy is refused with EIO.
  if (written.size != original.size || copied != original.size)
    return abandon(QStringLiteral("Copie incomplète pour"), EIO);
  if (const int error = out.close(); error != 0)
    return abandon(QStringLiteral("Copie non enregistrée sur le disque pour"), error);

  // EEXIST means another file took the target name meanwhile. The copy is then dropped and that
  // file left untouched.
  if (const int error = SystemFiles::RenameWithoutReplacing(temp, target); error != 0) {
    SystemFiles::RemoveFile(temp);
    if (error == EEXIST)
      return targetExists(target);
    return failure(QStringLiteral("Impossible de mettre en place"), target, error);
  }
  // Make the new name durable before the only other copy goes away.
  SystemFiles::SyncFolder(targetInfo.absolutePath());

  // Runs once the target is in place and its name synced, with the source still present.
  if (beforeSourceRemoved)
    beforeSourceRemoved();
  // The copy stays in place, and the failure names both paths so that the remaining original can
  // be dealt with.
  if (const int error = SystemFiles::RemoveFile(source); error != 0)
    return Result::failure(
        QStringLiteral("Le document a été copié dans « %1 », mais l'original « %2 » n'a pas pu "
                       "être supprimé : %3")
            .arg(target, source, systemError(error)));
  return Result::success();
}

// Writes `bytes` to a new file beside `target` (`*temp`), flushed to disk and
// closed, ready to be renamed into place; `prepare` gives it its permissions
// first. Whatever fails, the temporary file is gone.
Result writeBeside(const QString& target, const QByteArray& bytes,
                   const std::function<void(OpenFile&)>& prepare, QString* temp) {
  OpenFile out = OpenFile::createBeside(target, temp);
  if (!out.isOpen())
    return failure(QStringLiteral("Impossible d'écrire dans le dossier"),
                   QFileInfo(target).absolutePath(), out.error());
  auto abandon = [&](const QString& what, int error) {
    out.close();
    SystemFiles::RemoveFile(*temp);
    return failure(what, target, error);
  };
  prepare(out);
  if (const int error = out.writeAll(bytes.constData(), bytes.size()); error != 0)
    return abandon(QStringLiteral("Écriture interrompue de"), error);
  // close runs only after a successful sync, and the error of whichever step failed is reported.
  if (int error = out.sync(); error != 0 || (error = out.close()) != 0)
    return abandon(QStringLiteral("Fichier non enregistré sur le disque :"), error);
  return Result::success();
}

// Two-second steps, as the Windows program's DOS date-and-time form keeps.
qint64 dosTimeNs(const QDateTime& at) {
  // ((seconds % 2) + 2) % 2 is 0 or 1 even for negative seconds, so the time rounds down: 1001
  // gives 1000, and -3 gives -4 (-3 % 2 is -1, which becomes 1).
  qint64 seconds = at.toSecsSinceEpoch();
  seconds -= ((seconds % 2) + 2) % 2;
  return seconds * 1000000000;
}

} // namespace

Result MoveDocument(const QString& source, const QString& target,
                    const std::function<void()>& beforeSourceRemoved) {
  if (source.isEmpty() || target.isEmpty())
    return Result::failure(QStringLiteral("Aucun document à déplacer."));
  // The kind found here decides, after the rename, whether permissions are changed.
  const SystemFiles::Status original = SystemFiles::StatusOf(source, SystemFiles::Links::Keep);
  if (original.kind == SystemFiles::Kind::Missing)
    return failure(QStringLiteral("Document introuvable"), source, original.error);

  // A rename on one file system keeps the content and times as they are. Only EXDEV, a different
  // file system, falls back to copying.
  const int error = SystemFiles::RenameWithoutReplacing(source, target);
  if (error == 0) {
    // Only a file: a link is never followed to change what it points to.
    if (original.kind == SystemFiles::Kind::File)
      SystemFiles::GiveCopyPermissions(target, original.permissions);
    return Result::success();
  }
  // An existing file at the target is reported and never overwritten, and the source is left where
  // it is.
  if (error == EEXIST)
    return targetExists(target);
  if (error == EXDEV)
    return copyAcross(source, target, beforeSourceRemoved);
  return failure(QStringLiteral("Impossible de déplacer le document vers"), target, error);
}

Result WriteNewDocument(const QString& target, const QByteArray& bytes) {
  if (target.isEmpty())
    return Result::failure(QStringLiteral("Aucun fichier à écrire."));
  QString temp;
  // The temporary file is private; the document is not: it gets what any new
  // file of the user's gets in that folder.
  const Result written = writeBeside(
      target, bytes, [&target](OpenFile& out) { out.giveCopyPermissions(target, 0666); }, &temp);
  // On failure writeBeside has already removed the temporary file, so nothing is left to clean up.
  if (!written)
    return written;
  // Another file may take the name between writing and renaming. EEXIST then reports it, and the
  // new bytes are discarded.
  if (const int error = SystemFiles::RenameWithoutReplacing(temp, target); error != 0) {
    SystemFiles::RemoveFile(temp);
    if (error == EEXIST)
      return targetExists(target);
    return failure(QStringLiteral("Impossible de mettre en place"), target, error);
  }
  SystemFiles::SyncFolder(QFileInfo(target).absolutePath());
  return Result::success();
}

Result ReplaceFileContent(const QString& path, const QByteArray& bytes) {
  if (path.isEmpty())
    return Result::failure(QStringLiteral("Aucun fichier à écrire."));
  const SystemFiles::Status current = SystemFiles::StatusOf(path, SystemFiles::Links::Keep);
  // A missing file is created. An existing path must be a regular file, so a link or folder there
  // is refused rather than replaced.
  const bool existed = current.kind != SystemFiles::Kind::Missing;
  if (existed && current.kind != SystemFiles::Kind::File)
    return Result::failure(
        QStringLiteral("« %1 » n'est pas un fichier ordinaire : il n'est pas remplacé.").arg(path));
  QString temp;
  const Result written = writeBeside(
      path, bytes,
      [&](OpenFile& out) {
        // The existing file's permissions carry over to the replacement. A new file keeps those
        // its temporary file was created with.
        if (existed)
          out.setPermissions(current.permissions);
      },
      &temp);
  if (!written)
    return written;
  // Unlike the other paths, this rename replaces the target: the old content stays readable under
  // path until the new one takes its name.
  if (const int error = SystemFiles::RenameReplacing(temp, path); error != 0) {
    SystemFiles::RemoveFile(temp);
    return failure(QStringLiteral("Impossible de mettre en place"), path, error);
  }
  SystemFiles::SyncFolder(QFileInfo(path).absolutePath());
  return Result::success();
}

bool SetModificationTime(const QString& path, const QDateTime& at) {
  if (path.isEmpty() || !at.isValid())
    return false;
  // Milliseconds times 1000000 give nanoseconds. This path has no two-second rounding, and the
  // access time is left as it is (nullopt).
  return SystemFiles::SetTimes(path, std::nullopt, at.toMSecsSinceEpoch() * 1000000);
}

qint64 FileSizeOf(const QString& path) {
  const SystemFiles::Status status = SystemFiles::StatusOf(path);
  return status.kind == SystemFiles::Kind::Missing ? 0 : status.size;
}

bool SetFileTimes(const QString& path, const QDateTime& /*creation*/, const QDateTime& lastAccess,
                  const QDateTime& lastWrite) {
  if (path.isEmpty() || !lastAccess.isValid() || !lastWrite.isValid())
    return false;
  return SystemFiles::SetTimes(path, dosTimeNs(lastAccess), dosTimeNs(lastWrite));
}

bool SetLastWriteTime(const QString& path, const QDateTime& at) {
  if (path.isEmpty() || !at.isValid())
    return false;
  return SystemFiles::SetTimes(path, std::nullopt, dosTimeNs(at));
}
