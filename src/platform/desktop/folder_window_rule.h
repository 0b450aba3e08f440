#pragma once

#include <QString>
#include <QStringList>

// Whether a top-level window's title marks it as a folder window to close:
// the Windows captions ("Corbeille", "Mes documents", "Résultats…", a path
// such as "C:\ROOT\DATA") and their Linux counterparts (a folder's absolute
// path, the trash, the name of a folder this program opened), with or without
// the file manager's name after it.
bool IsFolderWindowTitle(const QString& title, const QStringList& openedFolderNames);
