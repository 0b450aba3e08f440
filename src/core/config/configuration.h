#pragma once

#include "core/common/result.h"
#include "core/state/app_state.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

// What the configuration load and save need of the drop window. Each hook
// may be left empty: its step is then skipped (a test, or a start before the
// window exists).
struct ConfigWindowHooks {
  QString formName = QStringLiteral("Form1");
  std::function<QRect()> frameGeometry;          // the window's outer frame now
  std::function<QSize()> workArea;               // the main screen's work area
  std::function<void(const QRect&)> setGeometry; // applies the restored frame
  std::function<void()> refreshAutorunMark;      // sets the check mark from the autostart entry
  std::function<bool()> autorunMark;             // the check mark, for the save
};

// The configuration load, into `state`, from the per-user file:
// folders.appFolder, folders.settingsFile, the four folders (defaults under $HOME/ROOT), the window
// geometry, the autostart check mark, then each missing folder created one
// level deep, in the order ROOT, DATA, CONF, AIDE. Stops at the first error
// (a geometry part that is not a number, a folder that cannot be created)
// with its message; what came before stays applied.
Result LoadConfiguration(AppState& state, const ConfigWindowHooks& window = {});

// The configuration save into state.folders.settingsFile: geometry, [OPTIONS] AUTORUN, then
// [DOSSIERS] ROOT, DATA, CONF, HELP. Stops at the first refused write.
Result SaveConfiguration(const AppState& state, const ConfigWindowHooks& window = {});

// The data folder the configuration names, read as the configuration load
// reads it (the per-user file, defaults under $HOME/ROOT), without creating
// any file or folder: for the command line, which must leave no trace.
QString ConfiguredDataFolder();
