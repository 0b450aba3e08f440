/*
 * Answers the SystemFiles calls for Linux with POSIX and Linux system calls on paths encoded by
 * QFile::encodeName, and turns every failure into an errno value or a Status of kind Missing
 * carrying that value. Every stat result passes through statusFrom, so all Status values share one
 * kind mapping, one permission mask and nanosecond times. The path and handle forms of the
 * permission helpers share copyMode and groupForNewFileIn, so both follow the same umask and
 * set-group-ID rules. OpenFile owns one descriptor: a move hands it over and leaves -1 behind, and
 * the destructor closes it, so a descriptor taken through handle() must not be closed anywhere
 * else.
 */
#include "core/system/system_files.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <utility>

namespace SystemFiles {

namespace {

QByteArray encoded(const QString& path) {
  return QFile::encodeName(path);
}

// EIO is the fallback so that a failure is never reported as 0, which callers read as success.
int lastError() {
  return errno != 0 ? errno : EIO;
}

// Seconds are widened to qint64 before the multiply. Example: 2 s and 500 ns give 2000000500.
qint64 nanoseconds(const struct timespec& at) {
  return qint64(at.tv_sec) * 1000000000 + at.tv_nsec;
}

struct timespec timespecOf(qint64 ns) {
  struct timespec at;
  // C++ division truncates toward zero, so a negative count leaves a negative remainder; one
  // second is borrowed to bring it into 0..999999999, as timespec needs. Example: -1 ns gives
  // seconds 0 and rest -1, which become tv_sec -1 and tv_nsec 999999999.
  qint64 seconds = ns / 1000000000;
  qint64 rest = ns % 1000000000;
  if (rest < 0) {
    rest += 1000000000;
    --seconds;
  }
  at.tv_sec = time_t(seconds);
  at.tv_nsec = long(rest);
  return at;
}

Status statusFrom(const struct stat& st) {
  Status status;
  // Anything that is neither a regular file nor a folder (a device, pipe or socket, or a link seen
  // through lstat) is Other.
  status.kind = S_ISREG(st.st_mode) ? Kind::File : S_ISDIR(st.st_mode) ? Kind::Folder : Kind::Other;
  status.size = qint64(st.st_size);
  // The file-type bits are dropped; the set-user-ID, set-group-ID and sticky bits stay along with
  // the permission bits.
  status.permissions = uint(st.st_mode & 07777);
  status.device = quint64(st.st_dev);
  status.inode = quint64(st.st_ino);
  status.accessedNs = nanoseconds(st.st_atim);
  status.modifiedNs = nanoseconds(st.st_mtim);
  status.changedNs = nanoseconds(st.st_ctim);
  return status;
}

// kind keeps its default Missing and every other field stays zero, so an error always arrives with
// kind Missing.
Status missing(int error) {
  Status status;
  status.error = error;
  return status;
}

// The process's umask, read without changing it (the kernel reports it since
// Linux 4.7); where it cannot be read, set and put back at once.
mode_t currentUmask() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly)) {
    // The line reads like "Umask:\t0022"; its digits are parsed in base 8, giving 022.
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (line.startsWith("Umask:")) {
        bool ok = false;
        const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
        if (ok)
          return mode_t(mask & 0777);
      }
    }
  }
  // umask() can only be read by setting it, so a placeholder mask is set and the old one is put
  // back at once.
  const mode_t mask = umask(022);
  umask(mask);
  return mask;
}

// The group a file made in `folder` gets: the folder's own when it passes its
// group on (set-group-ID), else the user's.
gid_t groupForNewFileIn(const QString& folder) {
  struct stat st;
  // stat follows links, so a link to a folder reports that folder's group and set-group-ID bit.
  if (stat(encoded(folder).constData(), &st) == 0 && (st.st_mode & S_ISGID))
    return st.st_gid;
  return getegid();
}

mode_t copyMode(uint sourcePermissions) {
  // Example: a source of 04755 under umask 022 gives 0755. The 0777 mask drops the set-ID and
  // sticky bits, and the umask then clears the group and other write bits.
  return mode_t(sourcePermissions) & 0777 & ~currentUmask();
}

