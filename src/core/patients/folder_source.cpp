/*
 * Reads a data folder for the folder index: its patient folder names, whether one name is a
 * patient folder, the folder's stamp, and whether it lies on a network file system. Each method
 * hands its work to SystemFiles.
 */
#include "core/patients/folder_source.h"

#include "core/patients/folder_search.h"
#include "core/system/system_files.h"

bool FolderSource::readPatientFolders(const QString& folder, std::vector<std::string>& names) {
  return SystemFiles::ForEachSubfolder(
      folder, IsPatientFolderName,
      [&names](const char* name, size_t n) { names.emplace_back(name, n); });
}

bool FolderSource::isPatientFolder(const QString& folder, std::string_view name) {
  if (!IsPatientFolderName(name.data(), name.size()))
    return false;
  // The name is tested first, so a name that fails never reaches the file system.
  return SystemFiles::StatusOfEntry(folder, name).kind == SystemFiles::Kind::Folder;
}

std::optional<FolderStamp> FolderSource::stamp(const QString& folder) {
  const SystemFiles::Status status = SystemFiles::StatusOf(folder);
  // Only a missing folder gives no stamp; any other kind yields the four fields.
  if (status.kind == SystemFiles::Kind::Missing)
    return std::nullopt;
  FolderStamp s;
  s.device = status.device;
  s.inode = status.inode;
  s.modifiedNs = status.modifiedNs;
  s.changedNs = status.changedNs;
  return s;
}

bool FolderSource::isNetworkFolder(const QString& folder) {
  return SystemFiles::IsOnNetworkFileSystem(folder);
}
