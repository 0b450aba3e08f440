#include "platform/shell/trash_linux.h"

#include "platform/shell/system_error_text.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Native(const QString& path) {
  return QFile::encodeName(path);
}

std::optional<struct stat> LStat(const QString& path) {
  struct stat st {};
  if (::lstat(Native(path).constData(), &st) != 0) {
    return std::nullopt;
  }
  return st;
}

std::optional<struct stat> Stat(const QString& path) {
  struct stat st {};
  if (::stat(Native(path).constData(), &st) != 0) {
    return std::nullopt;
  }
  return st;
}

QString ParentOf(const QString& path) {
  const int slash = path.lastIndexOf(QLatin1Char('/'));
  return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// The device of the nearest folder of the path that exists: where the path
// would live once created.
dev_t DeviceOfNearest(QString path) {
  for (;;) {
    if (const auto st = Stat(path)) {
      return st->st_dev;
    }
    if (path == QLatin1String("/")) {
      return 0;
    }
    path = ParentOf(path);
  }
}

// The top folder of the file system that holds the folder.
QString MountPointOf(QString folder) {
  const auto start = Stat(folder);
  if (!start) {
    return QString();
  }
  while (folder != QLatin1String("/")) {
    const QString parent = ParentOf(folder);
    const auto st = Stat(parent);
    if (!st || st->st_dev != start->st_dev) {
      return folder;
    }
    folder = parent;
  }
  return folder;
}

// A private folder of ours: made when missing, refused when it is a link or
// something else than a folder (someone could have planted it).
bool EnsurePrivateFolder(const QString& path, int* error) {
  if (::mkdir(Native(path).constData(), 0700) != 0 && errno != EEXIST) {
    *error = errno;
    return false;
  }
  const auto st = LStat(path);
  if (!st) {
    *error = errno;
    return false;
  }
  if (!S_ISDIR(st->st_mode) || st->st_uid != ::getuid()) {
    *error = EACCES;
    return false;
  }
  return true;
}

bool EnsureTrashLayout(const QString& trash, int* error) {
  return EnsurePrivateFolder(trash, error) &&
         EnsurePrivateFolder(trash + QLatin1String("/files"), error) &&
         EnsurePrivateFolder(trash + QLatin1String("/info"), error);
}

// The trash at the top of another file system: the shared one the
// administrator made ($topdir/.Trash with the sticky bit, not a link), else
// our own $topdir/.Trash-$uid.
QString TopdirTrash(const QString& topdir, int* error) {
  const QString uid = QString::number(::getuid());
  const QString base = topdir == QLatin1String("/") ? QString() : topdir;
  const QString shared = base + QLatin1String("/.Trash");
  if (const auto st = LStat(shared); st && S_ISDIR(st->st_mode) && (st->st_mode & S_ISVTX)) {
    const QString mine = shared + QLatin1Char('/') + uid;
    int ignored = 0;
    if (EnsureTrashLayout(mine, &ignored)) {
      return mine;
    }
  }
  const QString own = base + QLatin1String("/.Trash-") + uid;
  if (EnsureTrashLayout(own, error)) {
    return own;
  }
  return QString();
}

// The name the item takes in the trash: its own name, cut short enough for
// "<name>.trashinfo" to be a valid file name, numbered when taken.
QString TrashName(const QString& name, int number) {
  QString stem = name;
  QString suffix;
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot > 0) {
    stem = name.left(dot);
    suffix = name.mid(dot);
  }
  while (!stem.isEmpty() && Native(stem + suffix).size() > 200) {
    stem.chop(1);
  }
  if (number > 1) {
    stem += QLatin1Char('.') + QString::number(number);
  }
  return stem + suffix;
}

} // namespace

QString FreedesktopTrash::homeTrashFolder() {
  QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
  if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome)) {
    dataHome = QDir::homePath() + QLatin1String("/.local/share");
  }
  return QDir::cleanPath(dataHome) + QLatin1String("/Trash");
}

