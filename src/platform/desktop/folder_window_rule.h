#pragma once

#include <QString>

// What a file manager's window shows, read from its title: the title without
// the file manager's name after it ("DUPONT MARIE 01-02-1985 - Thunar" shows
// "DUPONT MARIE 01-02-1985").
QString FolderShownInTitle(const QString& title);

// Whether a window titled `title` shows the folder at `path` and nothing
// else: the folder's full path or its name, alone or followed by the file
// manager's name.
bool TitleShowsFolder(const QString& title, const QString& path);
