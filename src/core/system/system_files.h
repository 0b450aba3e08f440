#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

// The operating system's file calls that core makes, in Qt's types. Core
// reaches the system only through this header: system_files_linux.cpp answers
// for Linux, and a port to another system adds its own answer beside it
// instead of editing core. Errors are <cerrno> values, 0 when the call
// worked; the C++ library names them on every system.
namespace SystemFiles {

enum class Kind { Missing, File, Folder, Other };

struct Status {
  Kind kind = Kind::Missing;
  // Why the entry could not be looked at, when it is Missing.
  int error = 0;
  qint64 size = 0;
  // The permission bits, set-ID and sticky bits included (07777).
  uint permissions = 0;
  quint64 device = 0;
  quint64 inode = 0;
  // Nanoseconds since the epoch. The status change time is the one nobody can
  // set back.
  qint64 accessedNs = 0;
  qint64 modifiedNs = 0;
  qint64 changedNs = 0;
};

// Whether a symbolic link is looked through to what it leads to, or looked
// at itself.
enum class Links { Follow, Keep };

Status StatusOf(const QString& path, Links links = Links::Follow);
// The entry `name`, given as the file system's bytes, inside `folder`.
Status StatusOfEntry(const QString& folder, std::string_view name);

// One level only: the folder above must exist. Made with the permissions any
// new folder of the user's gets.
int MakeFolder(const QString& path);
int RemoveFile(const QString& path);
int RemoveEmptyFolder(const QString& path);

// Gives `from` the name `to` and fails with EEXIST rather than replace a file
// there, also on file systems that cannot do so in one step (network, FUSE,
// FAT). EXDEV when the two lie on different file systems.
int RenameWithoutReplacing(const QString& from, const QString& to);
// Gives `from` the name `to` in one step, replacing what was there.
int RenameReplacing(const QString& from, const QString& to);

// Makes the names just added to or taken from `folder` durable.
void SyncFolder(const QString& folder);
// Flushes a file opened by Qt (QFileDevice::handle()) to the disk.
int SyncHandle(int handle);

// Sets the modification time of a file or folder and, when given, its access
// time (else left as it is). False when the path cannot be changed.
bool SetTimes(const QString& path, std::optional<qint64> accessedNs, qint64 modifiedNs);

// Gives a new file the permissions a copy into its folder would have:
// `sourcePermissions` less the user's umask, and the group a new file of that
// folder gets (the folder's own when it passes it on). A group the user may
// not give is left as it is; a symbolic link is never followed.
void GiveCopyPermissions(const QString& path, uint sourcePermissions);

// The longest file name, in bytes, the file system of `folder` takes.
qint64 LongestNameIn(const QString& folder);

// The running program's own file, found without Qt's application object.
QString ProgramFilePath();

// The name of the user the program runs as; empty when the system has none.
QString UserName();

// Whether `folder` lies on a file system shared over the network (NFS,
// SMB/CIFS, FUSE mounts such as sshfs, and the like).
bool IsOnNetworkFileSystem(const QString& folder);

// Calls `take` for each entry of `folder` whose name `accept` lets through and
// that is a folder or a link to one, with the name as the file system's bytes.
// False when the folder cannot be read.
bool ForEachSubfolder(const QString& folder, const std::function<bool(const char*, size_t)>& accept,
                      const std::function<void(const char*, size_t)>& take);

// Those of `files` (real paths) that a process of this computer holds open for
// writing; none where the system cannot tell. Other users' processes cannot be
// looked into.
QSet<QString> OpenForWritingOnThisMachine(const QSet<QString>& files);

// An open file, closed when it goes.
class OpenFile {
public:
  enum class Mode {
    // Reading; never waits on a pipe or a device put in a file's place (the
    // caller looks at status() before reading).
    ReadWithoutWaiting,
    Read,
    // Writing at the end, made for the user alone when missing.
    AppendPrivate,
    // Writing from empty, made for the user alone when missing.
    RewritePrivate,
  };

  OpenFile() = default;
  static OpenFile open(const QString& path, Mode mode);
  // A new private file beside `target`, under a hidden temporary name of its
  // own written to `temporaryPath`, to be renamed into place once complete.
  static OpenFile createBeside(const QString& target, QString* temporaryPath);

  OpenFile(OpenFile&& other) noexcept;
  OpenFile& operator=(OpenFile&& other) noexcept;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile();

  bool isOpen() const { return m_handle >= 0; }
  // Why the file could not be opened.
  int error() const { return m_error; }

  Status status() const;
  // Up to `size` bytes, going on after interruptions: the count read, 0 at
  // the end, -1 with `*error` set on failure.
  qint64 read(char* buffer, qint64 size, int* error);
  // Everything from here to the end, appended to `bytes`.
  int readAll(QByteArray* bytes);
  // Every byte, going on after interruptions.
  int writeAll(const char* data, qint64 size);
  int sync();
  int close();
  bool setTimes(qint64 accessedNs, qint64 modifiedNs);
  void setPermissions(uint permissions);
  void giveCopyPermissions(const QString& path, uint sourcePermissions);
  // The system's handle, for QFile::open(int, …, DontCloseHandle): it stays
  // this object's to close.
  int handle() const { return m_handle; }

private:
  explicit OpenFile(int handle, int error) : m_handle(handle), m_error(error) {}
  int m_handle = -1;
  int m_error = 0;
};

} // namespace SystemFiles
