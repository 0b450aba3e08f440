#include "core/settings/settings_paths.h"

#include "core/system/system_files.h"
#include "core/text/text_rules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString exePath() {
  if (QCoreApplication::instance())
    return QCoreApplication::applicationFilePath();
  return SystemFiles::ProgramFilePath();
}

QString withSlash(QString folder) {
  if (!folder.endsWith(QLatin1Char('/')))
    folder += QLatin1Char('/');
  return folder;
}

// A name that becomes part of a file name must stay one plain name.
bool isPlainName(const QString& name) {
  return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0)) &&
         name != QLatin1String(".") && name != QLatin1String("..");
}

} // namespace

// The folder keeps its case: Linux file names are case-sensitive, so a
// lower-cased path would name another folder.
QString GetAppFolder() {
  return withSlash(QFileInfo(exePath()).absolutePath());
}

QString GetExeBaseName(bool upper) {
  const QString name = QFileInfo(exePath()).completeBaseName();
  return upper ? UpperAZ(name) : name;
}

QString LocateSettingsFolder() {
  const QString override = qEnvironmentVariable("QUORVANE_CONFIG_DIR");
  if (!override.isEmpty())
    return withSlash(override);
  // A program installed by the package manager is never portable, even
  // when root could write into /usr/bin: settings stay with the user.
  const QString appFolder = QFileInfo(exePath()).absolutePath();
  const bool systemInstall = appFolder.endsWith(QStringLiteral("/usr/bin")) ||
                             appFolder.endsWith(QStringLiteral("/usr/local/bin")) ||
                             appFolder == QStringLiteral("/bin");
  if (!systemInstall && QFileInfo(appFolder).isWritable())
    return withSlash(appFolder);
  return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                   QStringLiteral("/quorvane"));
}

QString SettingsFolder() {
  const QString folder = LocateSettingsFolder();
  QDir().mkpath(folder);
  return folder;
}

QString CurrentUserName() {
  QString name = SystemFiles::UserName();
  if (name.isEmpty())
    name = qEnvironmentVariable("USER");
  return isPlainName(name) ? name : QString();
}

QString DefaultIniPath() {
  return SettingsFolder() + GetExeBaseName(false) + QStringLiteral(".INI");
}

QString UserIniPath() {
  return SettingsFolder() + UserIniName();
}

QString UserIniName() {
  return GetExeBaseName(false) + QLatin1Char('@') + CurrentUserName() + QStringLiteral(".INI");
}
