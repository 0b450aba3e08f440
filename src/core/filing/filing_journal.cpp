/*
 * Keeps one desk's filing journal: each event of a filing or an undo is one compact JSON line
 * appended to a month file, and reading replays those lines into JournalFiling records.
 * recordStart writes the first line and gives the filing its id; recordFiled, recordEnd,
 * recordUndoStart, recordUndone and recordUndoAbandoned append later lines with the same id. Every
 * one of them writes into the month file of filing.at, so all lines of one filing share a file
 * even when it ends in the next month. filingsOfMonth parses each line and applyLine folds it into
 * the list; filingsOfDay, unfinished and find build on that. Pasted notes are kept aside as RTF
 * files under notes/.
 */
#include "core/filing/filing_journal.h"

#include "core/filing/file_document.h"
#include "core/settings/settings_paths.h"
#include "core/system/system_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSysInfo>
#include <QUuid>

#include <cstring>

namespace {

// Written as the origin of a pasted note; reading ignores origin for pasted lines, so this text
// never comes back into a JournalFiling.
const QString kPastedOrigin = QStringLiteral("pasted note");

// A plain piece of a file name: no separator, never "." or "..".
QString plainName(QString name, const QString& fallback) {
  // A slash becomes an underscore and NUL characters are dropped, so "a/b" gives "a_b"; a name
  // left empty by that also takes the fallback.
  name.replace(QLatin1Char('/'), QLatin1Char('_')).remove(QChar(0));
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
    return fallback;
  return name;
}

QString timeText(const QDateTime& at) {
  if (!at.isValid())
    return QString();
  // Converting to its own offset keeps the local time but makes the text carry the offset, such as
  // "+01:00" after the milliseconds.
  return at.toOffsetFromUtc(at.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QDateTime timeFrom(const QJsonValue& value) {
  const QString text = value.toString();
  if (text.isEmpty())
    return QDateTime();
  // Times come back as local time; a missing or empty value gives an invalid QDateTime, which is
  // how the optional times read when they were not written.
  return QDateTime::fromString(text, Qt::ISODateWithMs).toLocalTime();
}

// Index bytes kept as text: each byte is one character of the same code
// (Latin-1), so the file reads as it stands, accents of a Windows-1252 index
// included, and comes back byte for byte.
QJsonObject indexToJson(const IndexSnapshot& index) {
  QJsonObject json;
  json[QStringLiteral("exists")] = index.exists;
  if (index.exists) {
    // readable is written only for an index that exists, and the bytes only for a readable one.
    json[QStringLiteral("readable")] = index.readable;
    if (index.readable)
      json[QStringLiteral("latin1")] = QString::fromLatin1(index.bytes);
  }
  return json;
}

IndexSnapshot indexFromJson(const QJsonObject& json) {
  IndexSnapshot index;
  index.exists = json.value(QStringLiteral("exists")).toBool();
  // readable defaults to true when absent, as for a missing index; exists defaults to false, and
  // absent bytes read as empty.
  index.readable = json.value(QStringLiteral("readable")).toBool(true);
  index.bytes = json.value(QStringLiteral("latin1")).toString().toLatin1();
  return index;
}

QString wayName(FilingWay way) {
  // Any way but IntoIdentityFolder is written "pointed"; reading maps anything but "identity" back
  // to IntoPointedFolder.
  return way == FilingWay::IntoIdentityFolder ? QStringLiteral("identity")
                                              : QStringLiteral("pointed");
}

const QList<QPair<JournalFiling::State, QString>>& stateNames() {
  // These are the event words of the lines. "filing" is also the start event, which applyLine
  // handles before it consults this table.
  static const QList<QPair<JournalFiling::State, QString>> names = {
      {JournalFiling::State::Started, QStringLiteral("filing")},
      {JournalFiling::State::Filed, QStringLiteral("filed")},
      {JournalFiling::State::Failed, QStringLiteral("failed")},
      {JournalFiling::State::RolledBack, QStringLiteral("rolledBack")},
      {JournalFiling::State::UndoStarted, QStringLiteral("undo")},
      {JournalFiling::State::Undone, QStringLiteral("undone")},
  };
  return names;
}

// Folders made for the journal are the user's alone: they name patients.
Result makePrivateFolder(const QString& folder) {
  if (QFileInfo(folder).isDir())
    return Result::success();
  // mkpath makes any missing parents too, but only the deepest folder is then given owner-only
  // permissions.
  if (!QDir().mkpath(folder))
    return Result::failure(
        QStringLiteral("Le dossier du journal des classements « %1 » n'a pas pu être créé.")
            .arg(folder));
  QFile::setPermissions(folder,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return Result::success();
}

Result journalError(const QString& path, int error) {
  return Result::failure(
      QStringLiteral("Le journal des classements « %1 » n'a pas pu être écrit : %2")
          .arg(path, QString::fromLocal8Bit(strerror(error))));
}

// Applies one line of the journal to the filings read so far.
void applyLine(const QJsonObject& line, QList<JournalFiling>& filings) {
  const QString event = line.value(QStringLiteral("event")).toString();
  const QString id = line.value(QStringLiteral("id")).toString();
  // A line without an id is dropped here without being counted, unlike an unparsable one.
  if (id.isEmpty())
    return;
  if (event == QLatin1String("filing")) {
    JournalFiling f;
    f.id = id;
    f.at = timeFrom(line.value(QStringLiteral("at")));
    f.desk.host = line.value(QStringLiteral("host")).toString();
    f.desk.user = line.value(QStringLiteral("user")).toString();
    f.way = line.value(QStringLiteral("way")).toString() == QLatin1String("identity")
                ? FilingWay::IntoIdentityFolder
                : FilingWay::IntoPointedFolder;
    f.source = line.value(QStringLiteral("source")).toString() == QLatin1String("pasted")
                   ? DocumentSource::PastedText
                   : DocumentSource::DroppedFile;
    if (f.source == DocumentSource::DroppedFile)
      f.origin = line.value(QStringLiteral("origin")).toString();
    f.originModified = timeFrom(line.value(QStringLiteral("originModified")));
    f.folder = line.value(QStringLiteral("folder")).toString();
    f.folderCreated = line.value(QStringLiteral("folderCreated")).toBool();
    f.folderModified = timeFrom(line.value(QStringLiteral("folderModified")));
    f.fileName = line.value(QStringLiteral("fileName")).toString();
    f.sameFile = line.value(QStringLiteral("sameFile")).toBool();
    f.identity.surname = line.value(QStringLiteral("surname")).toString();
    f.identity.firstName = line.value(QStringLiteral("firstName")).toString();
    f.identity.dateText = line.value(QStringLiteral("birthDate")).toString();
    f.prefix = line.value(QStringLiteral("prefix")).toString();
    f.indexBefore = indexFromJson(line.value(QStringLiteral("indexBefore")).toObject());
    f.noteCopy = line.value(QStringLiteral("noteCopy")).toString();
    f.state = JournalFiling::State::Started;
    // endedAt starts at the start time, so a filing that has only its first line reports that time
    // as its last.
    f.endedAt = f.at;
    filings.append(f);
    return;
  }
  JournalFiling* f = nullptr;
  // The search runs from the newest filing back, so with a repeated id the latest start takes the
  // event; an id with no start line in this file is ignored.
  for (qsizetype i = filings.size() - 1; i >= 0 && !f; --i)
    if (filings[i].id == id)
      f = &filings[i];
  if (!f)
    return;
  // Every later event, even one matching no state name, overwrites endedAt and note; a line
  // without a note clears it.
  f->endedAt = timeFrom(line.value(QStringLiteral("at")));
  f->note = line.value(QStringLiteral("note")).toString();
  if (event == QLatin1String("undoAbandoned")) {
    // Going back to Filed makes undoable() true again.
    f->state = JournalFiling::State::Filed;
    return;
  }
  for (const auto& [state, name] : stateNames()) {
    if (name != event)
      continue;
    f->state = state;
    if (state == JournalFiling::State::Filed) {
      // The filed line's folderCreated replaces the start line's only when present.
      f->folderCreated = line.value(QStringLiteral("folderCreated")).toBool(f->folderCreated);
      f->filed.exists = true;
      // The size travels as a JSON double, exact for sizes below 2^53 bytes.
      f->filed.size = qint64(line.value(QStringLiteral("size")).toDouble());
      f->filed.sha256 = line.value(QStringLiteral("sha256")).toString().toLatin1();
      f->indexAfterSha256 = line.value(QStringLiteral("indexAfterSha256")).toString().toLatin1();
      // The index as the save itself found it, when it differs from what
      // was read before the move (another desk saved in between).
      if (line.contains(QStringLiteral("indexBefore")))
        f->indexBefore = indexFromJson(line.value(QStringLiteral("indexBefore")).toObject());
    }
  }
}

} // namespace

JournalDesk JournalDesk::current() {
  JournalDesk desk;
  desk.host = QSysInfo::machineHostName();
  desk.user = CurrentUserName();
  return desk;
}

FileFingerprint FingerprintOf(const QString& path) {
  FileFingerprint print;
  QFile file(path);
  const QFileInfo info(path);
  // A missing path, a folder or a file that will not open gives the default fingerprint: not
  // existing, size 0, empty hash; two such fingerprints compare equal.
  if (!info.isFile() || !file.open(QIODevice::ReadOnly))
    return print;
  QCryptographicHash hash(QCryptographicHash::Sha256);
  // A read error partway also gives the empty fingerprint, not a partial hash.
  if (!hash.addData(&file))
    return print;
  print.exists = true;
  print.size = info.size();
  print.sha256 = hash.result().toHex();
  return print;
}

QByteArray Sha256Hex(const QByteArray& bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QString JournalFiling::target() const {
  return folder + QLatin1Char('/') + fileName;
}

QString JournalFiling::patient() const {
  // The patient is the folder's last path component: "/data/X" gives "X".
  return QFileInfo(folder).fileName();
}

QString JournalFiling::originText() const {
  return source == DocumentSource::PastedText ? QStringLiteral("note collée") : origin;
}

QString JournalStateName(JournalFiling::State state) {
  for (const auto& [s, name] : stateNames())
    if (s == state)
      return name;
  return QString();
}

FilingJournal::FilingJournal(QString folder, JournalDesk desk)
    : m_folder(std::move(folder)), m_desk(std::move(desk)) {}

FilingJournal FilingJournal::besideSettings(const QString& settingsFile) {
  const JournalDesk desk = JournalDesk::current();
  // Each part goes through plainName, so an empty user name gives "inconnu@" followed by the host.
  const QString name = plainName(desk.user, QStringLiteral("inconnu")) + QLatin1Char('@') +
                       plainName(desk.host, QStringLiteral("poste"));
  // Before any settings were loaded the settings folder is where they would
  // be read from.
  const QString folder =
      settingsFile.isEmpty() ? LocateSettingsFolder() : QFileInfo(settingsFile).absolutePath();
  // The folder is not made here; append and saveNote make it when they first write.
  return FilingJournal(QDir(folder).filePath(QStringLiteral("journal/") + name), desk);
}

QString FilingJournal::monthFile(const QDate& month) const {
  return m_folder + QLatin1Char('/') + month.toString(QStringLiteral("yyyy-MM")) +
         QStringLiteral(".jsonl");
}

QString FilingJournal::notePath(const QString& id) const {
  // The id goes through plainName, so an empty id gives "notes/note.rtf".
  return m_folder + QStringLiteral("/notes/") + plainName(id, QStringLiteral("note")) +
         QStringLiteral(".rtf");
}

Result FilingJournal::append(const QDateTime& filingAt, const QJsonObject& line) {
  const QString path = monthFile(filingAt.date());
  // The folder is made before the open, so the first line of a new desk or month can be written.
  if (Result made = makePrivateFolder(m_folder); !made)
    return made;
  // Read before the open creates the file; a new file's entry in the folder is synced too, so the
  // line survives a crash with its file.
  const bool existed = QFileInfo::exists(path);
  const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
  SystemFiles::OpenFile file =
      SystemFiles::OpenFile::open(path, SystemFiles::OpenFile::Mode::AppendPrivate);
  if (!file.isOpen())
    return journalError(path, file.error());
  // One write for the whole line: lines of one desk never interleave, and a
  // crash leaves at most a last line cut short, which reading skips.
  if (int error = file.writeAll(bytes.constData(), bytes.size());
      error != 0 || (error = file.sync()) != 0 || (error = file.close()) != 0)
    return journalError(path, error);
  if (!existed)
    SystemFiles::SyncFolder(m_folder);
  return Result::success();
}

Result FilingJournal::recordStart(JournalFiling& filing) {
  // Each call draws a new id, so calling recordStart twice for one filing records two filings.
  filing.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  filing.desk = m_desk;
  filing.state = JournalFiling::State::Started;
  QJsonObject line;
  line[QStringLiteral("event")] = QStringLiteral("filing");
  line[QStringLiteral("id")] = filing.id;
  line[QStringLiteral("at")] = timeText(filing.at);
  line[QStringLiteral("host")] = m_desk.host;
  line[QStringLiteral("user")] = m_desk.user;
  line[QStringLiteral("way")] = wayName(filing.way);
  const bool pasted = filing.source == DocumentSource::PastedText;
  line[QStringLiteral("source")] = pasted ? QStringLiteral("pasted") : QStringLiteral("dropped");
  line[QStringLiteral("origin")] = pasted ? kPastedOrigin : filing.origin;
  // The optional times and sameFile are written only when set, and read back as invalid or false
  // when absent.
  if (filing.originModified.isValid())
    line[QStringLiteral("originModified")] = timeText(filing.originModified);
  line[QStringLiteral("folder")] = filing.folder;
  line[QStringLiteral("folderCreated")] = filing.folderCreated;
  if (filing.folderModified.isValid())
    line[QStringLiteral("folderModified")] = timeText(filing.folderModified);
  line[QStringLiteral("fileName")] = filing.fileName;
  if (filing.sameFile)
    line[QStringLiteral("sameFile")] = true;
  line[QStringLiteral("surname")] = filing.identity.surname;
  line[QStringLiteral("firstName")] = filing.identity.firstName;
  line[QStringLiteral("birthDate")] = filing.identity.dateText;
  line[QStringLiteral("prefix")] = filing.prefix;
  line[QStringLiteral("indexBefore")] = indexToJson(filing.indexBefore);
  if (!filing.noteCopy.isEmpty())
    line[QStringLiteral("noteCopy")] = filing.noteCopy;
  return append(filing.at, line);
}

Result FilingJournal::recordFiled(const JournalFiling& filing, const QDateTime& at, bool recovered,
                                  bool indexBeforeChanged) {
  QJsonObject line;
  line[QStringLiteral("event")] = QStringLiteral("filed");
  line[QStringLiteral("id")] = filing.id;
  line[QStringLiteral("at")] = timeText(at);
  line[QStringLiteral("folderCreated")] = filing.folderCreated;
  line[QStringLiteral("size")] = double(filing.filed.size);
  line[QStringLiteral("sha256")] = QString::fromLatin1(filing.filed.sha256);
  line[QStringLiteral("indexAfterSha256")] = QString::fromLatin1(filing.indexAfterSha256);
  // Written again only when it changed; applyLine then replaces the start line's copy with it.
  if (indexBeforeChanged)
    line[QStringLiteral("indexBefore")] = indexToJson(filing.indexBefore);
  // The note is the only mark of a filing completed at a later start.
  if (recovered)
    line[QStringLiteral("note")] = QStringLiteral("terminé au démarrage suivant");
  return append(filing.at, line);
}

Result FilingJournal::recordEnd(const JournalFiling& filing, JournalFiling::State state,
                                const QDateTime& at, const QString& note) {
  QJsonObject line;
  // The event is the state's name from the table, which applyLine maps back to the same state.
  line[QStringLiteral("event")] = JournalStateName(state);
  line[QStringLiteral("id")] = filing.id;
  line[QStringLiteral("at")] = timeText(at);
  line[QStringLiteral("note")] = note;
  return append(filing.at, line);
}

Result FilingJournal::recordUndoStart(const JournalFiling& filing, const QDateTime& at) {
  return recordEnd(filing, JournalFiling::State::UndoStarted, at, QString());
}

Result FilingJournal::recordUndone(const JournalFiling& filing, const QDateTime& at,
                                   const QString& note) {
  return recordEnd(filing, JournalFiling::State::Undone, at, note);
}

Result FilingJournal::recordUndoAbandoned(const JournalFiling& filing, const QDateTime& at,
                                          const QString& why) {
  QJsonObject line;
  // Not a state name: applyLine handles "undoAbandoned" on its own, before the table.
  line[QStringLiteral("event")] = QStringLiteral("undoAbandoned");
  line[QStringLiteral("id")] = filing.id;
  line[QStringLiteral("at")] = timeText(at);
  line[QStringLiteral("note")] = why;
  return append(filing.at, line);
}

Result FilingJournal::saveNote(const QString& id, const QByteArray& rtf, QString* path) {
  const QString file = notePath(id);
  // The notes folder is made owner-only like the journal folder.
  const QString folder = QFileInfo(file).absolutePath();
  if (Result made = makePrivateFolder(folder); !made)
    return made;
  SystemFiles::OpenFile note =
      SystemFiles::OpenFile::open(file, SystemFiles::OpenFile::Mode::RewritePrivate);
  if (!note.isOpen())
    return journalError(file, note.error());
  if (int error = note.writeAll(rtf.constData(), rtf.size());
      error != 0 || (error = note.sync()) != 0 || (error = note.close()) != 0) {
    // After a failed step the file is closed and removed, so no partial note stays, and path is
    // left untouched.
    note.close();
    SystemFiles::RemoveFile(file);
    return journalError(file, error);
  }
  // The folder is synced after every save, since a note may add a new entry to it.
  SystemFiles::SyncFolder(folder);
  if (path)
    *path = file;
  return Result::success();
}

void FilingJournal::removeNote(const QString& id) const {
  // The result of the removal is not checked; a note that is not there raises no error.
  QFile::remove(notePath(id));
}

QList<JournalFiling> FilingJournal::filingsOfMonth(const QDate& month, int* unreadableLines) const {
  QList<JournalFiling> filings;
  int unreadable = 0;
  QFile file(monthFile(month));
  // A month with no file gives an empty list and zero unreadable lines.
  if (file.open(QIODevice::ReadOnly)) {
    while (!file.atEnd()) {
      // Blank lines are skipped without being counted; valid JSON that is not an object counts as
      // unreadable.
      const QByteArray raw = file.readLine().trimmed();
      if (raw.isEmpty())
        continue;
      QJsonParseError error;
      const QJsonDocument doc = QJsonDocument::fromJson(raw, &error);
      if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        ++unreadable;
        continue;
      }
      applyLine(doc.object(), filings);
    }
  }
  if (unreadableLines)
    *unreadableLines = unreadable;
  return filings;
}

QList<JournalFiling> FilingJournal::filingsOfDay(const QDate& day) const {
  QList<JournalFiling> today;
  for (const JournalFiling& f : filingsOfMonth(day))
    if (f.at.date() == day)
      today.append(f);
  return today;
}

QList<JournalFiling> FilingJournal::unfinished(const QDate& month) const {
  QList<JournalFiling> open;
  // The month before is read too, so a filing started just before a month changed and left open is
  // still found.
  for (const QDate& m : {month.addMonths(-1), month}) {
    for (const JournalFiling& f : filingsOfMonth(m))
      if (f.state == JournalFiling::State::Started || f.state == JournalFiling::State::UndoStarted)
        open.append(f);
  }
  return open;
}

bool FilingJournal::find(const QString& id, const QDate& month, JournalFiling* filing) const {
  // Only the given month's file is searched; the first filing with that id, in start order, is
  // returned.
  for (const JournalFiling& f : filingsOfMonth(month)) {
    if (f.id == id) {
      if (filing)
        *filing = f;
      return true;
    }
  }
  return false;
}
