#include "core/patients/folder_name_index.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QMutexLocker>
#include <QTimer>

#include <algorithm>

// The reading side, on the index's own thread: every call that may wait on
// the disk or the network (reading, stamps, the file system's type, the
// notification watch) is made here.
class FolderIndexReader : public QObject {
public:
  FolderIndexReader(FolderNameIndex& index, std::shared_ptr<FolderSource> source,
                    FolderIndexOptions options)
      : m_index(index), m_source(std::move(source)), m_options(options) {}

  // On the reading thread, once it runs.
  void start() {
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    connect(m_settle, &QTimer::timeout, this, [this] { read(); });
    m_periodic = new QTimer(this);
    m_periodic->setSingleShot(true);
    connect(m_periodic, &QTimer::timeout, this, [this] { read(); });
    if (m_options.notifications) {
      m_watcher = new QFileSystemWatcher(this);
      connect(m_watcher, &QFileSystemWatcher::directoryChanged, this,
              [this] { requestRead(m_options.settleMs); });
    }
  }

  void setFolder(const QString& folder, quint64 generation) {
    m_folder = folder;
    m_generation = generation;
    m_lastStamp.reset();
    m_racy = false;
    m_settle->stop();
    m_periodic->stop();
    if (m_watcher && !m_watcher->directories().isEmpty())
      m_watcher->removePaths(m_watcher->directories());
    m_periodicReread = m_options.periodicReread.value_or(m_source->isNetworkFolder(folder));
    read();
  }

  void requestRead(int afterMs) {
    if (!m_settle->isActive())
      m_settle->start(afterMs);
  }

  // The first search of a burst asks: has the folder moved since it was read?
  void checkStamp() {
    const std::optional<FolderStamp> now = m_source->stamp(m_folder);
    if (m_racy || now != m_lastStamp)
      requestRead(0);
  }

private:
  void read() {
    if (m_folder.isEmpty())
      return;
    m_settle->stop();
    const quint64 startSeq = m_index.m_seq.load();
    const quint64 ticket = m_index.m_tickets.load();
    QElapsedTimer took;
    took.start();
    // The stamp is taken before the names: a change during the reading
    // moves the stamp past it and is read at the next check.
    const std::optional<FolderStamp> stamp = m_source->stamp(m_folder);
    std::vector<std::string> names;
    const bool readable = m_source->readPatientFolders(m_folder, names);
    auto snapshot = FolderSnapshot::build(m_folder, readable, std::move(names), m_index.current());
    m_lastStamp = stamp;
    // A change within the stamp's own resolution may leave it unmoved: a
    // folder changed in the last two seconds is read again at the next check.
    m_racy = !stamp || QDateTime::currentMSecsSinceEpoch() - stamp->modifiedNs / 1000000 < 2000;
    if (readable && m_watcher && m_watcher->directories().isEmpty())
      m_watcher->addPath(m_folder);

    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        &m_index,
        [index = &m_index, generation, startSeq, ticket, snapshot] {
          index->takeReading(generation, startSeq, ticket, snapshot, true);
        },
        Qt::QueuedConnection);

    if (m_periodicReread) {
      // A slow share is not read back to back: four times the reading's own
      // length at least between two readings.
      const qint64 pause = std::max<qint64>(m_options.rereadIntervalMs, took.elapsed() * 4);
      m_periodic->start(int(std::min<qint64>(pause, 600000)));
    }
  }

  FolderNameIndex& m_index;
  std::shared_ptr<FolderSource> m_source;
  const FolderIndexOptions m_options;
  QString m_folder;
  quint64 m_generation = 0;
  bool m_periodicReread = false;
  std::optional<FolderStamp> m_lastStamp;
  bool m_racy = false;
  QTimer* m_settle = nullptr;
  QTimer* m_periodic = nullptr;
  QFileSystemWatcher* m_watcher = nullptr;
};

FolderNameIndex::FolderNameIndex(QObject* parent)
    : FolderNameIndex(std::make_shared<FolderSource>(), FolderIndexOptions{}, parent) {}

FolderNameIndex::FolderNameIndex(std::shared_ptr<FolderSource> source, FolderIndexOptions options,
                                 QObject* parent)
    : QObject(parent), m_source(std::move(source)), m_options(options) {
  setObjectName(QStringLiteral("FolderNameIndex"));
  m_thread.setObjectName(QStringLiteral("FolderNameIndex reader"));
  m_reader = new FolderIndexReader(*this, m_source, m_options);
  m_reader->moveToThread(&m_thread);
  connect(&m_thread, &QThread::finished, m_reader, &QObject::deleteLater);
  m_thread.start(QThread::LowPriority);
  QMetaObject::invokeMethod(m_reader, [reader = m_reader] { reader->start(); });
}

FolderNameIndex::~FolderNameIndex() {
  m_thread.quit();
  m_thread.wait();
}

std::shared_ptr<const FolderSnapshot> FolderNameIndex::current() const {
  QMutexLocker lock(&m_mutex);
  return m_current;
}

