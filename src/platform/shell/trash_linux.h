#pragma once

#include "core/common/result.h"

#include <QString>

// The freedesktop Trash: items keep a ".trashinfo" beside them so that any
// file manager can show where they came from and put them back.
//
// An item on the same file system as $XDG_DATA_HOME goes to the home trash
// ($XDG_DATA_HOME/Trash); an item elsewhere goes to the trash at the top of
// its own file system ($topdir/.Trash/$uid when the administrator made a
// shared one, else $topdir/.Trash-$uid). Nothing is ever copied across file
// systems: when no trash can take the item it stays where it is.
class FreedesktopTrash {
public:
  // Moves a file, a symbolic link or a whole folder into the trash.
  Result moveToTrash(const QString& path) const;

  // The folder of the home trash, from the environment as it is now.
  static QString homeTrashFolder();

  // The Path= value of a .trashinfo: the file system's bytes, escaped as in
  // URLs with "/" left as it is.
  static QByteArray encodeTrashPath(const QString& path);
};
