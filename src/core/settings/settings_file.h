#pragma once

#include "core/common/result.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The program's settings operations on one INI file, named at every call.
// Every call opens the file, reads or changes one key, writes the file out
// and closes it: nothing is cached, so a value written is seen at once by the
// next read, from any window.
//
// Writes are atomic; a refused write returns "Impossible d'écrire dans <path>"
// and leaves the file as it was. A write is never built on a failed read: a
// file that exists but cannot be read is left as it is, and the write says so.

QString IniReadString(const QString& section, const QString& key, const QString& defaultValue,
                      const QString& file);
Result IniWriteString(const QString& section, const QString& key, const QString& value,
                      const QString& file);
bool IniReadBool(const QString& section, const QString& key, bool defaultValue,
                 const QString& file);
Result IniWriteBool(const QString& section, const QString& key, bool value, const QString& file);
Result IniWriteDate(const QString& section, const QString& key, const QDate& value,
                    const QString& file);

// The keys of one section with their values, in file order (first of
// duplicates only). Empty when the file or the section is missing.
QList<QPair<QString, QString>> IniReadSection(const QString& section, const QString& file);
// Removes the key's line; a missing key or file is no error and writes nothing.
Result IniDeleteKey(const QString& section, const QString& key, const QString& file);

// The pieces of a text between separators; an empty text gives no piece.
QStringList SplitText(const QString& text, const QString& separator);
