#pragma once

#include "core/common/result.h"
#include "core/files/safe_write.h"

#include <QString>

// What reading a settings file gave. A missing file is no error (its keys
// take their defaults); an unreadable one is: nothing may be written on the
// strength of a read that failed, or the file's other keys would be lost.
struct IniFileText {
  enum class State { Missing, Read, Unreadable };
  State state = State::Missing;
  QString text;  // decoded as DecodeTextFile says; empty unless Read
  QString error; // why it could not be read, when Unreadable
};

// Reads a settings file whole. Only a regular file is read: a folder or a
// pipe in its place is unreadable.
IniFileText IniReadFile(const QString& path);

// The whole text of a settings file; empty when it is missing or unreadable.
QString IniLoadText(const QString& path);

// Replaces the file with the text, encoded by EncodeTextFile, through
// WriteFileSafely. A read-only file, a missing folder, a full disk or a link
// that `links` refuses gives "Impossible d'écrire dans <path>" with the reason
// on the next line, and leaves the old file untouched.
Result IniStoreText(const QString& path, const QString& text,
                    LinkPolicy links = LinkPolicy::Follow);

// The message of a write refused because the file could not be read first:
// "Impossible d'écrire dans <path>", then why.
QString IniUnreadableMessage(const QString& path, const QString& reason);
