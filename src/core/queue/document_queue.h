#pragma once

#include "core/common/result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One document waiting to be filed: a file dropped or handed over, or one
// taken from the watched inbox (then held in this desk's own sub-folder of
// the inbox, and `inboxPath` is where it goes back when it is not filed).
struct QueuedDocument {
  QString path;
  QString inboxPath;

  bool fromInbox() const { return !inboxPath.isEmpty(); }
  bool operator==(const QueuedDocument&) const = default;
};

// The documents of a batch, in the order given: the one on screen and the
// ones waiting behind it. Counts what the batch has seen, so that the viewer
// can say "document 3 sur 12"; a batch ends when nothing is left.
class DocumentQueue {
public:
  void append(const QueuedDocument& document);
  void appendFiles(const QStringList& paths);

  // The next waiting document becomes the current one.
  std::optional<QueuedDocument> takeNext();
  // The current document is done with (filed, skipped, cancelled or gone).
  void finishCurrent();
  // The current document goes back to the head of the queue, not done with:
  // something else took the screen.
  void putBackCurrent();

  const std::optional<QueuedDocument>& current() const { return m_current; }
  const QList<QueuedDocument>& waiting() const { return m_waiting; }
  bool hasWaiting() const { return !m_waiting.isEmpty(); }
  bool isEmpty() const { return !m_current && m_waiting.isEmpty(); }
  bool holds(const QString& path) const;

  // The current document's place in the batch and the batch's size: 3 and 12
  // for "document 3 sur 12". 0 when no document is current.
  int position() const { return m_current ? m_finished + 1 : 0; }
  int total() const { return m_finished + (m_current ? 1 : 0) + int(m_waiting.size()); }

  // The queue as stored: the current document first, then the waiting ones.
  QByteArray toJson() const;
  // Every stored document waits again, the former current one first; the
  // batch counts from 1 again.
  static DocumentQueue fromJson(const QByteArray& json);

private:
  std::optional<QueuedDocument> m_current;
  QList<QueuedDocument> m_waiting;
  int m_finished = 0;
};

// "document 3 sur 12"
QString QueuePositionText(int position, int total);

// The queue file of this desk, beside the per-user settings.
QString QueueFilePath(const QString& settingsFolder, const QString& deskName);

// Writes the queue whole or not at all: the former file stays on failure.
Result SaveQueue(const DocumentQueue& queue, const QString& file);

// The queue stored in `file` (empty when there is none), without the
// documents that are no longer where they were: those are named in `gone`.
DocumentQueue LoadQueue(const QString& file, QStringList* gone = nullptr);
