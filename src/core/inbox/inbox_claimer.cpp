/*
 * Watches the inbox folder and moves each complete file into this desk's claim sub-folder. Each
 * poll lists the plain files and records their size and modification time in m_lastLook. A file
 * counts as complete when the next poll sees the same non-zero size and time. Files open for
 * writing on this machine are skipped, and the rest are claimed by rename in name order.
 * m_leftAlone holds files given back, which poll skips until they change. ClaimFile and
 * GiveBackToInbox share freePath and atomicRename, so files move between inbox and claim folder by
 * rename only.
 */
#include "core/inbox/inbox_claimer.h"

#include "core/system/system_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace {

// Names under which programs write a file before giving it its real name.
bool isTemporaryName(const QString& name) {
  // Matched at the end of the name without regard to case, so "scan.PDF.Part" and "letter.doc~"
  // are both skipped on every poll.
  static const char* const kSuffixes[] = {".tmp", ".part", ".partial", ".crdownload", "~"};
  for (const char* suffix : kSuffixes)
    if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
      return true;
  return false;
}

// A rename that never falls back to a copy: either the file changes folder
// at once, or nothing happens.
bool atomicRename(const QString& from, const QString& to) {
  std::error_code error;
  // The error_code overload reports failure instead of throwing, so a refused rename only makes
  // this return false.
  std::filesystem::rename(QFile::encodeName(from).toStdString(),
                          QFile::encodeName(to).toStdString(), error);
  return !error;
}

// `name`, else "name (2).ext", "name (3).ext", … : the first not taken.
QString freePath(const QString& folder, const QString& name) {
  QString path = folder + QLatin1Char('/') + name;
  const QFileInfo info(name);
  const QString base = info.completeBaseName();
  const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
  // With "scan.pdf" and "scan (2).pdf" both taken, the loop returns "scan (3).pdf";
  // completeBaseName keeps inner dots, so "a.b.pdf" becomes "a.b (2).pdf", and a name without a
  // suffix becomes "name (2)".
  for (int n = 2; QFileInfo::exists(path); ++n)
    path = folder + QLatin1Char('/') + QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
  return path;
}

} // namespace

QString ClaimFolderOf(const QString& inbox, const QString& deskName) {
  return inbox + QStringLiteral("/.quorvane-") + deskName;
}

InboxClaimer::InboxClaimer(const QString& inbox, const QString& deskName)
    : m_inbox(QDir::cleanPath(inbox)), m_desk(deskName) {}

QString InboxClaimer::claimFolder() const {
  return ClaimFolderOf(m_inbox, m_desk);
}

QList<QueuedDocument> InboxClaimer::poll() {
  QList<QueuedDocument> claimed;
  const QDir dir(m_inbox);
  // An unset or vanished inbox returns before m_lastLook is replaced, so the looks already
  // recorded stay for the next poll.
  if (m_inbox.isEmpty() || !dir.exists())
    return claimed;
  // Hidden entries are left out: the desks' own sub-folders, and the hidden
  // names programs write under.
  const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
  QHash<QString, Look> looks;
  QSet<QString> complete;
  for (const QFileInfo& file : files) {
    // Links and temporary names never enter looks, so they are never claimed.
    if (file.isSymLink() || isTemporaryName(file.fileName()))
      continue;
    const Look look{file.size(), file.lastModified().toMSecsSinceEpoch()};
    looks.insert(file.absoluteFilePath(), look);
    const auto alone = m_leftAlone.constFind(file.absoluteFilePath());
    // A given-back file is skipped while it matches what leaveAlone recorded. Its look is still
    // stored above, so once it changes it needs one more unchanged look before it is claimed.
    if (alone != m_leftAlone.cend() && *alone == look)
      continue;
    // An empty file is one still being made.
    if (look.size > 0 && m_lastLook.value(file.absoluteFilePath()) == look)
      complete.insert(file.absoluteFilePath());
  }
  // Replacing the whole map drops files that have vanished, so a file that leaves and comes back
  // must again be seen twice.
  m_lastLook = looks;
  if (complete.isEmpty())
    return claimed;
  // The processes name the files by their real paths.
  QHash<QString, QString> realPaths;
  for (const QString& path : complete)
    realPaths.insert(path, QFileInfo(path).canonicalFilePath());
  const QList<QString> real = realPaths.values();
  const QSet<QString> written =
      SystemFiles::OpenForWritingOnThisMachine(QSet<QString>(real.begin(), real.end()));
  QStringList ready(complete.begin(), complete.end());
  ready.sort();
  for (const QString& path : ready) {
    // A file held for writing keeps its entry in m_lastLook, so it is claimed on a later poll once
    // it is released and unchanged.
    if (written.contains(realPaths.value(path)))
      continue;
    QString to;
    if (ClaimFile(path, claimFolder(), &to).ok()) {
      claimed.append(QueuedDocument{to, path});
      // Forgetting the claimed path means a new file later put under the same name must again pass
      // two looks.
      m_lastLook.remove(path);
    }
  }
  return claimed;
}

QList<QueuedDocument> InboxClaimer::claimedEarlier() const {
  QList<QueuedDocument> found;
  // The inbox path for each file is built from its current name, so a file stored as "name
  // (2).ext" would be given back under that name.
  const QFileInfoList files = QDir(claimFolder()).entryInfoList(QDir::Files, QDir::Name);
  for (const QFileInfo& file : files)
    found.append(
        QueuedDocument{file.absoluteFilePath(), m_inbox + QLatin1Char('/') + file.fileName()});
  return found;
}

void InboxClaimer::leaveAlone(const QString& inboxPath) {
  const QFileInfo file(inboxPath);
  m_leftAlone.insert(file.absoluteFilePath(),
                     Look{file.size(), file.lastModified().toMSecsSinceEpoch()});
}

Result ClaimFile(const QString& inboxPath, const QString& claimFolder, QString* claimedPath) {
  // mkpath creates the folder on the first claim and also succeeds when the folder already exists.
  if (!QDir().mkpath(claimFolder))
    return Result::failure(QStringLiteral("Impossible de créer le dossier ") + claimFolder);
  // Only this desk writes into its sub-folder: a free name stays free.
  const QString to = freePath(claimFolder, QFileInfo(inboxPath).fileName());
  if (!atomicRename(inboxPath, to))
    return Result::failure(QFileInfo(inboxPath).fileName() +
                           QStringLiteral(" a déjà été pris par un autre poste."));
  if (claimedPath)
    *claimedPath = to;
  return Result::success();
}

Result GiveBackToInbox(const QueuedDocument& document, QString* backPath) {
  const QFileInfo back(document.inboxPath);
  // back.path() is the inbox folder; if a new file now holds the former name, freePath picks "name
  // (2).ext" beside it.
  const QString to = freePath(back.path(), back.fileName());
  if (!atomicRename(document.path, to))
    return Result::failure(QStringLiteral("Impossible de remettre ") +
                           QFileInfo(document.path).fileName() +
                           QStringLiteral(" dans le dossier surveillé ") + back.path());
  if (backPath)
    *backPath = to;
  return Result::success();
}
