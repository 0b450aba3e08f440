#include "core/config/configuration.h"

#include "core/config/folder_layout.h"
#include "core/files/file_operations.h"
#include "core/files/leftovers.h"
#include "core/filing/filing_target_checks.h"
#include "core/settings/ini_storage.h"
#include "core/settings/ini_text.h"
#include "core/settings/settings_file.h"
#include "core/settings/settings_paths.h"
#include "core/settings/window_geometry.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

const QString kFolders = QStringLiteral("DOSSIERS");

// Text a settings file may hold: no control character but tabs, line ends
// and the end-of-file mark old DOS editors put last. Random bytes, or UTF-16
// saved without its mark, are full of them.
bool IsSettingsText(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x20 && u != u'\t' && u != u'\r' && u != u'\n' && u != 0x1A)
      return false;
  }
  return true;
}

// Moves an unreadable per-user settings file aside, under a new name that
// replaces nothing, so that nothing of it is lost and the next save does not
// write over it; says which file and where it went.
Result SetAsideUnreadableSettings(const QString& ini) {
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString aside;
  Result moved = Result::failure(QString());
  for (int attempt = 0; attempt < 100 && !moved; ++attempt) {
    aside = ini + QStringLiteral(".illisible-") + stamp +
            (attempt == 0 ? QString() : QStringLiteral("-%1").arg(attempt));
    moved = MoveDocument(ini, aside);
  }
  const QString what =
      QStringLiteral("Le fichier de configuration %1 est illisible : ce n'est pas un fichier de "
                     "réglages (il est peut-être abîmé).\r")
          .arg(ini);
  const QString after = QStringLiteral("Les dossiers de travail ne sont pas changés et rien ne "
                                       "sera classé tant que le dossier des données n'est pas "
                                       "choisi dans les options.");
  if (!moved)
    return Result::failure(what +
                           QStringLiteral("Il n'a pas pu être mis de côté (%1) : il est "
                                          "laissé tel quel et rien n'y sera écrit.\r")
                               .arg(moved.error()) +
                           after);
  return Result::failure(
      what + QStringLiteral("Il est gardé tel quel sous le nom %1.\r").arg(aside) + after);
}

} // namespace

Result LoadConfiguration(AppState& state, const ConfigWindowHooks& window) {
  state.folders.appFolder = GetAppFolder();
  state.folders.settingsFile = UserIniPath();
  const QString& ini = state.folders.settingsFile;
  RemoveOwnLeftovers(QFileInfo(ini).absolutePath(), LeftoverCutoff(),
                     {QFileInfo(ini).fileName(), QFileInfo(DefaultIniPath()).fileName()});

  state.folders.firstStart = !QFileInfo::exists(ini);
  // The folders in force stay as they are when the file cannot be trusted:
  // defaults in their place would quietly file into a new, empty data folder.
  const IniFileText read = IniReadFile(ini);
  if (read.state == IniFileText::State::Unreadable)
    return Result::failure(
        QStringLiteral("Le fichier de configuration %1 n'a pas pu être lu : %2.\r"
                       "Les dossiers de travail ne sont pas changés et rien ne sera classé tant "
                       "que le dossier des données n'est pas connu.")
            .arg(ini, read.error));
  if (read.state == IniFileText::State::Read && !IsSettingsText(read.text))
    return SetAsideUnreadableSettings(ini);
  const IniText settings(read.text);

  state.folders.root = settings.value(kFolders, QStringLiteral("ROOT"), DefaultRootFolder());
  const RootFolders defaults = DefaultRootFolders(state.folders.root);
  state.folders.data = settings.value(kFolders, QStringLiteral("DATA"), defaults.data);
  state.folders.conf = settings.value(kFolders, QStringLiteral("CONF"), defaults.conf);
  state.folders.help = settings.value(kFolders, QStringLiteral("HELP"), defaults.help);

  if (window.frameGeometry && window.workArea && window.setGeometry) {
    QRect restored;
    const Result r = RestoreFormPosition(window.formName, window.frameGeometry(), window.workArea(),
                                         &restored, ini);
    if (!r)
      return r;
    window.setGeometry(restored);
  }
  if (window.refreshAutorunMark)
    window.refreshAutorunMark();

  const Result made = MakeFolderLayout(
      {state.folders.root, state.folders.data, state.folders.conf, state.folders.help});
  RecordDataFolderIdentity(state.folders);
  return made;
}

Result SaveConfiguration(const AppState& state, const ConfigWindowHooks& window) {
  const QString& ini = state.folders.settingsFile;
  // No folders known (the settings file could not be read at the start):
  // saving now would write empty folders over the practice's own.
  if (state.folders.root.trimmed().isEmpty() || state.folders.data.trimmed().isEmpty())
    return Result::failure(
        QStringLiteral("Les réglages ne sont pas enregistrés dans %1 : le dossier de travail "
                       "n'est pas connu. Choisissez-le dans les options.")
            .arg(ini));
  if (window.frameGeometry)
    if (Result r = SaveFormPosition(window.formName, window.frameGeometry(), ini); !r)
      return r;
  if (window.autorunMark)
    if (Result r = IniWriteBool(QStringLiteral("OPTIONS"), QStringLiteral("AUTORUN"),
                                window.autorunMark(), ini);
        !r)
      return r;
  const std::pair<const char*, const QString&> keys[] = {{"ROOT", state.folders.root},
                                                         {"DATA", state.folders.data},
                                                         {"CONF", state.folders.conf},
                                                         {"HELP", state.folders.help}};
  for (const auto& [key, value] : keys)
    if (Result r = IniWriteString(kFolders, QString::fromLatin1(key), value, ini); !r)
      return r;
  return Result::success();
}

QString ConfiguredDataFolder() {
  const QString ini = LocateSettingsFolder() + UserIniName();
  const QString root = IniReadString(kFolders, QStringLiteral("ROOT"), DefaultRootFolder(), ini);
  return IniReadString(kFolders, QStringLiteral("DATA"), DefaultRootFolders(root).data, ini);
}
