/*
 * Turns an errno value into a short French reason for the trash failure messages: common codes get
 * a fixed phrase, and any other shows its number with the C library's own text.
 */
#include "platform/shell/system_error_text.h"

#include <cerrno>
#include <cstring>

QString SystemErrorText(int errorNumber) {
  switch (errorNumber) {
  case EACCES:
  case EPERM:
    return QStringLiteral("accès refusé");
  case ENOENT:
    return QStringLiteral("l'élément n'existe pas");
  case EROFS:
    return QStringLiteral("le support est en lecture seule");
  case ENOSPC:
  case EDQUOT:
    return QStringLiteral("le disque est plein");
  case EXDEV:
    return QStringLiteral("la corbeille est sur un autre disque");
  case EBUSY:
    return QStringLiteral("l'élément est en cours d'utilisation");
  // rename reports EINVAL when a folder would be moved into its own subtree, which is the case
  // this text names.
  case EINVAL:
    return QStringLiteral("un dossier ne peut pas être placé dans lui-même");
  case ENAMETOOLONG:
    return QStringLiteral("le chemin est trop long");
  case ENOTDIR:
    return QStringLiteral("un élément du chemin n'est pas un dossier");
  case EIO:
    return QStringLiteral("erreur de lecture ou d'écriture sur le disque");
  default:
    return QStringLiteral("erreur système %1 (%2)")
        .arg(errorNumber)
        .arg(QString::fromLocal8Bit(std::strerror(errorNumber)));
  }
}
