#include "core/config/configuration.h"

#include "core/config/folder_layout.h"
#include "core/ini/ut_ini.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kFolders = QStringLiteral("DOSSIERS");

// One level only: a missing parent is an error the user must see, not a
// tree quietly made somewhere unexpected.
bool ensureFolder(const QString& path) {
  if (QFileInfo(path).isDir())
    return true;
  return !path.isEmpty() && QDir().mkdir(path);
}

} // namespace

Result INI_GET(GlobalState& state, const ConfigWindowHooks& window) {
  state.AppDir = GetAppFolder();
  state.IniFile = UserIniPath();
  const QString& ini = state.IniFile;

  state.DOS_ROOT = IniReadString(kFolders, QStringLiteral("ROOT"), DefaultRootFolder(), ini);
  const FolderLayout defaults = DefaultFolderLayout(state.DOS_ROOT);
  state.DOS_DATA = IniReadString(kFolders, QStringLiteral("DATA"), defaults.data, ini);
  state.DOS_CONF = IniReadString(kFolders, QStringLiteral("CONF"), defaults.conf, ini);
  state.DOS_AIDE = IniReadString(kFolders, QStringLiteral("HELP"), defaults.aide, ini);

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

  const struct {
    const QString& path;
    const char* message;
  } folders[] = {
      {state.DOS_ROOT, "Impossible de créer le dossier ROOT"},
      {state.DOS_DATA, "Impossible de créer le dossier DOS_DATA"},
      {state.DOS_CONF, "Impossible de créer le dossier CONF"},
      {state.DOS_AIDE, "Impossible de créer le dossier AIDE"},
  };
  for (const auto& folder : folders)
    if (!ensureFolder(folder.path))
      return Result::failure(QString::fromUtf8(folder.message));
  return Result::success();
}

Result INI_SAVE(const GlobalState& state, const ConfigWindowHooks& window) {
  const QString& ini = state.IniFile;
  if (window.frameGeometry)
    if (Result r = SaveFormPosition(window.formName, window.frameGeometry(), ini); !r)
      return r;
  if (window.autorunMark)
    if (Result r = IniWriteBool(QStringLiteral("OPTIONS"), QStringLiteral("AUTORUN"),
                                window.autorunMark(), ini);
        !r)
      return r;
  const std::pair<const char*, const QString&> keys[] = {{"ROOT", state.DOS_ROOT},
                                                         {"DATA", state.DOS_DATA},
                                                         {"CONF", state.DOS_CONF},
                                                         {"HELP", state.DOS_AIDE}};
  for (const auto& [key, value] : keys)
    if (Result r = IniWriteString(kFolders, QString::fromLatin1(key), value, ini); !r)
      return r;
  return Result::success();
}

QString ConfiguredDataFolder() {
  const QString ini = LocateSettingsFolder() + UserIniName();
  const QString root = IniReadString(kFolders, QStringLiteral("ROOT"), DefaultRootFolder(), ini);
  return IniReadString(kFolders, QStringLiteral("DATA"), DefaultFolderLayout(root).data, ini);
}
