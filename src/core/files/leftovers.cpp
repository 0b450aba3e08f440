#include "core/files/leftovers.h"

#include "core/system/system_files.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString kIndexName = QStringLiteral("_INDEX.INI");

// Six random letters or digits after a dot. Six lower-case letters make a
// word ("_INDEX.INI.backup", a copy someone kept by hand) and are left alone.
bool isSuffixOf(const QString& fileName, const QString& ownFile) {
  static const QRegularExpression random(QStringLiteral("^\\.[A-Za-z0-9]{6}$"));
  static const QRegularExpression word(QStringLiteral("^\\.[a-z]{6}$"));
  if (fileName.size() != ownFile.size() + 7 || !fileName.startsWith(ownFile))
    return false;
  const QStringView suffix = QStringView(fileName).mid(ownFile.size());
  return random.match(suffix).hasMatch() && !word.match(suffix).hasMatch();
}

} // namespace

bool IsOwnLeftover(const QString& fileName, const QStringList& ownFiles) {
  static const QRegularExpression partialCopy(QStringLiteral("^\\..+\\.quorvane-[A-Za-z0-9]{6}$"));
  static const QRegularExpression oldNote(QStringLiteral("^\\.quorvane-[A-Za-z0-9]{6}\\.rtf$"));
  if (partialCopy.match(fileName).hasMatch() || oldNote.match(fileName).hasMatch())
    return true;
  if (isSuffixOf(fileName, kIndexName))
    return true;
  for (const QString& own : ownFiles)
    if (!own.isEmpty() && isSuffixOf(fileName, own))
      return true;
  return false;
}

int RemoveOwnLeftovers(const QString& folder, const QDateTime& cutoff,
                       const QStringList& ownFiles) {
  if (folder.isEmpty())
    return 0;
  const QStringList names =
      QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
  const qint64 cutoffNs = cutoff.toSecsSinceEpoch() * 1000000000;
  int removed = 0;
  for (const QString& name : names) {
    if (!IsOwnLeftover(name, ownFiles))
      continue;
    const QString path = folder + QLatin1Char('/') + name;
    const SystemFiles::Status status = SystemFiles::StatusOf(path, SystemFiles::Links::Keep);
    // The status change time: a copy sets its file's modification time back
    // to the document's own before taking its name, and nobody can set this
    // one back.
    if (status.kind != SystemFiles::Kind::File || status.changedNs >= cutoffNs ||
        status.modifiedNs >= cutoffNs)
      continue;
    if (SystemFiles::RemoveFile(path) == 0)
      ++removed;
  }
  return removed;
}

QDateTime LeftoverCutoff() {
  return QDateTime::currentDateTime().addSecs(-3600);
}
