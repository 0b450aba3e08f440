#pragma once

#include <QString>

QString GetAppFolder();             // the executable's folder, with trailing '/'
QString GetExeBaseName(bool upper); // the executable's name without extension
QString DefaultIniPath();           // shared settings file: <settings folder>/<exe>.INI
QString UserIniPath();              // per-user file: <settings folder>/<exe>@<user>.INI

// Where both settings files live: $QUORVANE_CONFIG_DIR when set, else the
// executable's folder when it is writable and not a system bin folder (a
// portable install), else $XDG_CONFIG_HOME/quorvane. The folder is created when missing. Trailing
// '/'.
QString SettingsFolder();
// The same folder without creating it: for reading settings that may not exist.
QString LocateSettingsFolder();
QString UserIniName(); // <exe>@<user>.INI
// The login name of the current user, empty when the system cannot tell.
QString CurrentUserName();
