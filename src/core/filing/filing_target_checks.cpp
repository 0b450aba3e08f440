/*
 * Checks run before a filing moves or writes anything, each failure returning the French message
 * shown to the user. RecordDataFolderIdentity stores the data folder's device and inode in
 * FolderLayout, and CheckDataFolder compares that stored identity with what is found now.
 * CheckFilingTarget chains the data folder check, the folder name's length, where the folder
 * really lies, and the document name's length, stopping at the first failure.
 */
#include "core/filing/filing_target_checks.h"

#include "core/system/system_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// found is set only for a folder; a missing path or a plain file leaves device and inode at their
// defaults.
DataFolderIdentity identify(const QString& path) {
  DataFolderIdentity identity;
  identity.path = path;
  const SystemFiles::Status status = SystemFiles::StatusOf(path);
  if (status.kind == SystemFiles::Kind::Folder) {
    identity.found = true;
    identity.device = status.device;
    identity.inode = status.inode;
  }
  return identity;
}

// canonicalFilePath resolves links and gives an empty string for a missing path, which callers
// treat as failure.
QString realPath(const QString& path) {
  const QString canonical = QFileInfo(path).canonicalFilePath();
  return canonical;
}

} // namespace

// A found identity under the same path is never replaced, so later calls keep the first one; a new
// path, or one missing before, is identified again.
void RecordDataFolderIdentity(FolderLayout& folders) {
  DataFolderIdentity& known = folders.dataIdentity;
  if (known.path == folders.data && known.found)
    return;
  known = identify(folders.data);
}

Result CheckDataFolder(const QString& data, const DataFolderIdentity& firstFound) {
  // A path of only spaces counts as unset.
  if (data.trimmed().isEmpty())
    return Result::failure(
        QStringLiteral("Aucun dossier des données n'est défini : rien n'a été classé.\r"
                       "Choisissez le dossier de travail dans les options."));
  const DataFolderIdentity now = identify(data);
  if (!now.found)
    return Result::failure(
        QStringLiteral("Le dossier des données %1 est introuvable (disque ou partage réseau "
                       "déconnecté ?) : rien n'a été classé.\rRétablissez l'accès au dossier, "
                       "puis recommencez.")
            .arg(data));
  // Without a found identity for this very path, existing is enough.
  if (firstFound.path != data || !firstFound.found)
    return Result::success();
  // Same path, other device or inode: another folder now answers there.
  if (firstFound.device != now.device || firstFound.inode != now.inode)
    return Result::failure(
        QStringLiteral("Le dossier des données %1 n'est plus celui que Quorvane a trouvé à son "
                       "ouverture (partage réseau déconnecté, autre disque ?) : rien n'a été "
                       "classé.\rRétablissez l'accès au dossier, puis relancez Quorvane.")
            .arg(data));
  return Result::success();
}

Result CheckFolderInsideData(const QString& dataFolder, const QString& folder) {
  const QString data = realPath(dataFolder);
  QFileInfo info(folder);
  // A missing folder is judged by its parent's real path plus its own name; if the parent is
  // missing too, the result starts with "/" alone and fails below.
  const QString real = info.exists()
                           ? realPath(folder)
                           : realPath(info.absolutePath()) + QLatin1Char('/') + info.fileName();
  // The added slash keeps /srv/data from accepting /srv/data2/x, and it also rejects the data
  // folder itself.
  if (data.isEmpty() || real.isEmpty() || !real.startsWith(data + QLatin1Char('/')))
    return Result::failure(
        QStringLiteral("Le dossier %1 se trouve en réalité hors du dossier des données (%2) : "
                       "rien n'y est classé.")
            .arg(folder, real.isEmpty() ? folder : real));
  return Result::success();
}

Result CheckNameLength(const QString& folder, const QString& name, const QString& what) {
  // Bytes are counted in the encoding QFile::encodeName uses, so with UTF-8, 100 accented letters
  // of two bytes each count as 200.
  const qsizetype bytes = QFile::encodeName(name).size();
  const qint64 limit = SystemFiles::LongestNameIn(folder);
  if (bytes <= limit)
    return Result::success();
  return Result::failure(QStringLiteral("%1 « %2 » est trop long pour le système de fichiers : "
                                        "%3 octets, %4 au plus. Raccourcissez-le.")
                             .arg(what, name)
                             .arg(bytes)
                             .arg(limit));
}

Result CheckFilingTarget(const QString& dataFolder, const DataFolderIdentity& firstFound,
                         const QString& patientFolder, const QString& fileName) {
  if (Result r = CheckDataFolder(dataFolder, firstFound); !r)
    return r;
  const QFileInfo folder(patientFolder);
  // The folder's name is measured against the limit of its parent's file system.
  if (Result r = CheckNameLength(folder.absolutePath(), folder.fileName(),
                                 QStringLiteral("Le nom du dossier"));
      !r)
    return r;
  if (Result r = CheckFolderInsideData(dataFolder, patientFolder); !r)
    return r;
  // A patient folder not made yet takes the data folder's limit for the document name.
  const QString where = folder.isDir() ? patientFolder : dataFolder;
  return CheckNameLength(where, fileName, QStringLiteral("Le nom du document"));
}