void FolderNameIndex::publish(std::shared_ptr<const FolderSnapshot> snapshot) {
  {
    QMutexLocker lock(&m_mutex);
    if (m_current == snapshot)
      return;
    m_current = std::move(snapshot);
  }
  emit updated();
}

void FolderNameIndex::retarget(const QString& folder) {
  if (folder == m_folder)
    return;
  m_folder = folder;
  ++m_generation;
  m_ownChanges.clear();
  m_lastPattern.reset();
  m_lastMatches = FolderMatches();
  {
    QMutexLocker lock(&m_mutex);
    m_current.reset();
  }
  m_sinceStampCheck.invalidate();
  QMetaObject::invokeMethod(m_reader, [reader = m_reader, folder, generation = m_generation] {
    reader->setFolder(folder, generation);
  });
}

void FolderNameIndex::prime(const QString& folder) {
  retarget(folder);
}

std::shared_ptr<const FolderSnapshot> FolderNameIndex::snapshot(const QString& folder) {
  retarget(folder);
  if (auto held = current())
    return held;
  // Nothing read yet: this once, the caller waits for the disk.
  const quint64 startSeq = m_seq.load();
  const quint64 ticket = m_tickets.load();
  std::vector<std::string> names;
  const bool readable = m_source->readPatientFolders(folder, names);
  takeReading(m_generation, startSeq, ticket,
              FolderSnapshot::build(folder, readable, std::move(names)), false);
  return current();
}

FolderMatches FolderNameIndex::search(const QString& folder, const QString& pattern) {
  const std::shared_ptr<const FolderSnapshot> held = snapshot(folder);
  if (m_options.stampCheckGapMs >= 0 &&
      (!m_sinceStampCheck.isValid() || m_sinceStampCheck.elapsed() >= m_options.stampCheckGapMs)) {
    m_sinceStampCheck.start();
    QMetaObject::invokeMethod(m_reader, [reader = m_reader] { reader->checkStamp(); });
  }
  FolderPattern compiled(pattern);
  const bool chained = m_lastPattern && m_lastMatches.snapshot() == held;
  FolderMatches found = held->match(compiled, chained ? &m_lastMatches : nullptr,
                                    chained ? &*m_lastPattern : nullptr);
  m_lastPattern = std::move(compiled);
  m_lastMatches = found;
  return found;
}

std::shared_ptr<const FolderSnapshot>
FolderNameIndex::applyOwnChange(std::shared_ptr<const FolderSnapshot> s,
                                const std::string& name) const {
  return m_source->isPatientFolder(m_folder, name) ? s->withName(name) : s->withoutName(name);
}

void FolderNameIndex::noteChanged(const QString& path) {
  if (m_folder.isEmpty() || path.isEmpty())
    return;
  const QString relative = QDir(m_folder).relativeFilePath(QDir::cleanPath(path));
  if (relative.isEmpty() || relative == QLatin1String(".") ||
      relative.startsWith(QLatin1String("../")) || relative == QLatin1String("..") ||
      QDir::isAbsolutePath(relative))
    return;
  const QByteArray bytes = QFile::encodeName(relative.section(QLatin1Char('/'), 0, 0));
  const std::string name(bytes.constData(), size_t(bytes.size()));
  m_ownChanges.push_back({++m_seq, name});
  if (auto held = current())
    publish(applyOwnChange(held, name));
}

void FolderNameIndex::reread(std::function<void()> whenRead) {
  if (m_folder.isEmpty())
    return;
  const quint64 ticket = ++m_tickets;
  if (whenRead)
    m_waiting.emplace_back(ticket, std::move(whenRead));
  QMetaObject::invokeMethod(m_reader, [reader = m_reader] { reader->requestRead(0); });
}

void FolderNameIndex::takeReading(quint64 generation, quint64 startSeq, quint64 ticket,
                                  std::shared_ptr<const FolderSnapshot> snapshot, bool inOrder) {
  if (generation != m_generation)
    return; // a reading of the folder held before
  ++m_readingsTaken;
  // Our own changes made while the folder was being read may be missing
  // from it, or the reading may show what they undid: they are looked at
  // again on top of it.
  for (const OwnChange& change : m_ownChanges)
    if (change.seq > startSeq)
      snapshot = applyOwnChange(snapshot, change.name);
  // The reading thread reads one reading after the other: a later one began
  // after this one. The reading made here once may overtake one under way.
  if (inOrder)
    std::erase_if(m_ownChanges, [startSeq](const OwnChange& c) { return c.seq <= startSeq; });
  publish(std::move(snapshot));
  // A reading begun before a re-read was asked for may not show what the
  // asker is looking for: only later ones answer it.
  std::vector<std::function<void()>> answered;
  for (auto it = m_waiting.begin(); it != m_waiting.end();) {
    if (it->first <= ticket) {
      answered.push_back(std::move(it->second));
      it = m_waiting.erase(it);
    } else {
      ++it;
    }
  }
  for (const auto& run : answered)
    run();
}
