#include "core/config/folder_layout.h"

#include "core/filing/filing_target_checks.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

QString DefaultRootFolder() {
  return QDir::homePath() + QStringLiteral("/ROOT");
}

RootFolders DefaultRootFolders(const QString& root) {
  // The folders the options dialog derives from the root, which are the ones
  // in force once the program has started: a settings file without them
  // (a first start) makes no other tree beside them.
  return DeriveFoldersFromRoot(root);
}

RootFolders DeriveFoldersFromRoot(const QString& root) {
  return {root, root + QStringLiteral("/data"), root + QStringLiteral("/conf"),
          root + QStringLiteral("/help")};
}

void ApplyRootFolders(AppState& state, const RootFolders& layout) {
  state.folders.root = layout.root;
  state.folders.data = layout.data;
  state.folders.conf = layout.conf;
  state.folders.help = layout.help;
  RecordDataFolderIdentity(state.folders);
}

void CreateMissingFolders(const AppState& state) {
  if (state.folders.root.isEmpty() || !QFileInfo(state.folders.root).isDir())
    return;
  for (const QString& folder : {state.folders.data, state.folders.conf, state.folders.help}) {
    if (!folder.isEmpty() && !QFileInfo::exists(folder))
      QDir().mkdir(folder);
  }
}

bool MakeFolderOneLevel(const QString& path) {
  if (QFileInfo(path).isDir())
    return true;
  return !path.isEmpty() && QDir().mkdir(path);
}

QString FolderCreationError(const char* heading, const QString& path) {
  QString text = QString::fromUtf8(heading) + QStringLiteral(" : ") + path + QLatin1Char('\r');
  const QString parent = QFileInfo(path).absolutePath();
  if (path.isEmpty())
    text += QStringLiteral("Aucun dossier n'est indiqué.");
  else if (!QFileInfo(parent).isDir())
    text += QStringLiteral("Le dossier qui doit le contenir, %1, n'existe pas.").arg(parent);
  else if (QFileInfo::exists(path))
    text += QStringLiteral("Un fichier porte déjà ce nom.");
  else
    text += QStringLiteral("L'écriture dans %1 est refusée.").arg(parent);
  return text + QStringLiteral("\rChoisissez le dossier de travail avec Ctrl+L dans la fenêtre "
                               "jaune (Options › Chemins).");
}

Result MakeFolderLayout(const RootFolders& layout) {
  const struct {
    const QString& path;
    const char* heading;
  } folders[] = {
      {layout.root, "Impossible de créer le dossier ROOT"},
      {layout.data, "Impossible de créer le dossier DOS_DATA"},
      {layout.conf, "Impossible de créer le dossier CONF"},
      {layout.help, "Impossible de créer le dossier AIDE"},
  };
  for (const auto& folder : folders)
    if (!MakeFolderOneLevel(folder.path))
      return Result::failure(FolderCreationError(folder.heading, folder.path));
  return Result::success();
}

DataFolderContents InspectDataFolder(const QString& data) {
  if (data.isEmpty() || !QFileInfo(data).isDir())
    return DataFolderContents::Missing;
  QDirIterator it(data, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  while (it.hasNext()) {
    it.next();
    if (!it.fileName().startsWith(QLatin1Char('@')))
      return DataFolderContents::PatientFolders;
  }
  return DataFolderContents::NoPatientFolder;
}
