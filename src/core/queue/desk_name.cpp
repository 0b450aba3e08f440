/*
 * Joins host and user with a hyphen, using fixed words when either is empty. Every character
 * outside ASCII letters, digits, '-', '_' and '.' becomes '_'.
 */
#include "core/queue/desk_name.h"

#include "core/settings/settings_paths.h"

#include <QSysInfo>

namespace {

// 'Poste Accueil' becomes 'Poste_Accueil'. An accented letter also becomes '_', since only code
// points below 128 pass.
QString FileSafe(const QString& text) {
  QString out;
  for (const QChar c : text)
    out += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'-' || c == u'_' || c == u'.'
               ? c
               : QChar(u'_');
  return out;
}

} // namespace

QString DeskName() {
  QString host = QSysInfo::machineHostName();
  if (host.isEmpty())
    host = QStringLiteral("poste");
  QString user = CurrentUserName();
  if (user.isEmpty())
    user = QStringLiteral("utilisateur");
  return FileSafe(host) + QLatin1Char('-') + FileSafe(user);
}