bool isFolderEntry(int folderHandle, const dirent* entry) {
  // When d_type is filled in, most entries are judged without any system call.
  if (entry->d_type == DT_DIR)
    return true;
  if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK)
    return false;
  // The entry does not say (some network and older file systems), or it is a
  // link, which counts as a folder when it leads to one.
  struct stat st;
  // Flags 0 makes fstatat follow a link, and it resolves the name relative to the open folder, so
  // no full path has to be built.
  return fstatat(folderHandle, entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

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

QString readLink(const QByteArray& link) {
  char target[4096];
  const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
  return n > 0 ? QFile::decodeName(QByteArray(target, int(n))) : QString();
}

bool openForWriting(const QByteArray& fdinfo) {
  QFile file(QFile::decodeName(fdinfo));
  if (!file.open(QIODevice::ReadOnly))
    return false;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (!line.startsWith("flags:"))
      continue;
    bool ok = false;
    // fdinfo flags are octal. O_ACCMODE isolates the access mode, so O_WRONLY and O_RDWR both
    // count as writing. Only the first flags line is looked at.
    const int flags = line.mid(6).trimmed().toInt(&ok, 8);
    return ok && (flags & O_ACCMODE) != O_RDONLY;
  }
  return false;
}

} // namespace

Status StatusOf(const QString& path, Links links) {
  // stat on an empty path fails with ENOENT anyway; the same answer is given here without a system
  // call.
  if (path.isEmpty())
    return missing(ENOENT);
  struct stat st;
  const QByteArray name = encoded(path);
  const int rc =
      links == Links::Follow ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st);
  return rc == 0 ? statusFrom(st) : missing(lastError());
}

Status StatusOfEntry(const QString& folder, std::string_view name) {
  // The name is appended as raw bytes, not re-encoded, so an entry whose name is not valid in the
  // locale's encoding is still found.
  const QByteArray path = encoded(folder) + '/' + QByteArray(name.data(), qsizetype(name.size()));
  struct stat st;
  return ::stat(path.constData(), &st) == 0 ? statusFrom(st) : missing(lastError());
}

int MakeFolder(const QString& path) {
  // The umask narrows 0777, and that is how the folder gets the permissions any new folder of the
  // user gets.
  return ::mkdir(encoded(path).constData(), 0777) == 0 ? 0 : lastError();
}

int RemoveFile(const QString& path) {
  return ::unlink(encoded(path).constData()) == 0 ? 0 : lastError();
}

int RemoveEmptyFolder(const QString& path) {
  return ::rmdir(encoded(path).constData()) == 0 ? 0 : lastError();
}

