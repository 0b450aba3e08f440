#include "core/settings/ini_storage.h"

#include "core/text/windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

namespace {

Result writeRefused(const QString& path) {
  return Result::failure(QStringLiteral("Impossible d'écrire dans ") + path);
}

} // namespace

QString IniLoadText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QString();
  return DecodeTextFile(file.readAll());
}

Result IniStoreText(const QString& path, const QString& text) {
  const QFileInfo info(path);
  // A file without any write permission is read-only, as the Windows
  // attribute is, even for root, who may write anything on Linux; and a save
  // would otherwise replace it through its folder.
  if (info.exists()) {
    const auto writeBits =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (!info.isFile() || !info.isWritable() || !(info.permissions() & writeBits))
      return writeRefused(path);
  }
  QSaveFile file(path);
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly))
    return writeRefused(path);
  const QByteArray bytes = EncodeTextFile(text);
  if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0) {
    file.cancelWriting();
    return writeRefused(path);
  }
  if (!file.commit())
    return writeRefused(path);
  return Result::success();
}
