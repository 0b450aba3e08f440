/*
 * Reads and writes whole settings files. IniReadFile tells a missing file (no error, empty text)
 * apart from one that exists but cannot be read, so that callers can refuse to write over the
 * latter. IniStoreText writes through WriteFileSafely and wraps its error, and
 * IniUnreadableMessage builds the refusal text those callers return.
 */
#include "core/settings/ini_storage.h"

#include "core/system/system_files.h"
#include "core/text/windows1252.h"

#include <cerrno>

using SystemFiles::OpenFile;

IniFileText IniReadFile(const QString& path) {
  IniFileText read;
  if (path.isEmpty())
    return read;
  // Opened without waiting, so that a pipe put in the file's place cannot
  // hold the window; only a regular file is read.
  OpenFile file = OpenFile::open(path, OpenFile::Mode::ReadWithoutWaiting);
  if (!file.isOpen()) {
    // A missing file, or a missing folder on the path, keeps the default Missing state and is not
    // an error.
    if (file.error() == ENOENT || file.error() == ENOTDIR)
      return read;
    read.state = IniFileText::State::Unreadable;
    read.error = FileErrorText(file.error());
    return read;
  }
  const SystemFiles::Status status = file.status();
  if (status.kind != SystemFiles::Kind::File) {
    read.state = IniFileText::State::Unreadable;
    read.error = status.kind == SystemFiles::Kind::Missing ? FileErrorText(status.error)
                 : status.kind == SystemFiles::Kind::Folder
                     ? QStringLiteral("c'est un dossier")
                     : QStringLiteral("ce n'est pas un fichier ordinaire");
    return read;
  }
  QByteArray bytes;
  bytes.reserve(qsizetype(status.size));
  if (const int error = file.readAll(&bytes); error != 0) {
    read.state = IniFileText::State::Unreadable;
    read.error = FileErrorText(error);
    return read;
  }
  read.state = IniFileText::State::Read;
  read.text = DecodeTextFile(bytes);
  return read;
}

QString IniLoadText(const QString& path) {
  // Missing and Unreadable both give empty text here, so this caller cannot tell them apart.
  return IniReadFile(path).text;
}

Result IniStoreText(const QString& path, const QString& text, LinkPolicy links) {
  const Result written = WriteFileSafely(path, EncodeTextFile(text), links);
  if (!written)
    return Result::failure(QStringLiteral("Impossible d'écrire dans ") + path + QLatin1Char('\r') +
                           written.error());
  return Result::success();
}

QString IniUnreadableMessage(const QString& path, const QString& reason) {
  return QStringLiteral("Impossible d'écrire dans %1\rle fichier n'a pas pu être lu (%2) : il "
                        "est laissé tel quel.")
      .arg(path, reason);
}