// File systems that refuse RENAME_NOREPLACE (some network and FUSE ones) get
// link() + unlink(), which is just as safe; where links are impossible too
// (FAT), the target is checked just before a plain rename.
int RenameWithoutReplacing(const QString& from, const QString& to) {
  const QByteArray source = encoded(from);
  const QByteArray target = encoded(to);
  // RENAME_NOREPLACE checks the target and renames in one kernel step.
  if (renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
    return 0;
  const int error = errno;
  // Only the errors that mean the flag is unsupported go on to the fallbacks; EEXIST, ENOENT,
  // EXDEV and the others are returned as they are.
  if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
    return error;
  // link() fails with EEXIST when the target exists, so nothing is replaced. The old name is then
  // removed, and whatever unlink returns, the call reports 0.
  if (link(source.constData(), target.constData()) == 0) {
    unlink(source.constData());
    return 0;
  }
  const int linkError = errno;
  // Errors such as EEXIST or EXDEV from link are final; only a file system without hard links goes
  // on to the last step.
  if (linkError != EPERM && linkError != EOPNOTSUPP && linkError != ENOSYS)
    return linkError;
  struct stat st;
  // lstat is used so that even a dangling link at the target counts as taken.
  if (lstat(target.constData(), &st) == 0)
    return EEXIST;
  // rename itself would replace the target; only the check just above makes it refuse.
  return ::rename(source.constData(), target.constData()) == 0 ? 0 : lastError();
}

int RenameReplacing(const QString& from, const QString& to) {
  return ::rename(encoded(from).constData(), encoded(to).constData()) == 0 ? 0 : lastError();
}

void SyncFolder(const QString& folder) {
  // O_DIRECTORY refuses anything but a folder. A failure to open or to sync is not reported.
  const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

int SyncHandle(int handle) {
  return ::fsync(handle) == 0 ? 0 : lastError();
}

bool SetTimes(const QString& path, std::optional<qint64> accessedNs, qint64 modifiedNs) {
  struct timespec times[2];
  if (accessedNs) {
    times[0] = timespecOf(*accessedNs);
  } else {
    // With UTIME_OMIT in tv_nsec, the access time is left as it is and tv_sec is ignored.
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
  }
  times[1] = timespecOf(modifiedNs);
  // Flags 0 follows a link, so the times of what it leads to are set.
  return utimensat(AT_FDCWD, encoded(path).constData(), times, 0) == 0;
}

void GiveCopyPermissions(const QString& path, uint sourcePermissions) {
  const QByteArray name = encoded(path);
  chmod(name.constData(), copyMode(sourcePermissions));
  // The group comes from the folder that holds the path, and uid -1 leaves the owner unchanged.
  if (lchown(name.constData(), uid_t(-1), groupForNewFileIn(QFileInfo(path).absolutePath())) != 0) {
    // not a group of this user: the file keeps the one it has
  }
}

qint64 LongestNameIn(const QString& folder) {
  // pathconf returns -1 both on error and when there is no limit; in either case 255 is used.
  const long limit = ::pathconf(encoded(folder).constData(), _PC_NAME_MAX);
  return limit > 0 ? qint64(limit) : 255;
}

QString ProgramFilePath() {
  // canonicalFilePath resolves the /proc link to the executable's real path, and gives an empty
  // string when it cannot.
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString UserName() {
  // The lookup uses the effective user ID, so the name returned is the identity the program runs
  // as.
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
    return QString::fromLocal8Bit(pw->pw_name);
  return QString();
}

bool IsOnNetworkFileSystem(const QString& folder) {
  struct statfs fs;
  if (folder.isEmpty() || statfs(encoded(folder).constData(), &fs) != 0)
    return false;
  // f_type is masked to 32 bits so that a value sign-extended into a 64-bit field still equals the
  // table's 32-bit constants.
  const auto type = static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFul;
  for (unsigned long network : kNetworkFileSystems)
    if (type == network)
      return true;
  return false;
}

bool ForEachSubfolder(const QString& folder, const std::function<bool(const char*, size_t)>& accept,
                      const std::function<void(const char*, size_t)>& take) {
  if (folder.isEmpty())
    return false;
  DIR* dir = opendir(encoded(folder).constData());
  if (!dir)
    return false;
  const int fd = dirfd(dir);
  // Every entry, . and .. included, reaches accept first; the stat inside isFolderEntry is paid
  // only for the names accept lets through.
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    const size_t n = strlen(name);
    if (accept(name, n) && isFolderEntry(fd, entry))
      take(name, n);
  }
  // true is returned even when no entry was taken, because readdir gives no sign that tells an
  // error apart from the end of the folder.
  closedir(dir);
  return true;
}

QSet<QString> OpenForWritingOnThisMachine(const QSet<QString>& files) {
  QSet<QString> written;
  DIR* proc = ::opendir("/proc");
  if (!proc)
    return written;
  while (const dirent* process = ::readdir(proc)) {
    const QByteArray pid(process->d_name);
    // Only /proc entries that start with a digit from 1 to 9 are process folders; self,
    // thread-self and the other named entries are skipped.
    if (pid.isEmpty() || pid.front() < '1' || pid.front() > '9')
      continue;
    const QByteArray fdFolder = "/proc/" + pid + "/fd";
    DIR* fds = ::opendir(fdFolder.constData());
    if (!fds)
      continue; // another user's process: its size has to settle instead
    while (const dirent* fd = ::readdir(fds)) {
      // This skips . and .., since descriptor entries are plain numbers.
      if (fd->d_name[0] == '.')
        continue;
      // Each fd entry is a link to the open file's path. Only exact string matches against `files`
      // count, which is why the caller passes real paths.
      const QString target = readLink(fdFolder + '/' + fd->d_name);
      if (target.isEmpty() || !files.contains(target))
        continue;
      // The access mode comes from the fdinfo file of the same descriptor, so a file held open
      // only for reading is not counted.
      if (openForWriting("/proc/" + pid + "/fdinfo/" + fd->d_name))
        written.insert(target);
    }
    ::closedir(fds);
  }
  ::closedir(proc);
  return written;
}

OpenFile OpenFile::open(const QString& path, Mode mode) {
  const QByteArray name = encoded(path);
  int fd = -1;
  switch (mode) {
  case Mode::ReadWithoutWaiting:
    // A pipe with no writer would hold open() for good.
    fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
      // O_NONBLOCK was needed only while opening, so it is cleared so that reads block as usual.
      // If fcntl fails, the descriptor stays non-blocking.
      const int flags = ::fcntl(fd, F_GETFL);
      if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    break;
  case Mode::Read:
    fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    break;
  case Mode::AppendPrivate:
    // The 0600 mode applies only when the file is created; an existing file keeps its permissions.
    fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    break;
  case Mode::RewritePrivate:
    fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    break;
  }
  // A failed open gives handle -1 together with the errno, so isOpen() is false and error() says
  // why.
  return fd >= 0 ? OpenFile(fd, 0) : OpenFile(-1, lastError());
}

OpenFile OpenFile::createBeside(const QString& target, QString* temporaryPath) {
  const QFileInfo targetInfo(target);
  // The name starts with a dot and lies in the target's own folder, so the later rename stays on
  // one file system. mkostemp replaces the six trailing X's with unique characters.
  QByteArray temp = encoded(targetInfo.absolutePath() + QStringLiteral("/.") +
                            targetInfo.fileName() + QStringLiteral(".quorvane-XXXXXX"));
  // mkostemp creates the file exclusively with mode 0600 and rewrites temp in place, so temp then
  // holds the name it made.
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0)
    return OpenFile(-1, lastError());
  *temporaryPath = QFile::decodeName(temp);
  return OpenFile(fd, 0);
}

OpenFile::OpenFile(OpenFile&& other) noexcept
    : m_handle(std::exchange(other.m_handle, -1)), m_error(other.m_error) {}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  // The self-check stops a self-move from closing its own descriptor; otherwise the descriptor
  // held so far is closed before the other's is taken over.
  if (this != &other) {
    close();
    m_handle = std::exchange(other.m_handle, -1);
    m_error = other.m_error;
  }
  return *this;
}

