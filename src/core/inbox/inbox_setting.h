#pragma once

#include "core/common/result.h"

#include <QString>

// The watched inbox of this user, [OPTIONS] INBOX of the per-user settings
// file; empty when none is watched.
QString ReadInboxFolder(const QString& settingsFile);

// Checks the folder and saves it. An inbox must exist and lie outside the
// data folder: taking files from it moves them.
Result SaveInboxFolder(const QString& folder, const QString& dataFolder,
                       const QString& settingsFile);
