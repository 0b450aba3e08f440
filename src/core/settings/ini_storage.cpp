#include "core/settings/ini_storage.h"

#include "core/text/windows1252.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

IniFileText IniReadFile(const QString& path) {
  IniFileText read;
  if (path.isEmpty())
    return read;
  // Opened without blocking, so that a pipe put in the file's place cannot
  // hold the window; only a regular file is read.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR)
      return read;
    read.state = IniFileText::State::Unreadable;
    read.error = FileErrorText(error);
    return read;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    read.state = IniFileText::State::Unreadable;
    read.error = FileErrorText(errno);
    ::close(fd);
    return read;
  }
  if (!S_ISREG(st.st_mode)) {
    read.state = IniFileText::State::Unreadable;
    read.error = S_ISDIR(st.st_mode) ? QStringLiteral("c'est un dossier")
                                     : QStringLiteral("ce n'est pas un fichier ordinaire");
    ::close(fd);
    return read;
  }
  QByteArray bytes;
  bytes.reserve(qsizetype(st.st_size));
  char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN)
        continue;
      read.state = IniFileText::State::Unreadable;
      read.error = FileErrorText(errno);
      ::close(fd);
      return read;
    }
    if (got == 0)
      break;
    bytes.append(buffer, got);
  }
  ::close(fd);
  read.state = IniFileText::State::Read;
  read.text = DecodeTextFile(bytes);
  return read;
}

QString IniLoadText(const QString& path) {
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
