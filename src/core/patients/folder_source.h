#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What changes in a folder's own record when an entry is added to it or
// taken away: a stamp that differs means the folder must be read again.
struct FolderStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;
  bool operator==(const FolderStamp&) const = default;
};

// Where the folder index reads the data folder. The program reads the disk;
// tests put a slowed or held reading in between.
class FolderSource {
public:
  virtual ~FolderSource() = default;

  // The names (the file system's bytes) of the patient folders directly
  // inside `folder`, as SearchPatientFolders sees them, in any order. False
  // when the folder does not exist or cannot be read. Runs on the index's
  // reading thread, or once on the caller's before the first reading.
  virtual bool readPatientFolders(const QString& folder, std::vector<std::string>& names);

  // Whether `name` inside `folder` is a patient folder now.
  virtual bool isPatientFolder(const QString& folder, std::string_view name);

  // The folder's stamp, none when it cannot be read.
  virtual std::optional<FolderStamp> stamp(const QString& folder);

  // Whether the folder lies on a file system shared over the network (NFS,
  // SMB/CIFS, FUSE mounts such as sshfs, and the like): there, a change made
  // by another computer raises no notification here.
  virtual bool isNetworkFolder(const QString& folder);
};
