/*
 * Reads and saves the watched inbox under [OPTIONS] INBOX of a settings file, and refuses a folder
 * that is missing or lies within the data folder.
 */
#include "core/inbox/inbox_setting.h"

#include "core/settings/settings_file.h"

#include <QDir>
#include <QFileInfo>

QString ReadInboxFolder(const QString& settingsFile) {
  if (settingsFile.isEmpty())
    return QString();
  return IniReadString(QStringLiteral("OPTIONS"), QStringLiteral("INBOX"), QString(), settingsFile)
      .trimmed();
}

Result SaveInboxFolder(const QString& folder, const QString& dataFolder,
                       const QString& settingsFile) {
  const QString inbox = folder.trimmed();
  // An empty folder skips every check and is saved as empty, which means no inbox is watched.
  if (!inbox.isEmpty()) {
    const QFileInfo info(inbox);
    if (!info.isDir())
      return Result::failure(QStringLiteral("Le dossier surveillé « ") + inbox +
                             QStringLiteral(" » n'existe pas."));
    const QString real = info.canonicalFilePath();
    const QString data = QFileInfo(dataFolder).canonicalFilePath();
    // Both sides are canonical paths, so links and ".." cannot hide a folder inside the data
    // folder; the added '/' keeps "/srv/data2" from counting as inside "/srv/data".
    if (!data.isEmpty() && (real == data || real.startsWith(data + QLatin1Char('/'))))
      return Result::failure(
          QStringLiteral("Le dossier surveillé ne peut pas être le dossier des données ni "
                         "l'un de ses dossiers : ses fichiers en sont retirés."));
  }
  return IniWriteString(QStringLiteral("OPTIONS"), QStringLiteral("INBOX"), inbox, settingsFile);
}
