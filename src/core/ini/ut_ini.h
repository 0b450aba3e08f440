#pragma once

#include "core/common/result.h"

#include <QDate>
#include <QRect>
#include <QString>
#include <QStringList>

// The program's settings operations. Every call opens the file, reads or
// changes one key, writes the file out and closes it: nothing is cached, so a
// value written is seen at once by the next read, from any window. An empty
// file argument means the shared settings file (DefaultIniPath).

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

using TarrayOfString = QStringList;
TarrayOfString SplitText(const QString& text, const QString& separator);

QString GetAppFolder();             // the executable's folder, trailing '/', a-z lower case
QString GetExeBaseName(bool upper); // the executable's name without extension
QString DefaultIniPath();           // shared settings file
QString UserIniPath();              // per-user configuration file
