#pragma once

#include "core/common/result.h"

#include <QString>

// The whole text of a settings file, decoded as DecodeTextFile says; empty
// when the file is missing or unreadable.
QString IniLoadText(const QString& path);

// Replaces the file with the text, encoded by EncodeTextFile, atomically and
// synced to disk. A read-only file, a missing folder or a failed write gives
// "Impossible d'écrire dans <path>" and leaves the old file untouched.
Result IniStoreText(const QString& path, const QString& text);
