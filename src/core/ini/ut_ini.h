#pragma once

#include "core/common/result.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// The program's settings operations. Every call opens the file, reads or
// changes one key, writes the file out and closes it: nothing is cached, so a
// value written is seen at once by the next read, from any window. An empty
// file argument means the shared settings file (DefaultIniPath).
//
// Writes are atomic; a refused write returns "Impossible d'écrire dans <path>"
// and leaves the file as it was.

QString IniReadString(const QString& section, const QString& key, const QString& defaultValue,
                      const QString& file = QString());
Result IniWriteString(const QString& section, const QString& key, const QString& value,
                      const QString& file = QString());
bool IniReadBool(const QString& section, const QString& key, bool defaultValue,
                 const QString& file = QString());
Result IniWriteBool(const QString& section, const QString& key, bool value,
                    const QString& file = QString());
Result IniWriteDate(const QString& section, const QString& key, const QDate& value,
                    const QString& file = QString());

// The keys of one section with their values, in file order (first of
// duplicates only). Empty when the file or the section is missing.
QList<QPair<QString, QString>> IniReadSection(const QString& section,
                                              const QString& file = QString());
// Removes the key's line; a missing key or file is no error and writes nothing.
Result IniDeleteKey(const QString& section, const QString& key, const QString& file = QString());

using TarrayOfString = QStringList;
TarrayOfString SplitText(const QString& text, const QString& separator);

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

// Window geometry, stored as "Left:Top:Width:Height" under the section
// GetExeBaseName(false) and the window's component name as key.
QString FormatFormPosition(const QRect& frame);
// Applies a stored value to a window whose frame is `current`, on a screen
// whose work area is `workArea`. The Left correction uses the width before
// the restore; Top below 0 becomes 0; Width and Height are capped by the work
// area; nothing else is corrected. A value with fewer than four parts is
// ignored (the window stays at `current`); a part that is not an integer is a
// conversion error and `restored` is left untouched.
Result ApplyFormPosition(const QString& value, const QRect& current, const QSize& workArea,
                         QRect* restored);
Result SaveFormPosition(const QString& formName, const QRect& frame, const QString& file);
// Reads the stored geometry (the current one when absent) and applies it.
Result RestoreFormPosition(const QString& formName, const QRect& current, const QSize& workArea,
                           QRect* restored, const QString& file);
