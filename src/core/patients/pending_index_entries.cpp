/*
 * Keeps the index entries that could not be written at filing time in a JSON array file named
 * after the settings file, and replays them later. add loads the whole list, appends and saves it
 * back, so a file that fails to load is never replaced. complete loads the list, tries each entry
 * with WriteIndexEntry in its Late mode under a short lock wait, and rewrites the file only when
 * the list changed. An empty list removes the file, and that absence is what isEmpty tests.
 * PendingEntryMessage turns a failed save, and the result of keeping its entry, into the text
 * shown to the user.
 */
#include "core/patients/pending_index_entries.h"

#include "core/files/safe_write.h"
#include "core/settings/ini_storage.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Long enough to see a lock left empty twice, short enough for a timer.
constexpr int kRetryWaitMs = 100;

// One JSON object per entry, under fixed keys that fromJson reads back. The filing time is kept as
// Qt::ISODate text, which holds whole seconds and no milliseconds.
QJsonObject toJson(const DatedIndexEntry& dated) {
  const IndexEntry& entry = dated.entry;
  return QJsonObject{{QStringLiteral("folder"), dated.folder},
                     {QStringLiteral("surname"), entry.identity.surname},
                     {QStringLiteral("firstName"), entry.identity.firstName},
                     {QStringLiteral("birthDate"), entry.identity.dateText},
                     {QStringLiteral("prefix"), entry.prefix},
                     {QStringLiteral("fileName"), entry.documentName},
                     {QStringLiteral("filedAt"), dated.at.toString(Qt::ISODate)}};
}

// A missing or non-string field comes back as an empty string, and an unparsable time as an
// invalid QDateTime. load drops the entries with no folder or no valid time.
DatedIndexEntry fromJson(const QJsonObject& o) {
  DatedIndexEntry dated;
  dated.folder = o.value(QStringLiteral("folder")).toString();
  dated.entry.identity.surname = o.value(QStringLiteral("surname")).toString();
  dated.entry.identity.firstName = o.value(QStringLiteral("firstName")).toString();
  dated.entry.identity.dateText = o.value(QStringLiteral("birthDate")).toString();
  dated.entry.prefix = o.value(QStringLiteral("prefix")).toString();
  dated.entry.documentName = o.value(QStringLiteral("fileName")).toString();
  dated.at = QDateTime::fromString(o.value(QStringLiteral("filedAt")).toString(), Qt::ISODate);
  return dated;
}

} // namespace

PendingIndexEntries::PendingIndexEntries(const QString& settingsFile)
    : m_path(pathFor(settingsFile)) {}

// For a settings file /home/u/reglages.ini this gives /home/u/reglages.index-en-attente.json, and
// completeBaseName keeps any inner dots. An empty settings path gives an empty path, which makes
// load fail and isEmpty report true.
QString PendingIndexEntries::pathFor(const QString& settingsFile) {
  if (settingsFile.isEmpty())
    return QString();
  const QFileInfo info(settingsFile);
  return info.path() + QLatin1Char('/') + info.completeBaseName() +
         QStringLiteral(".index-en-attente.json");
}

// The list is cleared first, so a caller never keeps stale entries on failure. A missing file and
// a file of only whitespace both mean nothing is pending. Unreadable text or JSON that is not an
// array fails; add and complete stop on that failure, so the file stays as it is.
Result PendingIndexEntries::load(QList<DatedIndexEntry>& entries) const {
  entries.clear();
  if (m_path.isEmpty())
    return Result::failure(QStringLiteral("aucun fichier de réglages n'est connu"));
  const IniFileText read = IniReadFile(m_path);
  if (read.state == IniFileText::State::Missing)
    return Result::success();
  if (read.state == IniFileText::State::Unreadable)
    return Result::failure(QStringLiteral("Impossible de lire %1 : %2.").arg(m_path, read.error));
  if (read.text.trimmed().isEmpty())
    return Result::success();
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(read.text.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isArray())
    return Result::failure(
        QStringLiteral("Le fichier %1 est illisible : il est laissé tel quel.").arg(m_path));
  // An element that is not an object reads as an empty object. Each entry lacking a folder or a
  // valid time is skipped without failing the load.
  for (const QJsonValue& value : doc.array()) {
    const DatedIndexEntry entry = fromJson(value.toObject());
    if (!entry.folder.isEmpty() && entry.at.isValid())
      entries.append(entry);
  }
  return Result::success();
}