OpenFile::~OpenFile() {
  close();
}

Status OpenFile::status() const {
  struct stat st;
  if (m_handle < 0)
    return missing(EBADF);
  return ::fstat(m_handle, &st) == 0 ? statusFrom(st) : missing(lastError());
}

qint64 OpenFile::read(char* buffer, qint64 size, int* error) {
  for (;;) {
    const ssize_t got = ::read(m_handle, buffer, size_t(size));
    if (got >= 0)
      return qint64(got);
    // EAGAIN is retried like EINTR, so the call returns only with data, at end of file, or with
    // some other error.
    if (errno == EINTR || errno == EAGAIN)
      continue;
    *error = lastError();
    return -1;
  }
}

int OpenFile::readAll(QByteArray* bytes) {
  // A 16 KiB stack buffer is used. Bytes read before a failure stay appended to `bytes`.
  char buffer[16384];
  for (;;) {
    int error = 0;
    const qint64 got = read(buffer, sizeof buffer, &error);
    if (got < 0)
      return error;
    if (got == 0)
      return 0;
    bytes->append(buffer, got);
  }
}

int OpenFile::writeAll(const char* data, qint64 size) {
  for (qint64 done = 0; done < size;) {
    // write may take fewer bytes than asked for, so the loop resumes at `done` until every byte is
    // written.
    const ssize_t put = ::write(m_handle, data + done, size_t(size - done));
    if (put < 0) {
      if (errno == EINTR)
        continue;
      return lastError();
    }
    done += qint64(put);
  }
  return 0;
}

int OpenFile::sync() {
  return ::fsync(m_handle) == 0 ? 0 : lastError();
}

int OpenFile::close() {
  if (m_handle < 0)
    return 0;
  // The handle becomes -1 whether or not close succeeds, because Linux releases the descriptor
  // either way; a second close then returns 0.
  const int rc = ::close(m_handle);
  m_handle = -1;
  return rc == 0 ? 0 : lastError();
}

bool OpenFile::setTimes(qint64 accessedNs, qint64 modifiedNs) {
  // Unlike SetTimes, both times are always set here; there is no way to leave one as it is.
  const struct timespec times[2] = {timespecOf(accessedNs), timespecOf(modifiedNs)};
  return futimens(m_handle, times) == 0;
}

void OpenFile::setPermissions(uint permissions) {
  // The 07777 mask keeps the set-ID and sticky bits, and no umask is applied. A failure is not
  // reported.
  fchmod(m_handle, mode_t(permissions & 07777));
}

void OpenFile::giveCopyPermissions(const QString& path, uint sourcePermissions) {
  // This works on the open descriptor, so it changes the file that was opened even when the path
  // now names something else.
  fchmod(m_handle, copyMode(sourcePermissions));
  if (fchown(m_handle, uid_t(-1), groupForNewFileIn(QFileInfo(path).absolutePath())) != 0) {
    // not a group of this user: the file keeps the one it has
  }
}

} // namespace SystemFiles
