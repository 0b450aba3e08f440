#include "platform/desktop/folder_window_rule.h"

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

QString WithoutFileManager(const QString& title) {
  for (const char* suffix : kFileManagerSuffixes) {
    const QString text = QString::fromUtf8(suffix);
    if (title.endsWith(text)) {
      return title.left(title.size() - text.size());
    }
  }
  return title;
}

// A title that is an absolute path shows a folder, unless it names a file
// (an editor showing "/tmp/notes.txt", or "/tmp/notes.txt - Mousepad").
bool IsFolderPathTitle(const QString& title) {
  if (!title.startsWith(QLatin1Char('/'))) {
    return false;
  }
  const QFileInfo whole(title);
  if (whole.exists()) {
    return whole.isDir();
  }
  for (const QString& separator : {QStringLiteral(" - "), QStringLiteral(" — ")}) {
    const int at = title.lastIndexOf(separator);
    if (at > 0) {
      const QFileInfo before(title.left(at));
      if (before.exists() && !before.isDir()) {
        return false;
      }
    }
  }
  return true;
}

} // namespace

bool IsFolderWindowTitle(const QString& title, const QStringList& openedFolderNames) {
  // The rules of the Windows program, on the whole title.
  if (title == QLatin1String("Corbeille") || title == QLatin1String("Mes documents") ||
      title.startsWith(QStringLiteral("Résultats")) || title.mid(1, 2) == QLatin1String(":\\")) {
    return true;
  }
  const QString shown = WithoutFileManager(title);
  if (shown == QLatin1String("Corbeille") || shown == QLatin1String("Trash")) {
    return true;
  }
  if (IsFolderPathTitle(shown)) {
    return true;
  }
  return !shown.isEmpty() && openedFolderNames.contains(shown);
}
