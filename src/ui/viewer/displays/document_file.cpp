#include "ui/viewer/displays/document_file.h"

#include <QFile>
#include <QFileInfo>

QString CannotOpenMessage(const QString& path, const QString& reason) {
  return QStringLiteral("Impossible d'ouvrir le fichier \"%1\". %2").arg(path, reason);
}

namespace {
QString reasonFor(const QFile& file) {
  switch (file.error()) {
  case QFileDevice::PermissionsError:
    return QStringLiteral("Accès refusé.");
  case QFileDevice::OpenError:
    if (!QFileInfo::exists(file.fileName()))
      return QStringLiteral("Le fichier spécifié est introuvable.");
    if (QFileInfo(file.fileName()).isDir())
      return QStringLiteral("C'est un dossier, pas un fichier.");
    return QStringLiteral("Accès refusé.");
  default:
    return file.errorString();
  }
}
} // namespace

Result CheckReadable(const QString& path) {
  if (path.isEmpty())
    return Result::failure(CannotOpenMessage(path, QStringLiteral("Aucun document.")));
  QFile file(path);
  if (!QFileInfo::exists(path))
    return Result::failure(
        CannotOpenMessage(path, QStringLiteral("Le fichier spécifié est introuvable.")));
  if (QFileInfo(path).isDir())
    return Result::failure(
        CannotOpenMessage(path, QStringLiteral("C'est un dossier, pas un fichier.")));
  if (!file.open(QIODevice::ReadOnly))
    return Result::failure(CannotOpenMessage(path, reasonFor(file)));
  return Result::success();
}

Result ReadDocumentFile(const QString& path, QByteArray& bytes) {
  if (Result readable = CheckReadable(path); !readable)
    return readable;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return Result::failure(CannotOpenMessage(path, reasonFor(file)));
  bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    return Result::failure(CannotOpenMessage(path, file.errorString()));
  return Result::success();
}