QByteArray FreedesktopTrash::encodeTrashPath(const QString& path) {
  // Byte by byte, so that a name the file system holds in another encoding
  // than UTF-8 still comes back as it was.
  static const char hex[] = "0123456789ABCDEF";
  QByteArray out;
  for (const char c : Native(path)) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~' ||
        byte == '/') {
      out += c;
    } else {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 0xF];
    }
  }
  return out;
}

Result FreedesktopTrash::moveToTrash(const QString& path) const {
  const auto fail = [&path](const QString& reason) {
    return Result::failure(
        QStringLiteral("Impossible de mettre « %1 » à la corbeille : %2.").arg(path, reason));
  };
  if (path.trimmed().isEmpty()) {
    return fail(QStringLiteral("aucun chemin n'a été indiqué"));
  }
  const QString item = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  if (item == QLatin1String("/")) {
    return fail(QStringLiteral("la racine du disque ne peut pas être mise à la corbeille"));
  }
  const auto itemStat = LStat(item);
  if (!itemStat) {
    return fail(SystemErrorText(errno));
  }

  const QString homeTrash = homeTrashFolder();
  if (item == homeTrash || item.startsWith(homeTrash + QLatin1Char('/'))) {
    return fail(QStringLiteral("l'élément est déjà dans la corbeille"));
  }
  if (homeTrash.startsWith(item + QLatin1Char('/'))) {
    return fail(QStringLiteral("le dossier contient la corbeille elle-même"));
  }

  // Where the item goes and how its .trashinfo names it: an absolute path in
  // the home trash, a path relative to the top of the file system elsewhere.
  QString trash;
  QString infoPath;
  const QString dataHome = ParentOf(homeTrash);
  int error = 0;
  if (DeviceOfNearest(dataHome) == itemStat->st_dev) {
    if (!QDir().mkpath(dataHome)) {
      return fail(QStringLiteral("la corbeille « %1 » ne peut pas être créée").arg(homeTrash));
    }
    if (!EnsureTrashLayout(homeTrash, &error)) {
      return fail(QStringLiteral("la corbeille « %1 » ne peut pas être créée (%2)")
                      .arg(homeTrash, SystemErrorText(error)));
    }
    trash = homeTrash;
    infoPath = item;
  } else {
    const QString topdir = MountPointOf(ParentOf(item));
    if (topdir.isEmpty()) {
      return fail(SystemErrorText(errno));
    }
    trash = TopdirTrash(topdir, &error);
    if (trash.isEmpty()) {
      return fail(
          QStringLiteral("ce disque n'a pas de corbeille et aucune ne peut y être créée (%1)")
              .arg(SystemErrorText(error)));
    }
    infoPath = topdir == QLatin1String("/") ? item.mid(1) : item.mid(topdir.size() + 1);
  }

  // The .trashinfo is written first and claimed exclusively: it reserves the
  // name, and a crash before the move leaves an orphan note, never an item
  // nobody can restore.
  const QByteArray info =
      "[Trash Info]\nPath=" + encodeTrashPath(infoPath) + "\nDeletionDate=" +
      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1() +
      "\n";
  const QString name = QFileInfo(item).fileName();
  for (int number = 1; number < 100000; ++number) {
    const QString trashName = TrashName(name, number);
    const QString target = trash + QLatin1String("/files/") + trashName;
    if (LStat(target)) {
      continue;
    }
    QFile infoFile(trash + QLatin1String("/info/") + trashName + QLatin1String(".trashinfo"));
    if (!infoFile.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      if (infoFile.exists()) {
        continue;
      }
      return fail(QStringLiteral("la note de la corbeille ne peut pas être écrite (%1)")
                      .arg(infoFile.errorString()));
    }
    const bool written = infoFile.write(info) == info.size() && infoFile.flush();
    ::fsync(infoFile.handle());
    infoFile.close();
    if (!written) {
      infoFile.remove();
      return fail(QStringLiteral(
          "la note de la corbeille ne peut pas être écrite (le disque est plein ?)"));
    }
    if (::rename(Native(item).constData(), Native(target).constData()) != 0) {
      const int renameError = errno;
      infoFile.remove();
      return fail(SystemErrorText(renameError));
    }
    return Result::success();
  }
  return fail(QStringLiteral("trop d'éléments du même nom sont déjà dans la corbeille"));
}