// An empty list removes the file instead of writing an empty array, so the file's existence alone
// tells isEmpty whether anything waits. A file already gone counts as success.
Result PendingIndexEntries::save(const QList<DatedIndexEntry>& entries) {
  if (entries.isEmpty()) {
    if (!QFileInfo::exists(m_path) || QFile::remove(m_path))
      return Result::success();
    return Result::failure(QStringLiteral("Impossible de supprimer ") + m_path);
  }
  QJsonArray array;
  for (const DatedIndexEntry& entry : entries)
    array.append(toJson(entry));
  // UTF-8 with its mark, as a text file holding names with accents.
  const QByteArray bytes =
      QByteArray("\xEF\xBB\xBF", 3) + QJsonDocument(array).toJson(QJsonDocument::Indented);
  // On failure the writer's own error follows the message after a \r line break, as in the other
  // messages here.
  const Result written = WriteFileSafely(m_path, bytes);
  if (!written)
    return Result::failure(QStringLiteral("Impossible d'écrire dans ") + m_path +
                           QLatin1Char('\r') + written.error());
  return Result::success();
}

// Read, append, rewrite. A failed load returns before save, so an unreadable file is never
// replaced by a list holding only the new entry.
Result PendingIndexEntries::add(const DatedIndexEntry& entry) {
  QList<DatedIndexEntry> entries;
  if (Result r = load(entries); !r)
    return r;
  entries.append(entry);
  return save(entries);
}

// This checks only that the file exists, without reading it. A file that exists but cannot be
// parsed still counts as not empty.
bool PendingIndexEntries::isEmpty() const {
  return m_path.isEmpty() || !QFileInfo::exists(m_path);
}

// An empty list returns success with nothing written and leaves the file untouched.
PendingIndexEntries::Completion PendingIndexEntries::complete() {
  Completion done;
  QList<DatedIndexEntry> entries;
  if (Result r = load(entries); !r) {
    done.status = r;
    return done;
  }
  if (entries.isEmpty())
    return done;
  QList<DatedIndexEntry> kept;
  for (const DatedIndexEntry& entry : entries) {
    // In Late mode an index written since this entry only gains the day's document where that day
    // has none. kRetryWaitMs bounds the wait on a busy lock.
    const IndexSaveOutcome out = WriteIndexEntry(entry, IndexWriteMode::Late, kRetryWaitMs);
    // An entry is kept after any failure other than a missing folder, and also when its folder's
    // parent directory is missing too. If /data/P/DUPONT is gone while /data/P exists, the entry
    // is dropped; if /data/P is gone as well, it is kept.
    if (out.status)
      done.written.append(entry);
    else if (!out.folderMissing || !QFileInfo(QFileInfo(entry.folder).path()).isDir())
      kept.append(entry); // a folder gone with its data folder (a share down) comes back
  }
  // The file is rewritten only when some entry left the list, so a pass where every write fails
  // leaves it unchanged. If that rewrite fails, status reports it, and the entries just written
  // stay in the file for a later pass.
  done.stillPending = int(kept.size());
  if (kept.size() != entries.size())
    done.status = save(kept);
  return done;
}

// The message names the document, its folder and the save's error, joined by \r line breaks. The
// closing sentence depends on whether keeping the entry succeeded, and quotes that failure when it
// did not.
QString PendingEntryMessage(const IndexSaveOutcome& failed, const Result& kept) {
  const QString what =
      QStringLiteral("Le document « %1 » est classé dans %2, mais son index n'a "
                     "pas pu être mis à jour :\r%3\r\r")
          .arg(failed.entry.entry.documentName, failed.entry.folder, failed.status.error());
  if (kept)
    return what + QStringLiteral("L'entrée est gardée et sera écrite dans l'index dès que "
                                 "possible.");
  return what + QStringLiteral("L'entrée n'a pas pu être gardée (%1) : reconstruisez l'index de "
                               "ce dossier.")
                    .arg(kept.error());
}
