#include "core/patients/folder_source.h"

#include "core/patients/folder_search.h"

#include <QFile>

#include <sys/stat.h>
#include <sys/statfs.h>

namespace {

// File system types (statfs f_type) whose folders other computers change.
constexpr unsigned long kNetworkFileSystems[] = {
    0x6969,     // NFS
    0x517B,     // SMB
    0xFF534D42, // CIFS
    0xFE534D42, // SMB2
    0x65735546, // FUSE (sshfs, and FUSE mounts of shares)
    0x73757245, // Coda
    0x5346414F, // AFS
    0x6B414653, // kAFS
    0x00C36400, // Ceph
    0x01021997, // 9P
    0x7461636F, // OCFS2
    0x01161970, // GFS2
    0x0BD00BD0, // Lustre
    0x47504653, // GPFS
    0x013111A8, // IBRIX
    0x564C,     // NCP
};

} // namespace

bool FolderSource::readPatientFolders(const QString& folder, std::vector<std::string>& names) {
  return ForEachSubfolder(folder, IsPatientFolderName,
                          [&names](const char* name, size_t n) { names.emplace_back(name, n); });
}

bool FolderSource::isPatientFolder(const QString& folder, std::string_view name) {
  if (!IsPatientFolderName(name.data(), name.size()))
    return false;
  const QByteArray path = QFile::encodeName(folder) + '/' + QByteArray(name.data(), name.size());
  struct stat st;
  return stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<FolderStamp> FolderSource::stamp(const QString& folder) {
  struct stat st;
  if (folder.isEmpty() || stat(QFile::encodeName(folder).constData(), &st) != 0)
    return std::nullopt;
  FolderStamp s;
  s.device = uint64_t(st.st_dev);
  s.inode = uint64_t(st.st_ino);
  s.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.changedNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return s;
}

bool FolderSource::isNetworkFolder(const QString& folder) {
  struct statfs fs;
  if (folder.isEmpty() || statfs(QFile::encodeName(folder).constData(), &fs) != 0)
    return false;
  const auto type = static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFul;
  for (unsigned long network : kNetworkFileSystems)
    if (type == network)
      return true;
  return false;
}
