/*
 * Holds a batch as one optional current document and a list waiting behind it, plus a count of the
 * documents finished in this batch for the position shown. takeNext finishes any current document
 * before promoting the head of the list, and putBackCurrent undoes a promotion without counting
 * it. Storage flattens current and waiting into one JSON list, so reloading makes every document
 * wait again. SaveQueue deletes the file for an empty queue, and LoadQueue drops the entries whose
 * file is gone.
 */
#include "core/queue/document_queue.h"

#include "core/files/safe_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Empty paths, and paths already current or waiting, are ignored, so a document handed over twice
// appears once. Paths are compared as exact strings.
void DocumentQueue::append(const QueuedDocument& document) {
  if (document.path.isEmpty() || holds(document.path))
    return;
  m_waiting.append(document);
}

void DocumentQueue::appendFiles(const QStringList& paths) {
  for (const QString& path : paths)
    append(QueuedDocument{path, QString()});
}

bool DocumentQueue::holds(const QString& path) const {
  if (m_current && m_current->path == path)
    return true;
  for (const QueuedDocument& document : m_waiting)
    if (document.path == path)
      return true;
  return false;
}

// Calling this while a document is current counts that document as finished. If nothing waits,
// nothing is current afterwards.
std::optional<QueuedDocument> DocumentQueue::takeNext() {
  if (m_current)
    finishCurrent();
  if (m_waiting.isEmpty())
    return std::nullopt;
  m_current = m_waiting.takeFirst();
  return m_current;
}

// With 12 in the batch and the third one current with 9 waiting, m_finished goes from 2 to 3.
// Finishing the last one with none waiting resets it to 0, so a later append starts at "document 1
// sur 1".
void DocumentQueue::finishCurrent() {
  if (!m_current)
    return;
  m_current.reset();
  // The batch is over when nothing waits: the next one counts from 1.
  m_finished = m_waiting.isEmpty() ? 0 : m_finished + 1;
}

// m_finished is left alone, so the document keeps its number when takeNext takes it again.
void DocumentQueue::putBackCurrent() {
  if (!m_current)
    return;
  m_waiting.prepend(*m_current);
  m_current.reset();
}

QByteArray DocumentQueue::toJson() const {
  QJsonArray documents;
  // The inbox key is written only for inbox documents. fromJson reads a missing key as an empty
  // string, which fromInbox treats as not from the inbox.
  auto add = [&documents](const QueuedDocument& d) {
    QJsonObject o{{QStringLiteral("path"), d.path}};
    if (d.fromInbox())
      o.insert(QStringLiteral("inbox"), d.inboxPath);
    documents.append(o);
  };
  if (m_current)
    add(*m_current);
  for (const QueuedDocument& d : m_waiting)
    add(d);
  const QJsonObject root{{QStringLiteral("documents"), documents}};
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Malformed JSON gives an empty object and so an empty queue. Going through append drops empty and
// duplicate paths again, and m_finished stays at 0.
DocumentQueue DocumentQueue::fromJson(const QByteArray& json) {
  DocumentQueue queue;
  const QJsonObject root = QJsonDocument::fromJson(json).object();
  for (const QJsonValue& value : root.value(QStringLiteral("documents")).toArray()) {
    const QJsonObject o = value.toObject();
    queue.append(QueuedDocument{o.value(QStringLiteral("path")).toString(),
                                o.value(QStringLiteral("inbox")).toString()});
  }
  return queue;
}

QString QueuePositionText(int position, int total) {
  return QStringLiteral("document %1 sur %2").arg(position).arg(total);
}

// The folder /home/u/conf with desk poste-utilisateur gives
// /home/u/conf/quorvane-file@poste-utilisateur.json. A slash is added only when the folder lacks
// one.
QString QueueFilePath(const QString& settingsFolder, const QString& deskName) {
  QString folder = settingsFolder;
  if (!folder.endsWith(QLatin1Char('/')))
    folder += QLatin1Char('/');
  return folder + QStringLiteral("quorvane-file@") + deskName + QStringLiteral(".json");
}

Result SaveQueue(const DocumentQueue& queue, const QString& file) {
  const QString refused = QStringLiteral("Impossible d'enregistrer la file d'attente dans ") + file;
  // An empty queue is saved as no file at all, which LoadQueue reads back as an empty queue. A
  // file already absent counts as success.
  if (queue.isEmpty()) {
    if (QFile::exists(file) && !QFile::remove(file))
      return Result::failure(refused);
    return Result::success();
  }
  // A crash or a full disk leaves the former queue, never half of one.
  if (const Result written = WriteFileSafely(file, queue.toJson()); !written)
    return Result::failure(refused + QStringLiteral(" : ") + written.error());
  return Result::success();
}

// A file that cannot be opened reads as an empty queue and adds nothing to gone. Only waiting() is
// walked, because fromJson leaves nothing current. isFile also rejects a path that now names a
// folder.
DocumentQueue LoadQueue(const QString& file, QStringList* gone) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly))
    return DocumentQueue();
  const DocumentQueue stored = DocumentQueue::fromJson(in.readAll());
  DocumentQueue kept;
  for (const QueuedDocument& document : stored.waiting()) {
    if (QFileInfo(document.path).isFile())
      kept.append(document);
    else if (gone)
      *gone << document.path;
  }
  return kept;
}
