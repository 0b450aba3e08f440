/*
 * Decides from a window title alone whether it shows a given folder. The known file manager suffix
 * is cut off, and what remains must equal either the folder's last name or its full cleaned path.
 */
#include "platform/desktop/folder_window_rule.h"

#include <QDir>
#include <QFileInfo>

namespace {

// What the Linux file managers put after the folder in their titles.
const char* const kFileManagerSuffixes[] = {" - Thunar",
                                            " — Dolphin",
                                            " - Dolphin",
                                            " - Nautilus",
                                            " - Fichiers",
                                            " - Files",
                                            " - Caja",
                                            " - Nemo",
                                            " - PCManFM-Qt",
                                            " - PCManFM",
                                            " - Gestionnaire de fichiers",
                                            " - File Manager",
                                            " — Konqueror",
                                            " - Konqueror"};

// Removes at most one suffix, the first in table order that ends the title. A title without a
// known suffix comes back unchanged, so a bare "Docs" still matches.
QString WithoutFileManager(const QString& title) {
  for (const char* suffix : kFileManagerSuffixes) {
    const QString text = QString::fromUtf8(suffix);
    if (title.endsWith(text)) {
      return title.left(title.size() - text.size());
    }
  }
  return title;
}

} // namespace

QString FolderShownInTitle(const QString& title) {
  return WithoutFileManager(title);
}

// For example, /home/u/Docs/ cleans to /home/u/Docs with the name Docs. "Docs - Nautilus" and
// "/home/u/Docs - Caja" match, but "Docs (2) - Nemo" does not. A root path has an empty name and
// never matches.
bool TitleShowsFolder(const QString& title, const QString& path) {
  const QString folder = QDir::cleanPath(path);
  const QString name = QFileInfo(folder).fileName();
  if (name.isEmpty())
    return false;
  const QString shown = FolderShownInTitle(title);
  return shown == name || QDir::cleanPath(shown) == folder;
}
