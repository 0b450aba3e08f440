#include "core/config/configuration.h"

#include "core/config/folder_layout.h"
#include "core/settings/settings_file.h"
#include "core/settings/settings_paths.h"
#include "core/settings/window_geometry.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kFolders = QStringLiteral("DOSSIERS");

} // namespace

Result LoadConfiguration(AppState& state, const ConfigWindowHooks& window) {
  state.folders.appFolder = GetAppFolder();
  state.folders.settingsFile = UserIniPath();
  const QString& ini = state.folders.settingsFile;

  state.folders.firstStart = !QFileInfo::exists(ini);
  state.folders.root = IniReadString(kFolders, QStringLiteral("ROOT"), DefaultRootFolder(), ini);
  const RootFolders defaults = DefaultRootFolders(state.folders.root);
  state.folders.data = IniReadString(kFolders, QStringLiteral("DATA"), defaults.data, ini);
  state.folders.conf = IniReadString(kFolders, QStringLiteral("CONF"), defaults.conf, ini);
  state.folders.help = IniReadString(kFolders, QStringLiteral("HELP"), defaults.help, ini);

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

  return MakeFolderLayout(
      {state.folders.root, state.folders.data, state.folders.conf, state.folders.help});
}

Result SaveConfiguration(const AppState& state, const ConfigWindowHooks& window) {
  const QString& ini = state.folders.settingsFile;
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
