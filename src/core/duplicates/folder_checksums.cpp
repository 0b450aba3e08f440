/*
 * Computes SHA-256 checksums of files and keeps a JSON cache of them for each folder, keyed by
 * file name. The constructor loads the cache. checksumOf answers from it while a file's size and
 * modification time in milliseconds are unchanged, and otherwise hashes the file again. save drops
 * names no longer present and writes the cache back only when something changed.
 */
#include "core/duplicates/folder_checksums.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

QByteArray Sha256OfFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QByteArray();
  QCryptographicHash hash(QCryptographicHash::Sha256);
  // Streamed: a scan of several megabytes is never held whole in memory.
  if (!hash.addData(&file))
    return QByteArray();
  // Lower-case hex of 64 characters, the form load() requires of a cached entry.
  return hash.result().toHex();
}

FolderChecksums::FolderChecksums(const QString& folder, const QString& cacheFolder)
    : m_folder(folder),
      m_cacheFile(cacheFolder.isEmpty() ? QString() : cacheFileOf(folder, cacheFolder)) {
  load();
}

QString FolderChecksums::cacheFileOf(const QString& folder, const QString& cacheFolder) {
  // The cache name is the hex SHA-1 of the cleaned path, so "/a/b/" and "/a/b" share one file,
  // named with 40 hex characters plus ".json".
  const QByteArray key =
      QCryptographicHash::hash(QDir::cleanPath(folder).toUtf8(), QCryptographicHash::Sha1).toHex();
  return cacheFolder + QLatin1Char('/') + QString::fromLatin1(key) + QStringLiteral(".json");
}

void FolderChecksums::load() {
  if (m_cacheFile.isEmpty())
    return;
  QFile file(m_cacheFile);
  if (!file.open(QIODevice::ReadOnly))
    return;
  const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
  // Two folders whose paths share a name hash never mix their files.
  if (root.value(QStringLiteral("folder")).toString() != QDir::cleanPath(m_folder))
    return;
  const QJsonObject files = root.value(QStringLiteral("files")).toObject();
  for (auto it = files.begin(); it != files.end(); ++it) {
    const QJsonObject o = it.value().toObject();
    Entry entry;
    // A missing size reads as -1. That, or a checksum that is not 64 characters long, drops the
    // entry.
    entry.size = o.value(QStringLiteral("size")).toInteger(-1);
    entry.modifiedMs = o.value(QStringLiteral("modified")).toInteger();
    entry.sha256 = o.value(QStringLiteral("sha256")).toString().toLatin1();
    if (entry.size >= 0 && entry.sha256.size() == 64)
      m_entries.insert(it.key(), entry);
  }
}

QByteArray FolderChecksums::checksumOf(const QFileInfo& file) {
  const QString name = file.fileName();
  const qint64 size = file.size();
  const qint64 modified = file.lastModified().toMSecsSinceEpoch();
  const auto known = m_entries.constFind(name);
  if (known != m_entries.cend() && known->size == size && known->modifiedMs == modified)
    return known->sha256;
  const QByteArray sha = Sha256OfFile(file.absoluteFilePath());
  ++m_computed;
  if (sha.isEmpty()) {
    // An unreadable file loses its old entry. The cache is marked changed only if there was an
    // entry to remove.
    m_changed = m_entries.remove(name) > 0 || m_changed;
    return sha;
  }
  m_entries.insert(name, Entry{size, modified, sha});
  m_changed = true;
  return sha;
}

void FolderChecksums::save(const QStringList& presentNames) {
  if (m_cacheFile.isEmpty())
    return;
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    if (!presentNames.contains(it.key())) {
      it = m_entries.erase(it);
      m_changed = true;
    } else {
      ++it;
    }
  }
  // With nothing dropped and nothing computed, the cache file is not rewritten.
  if (!m_changed)
    return;
  QJsonObject files;
  for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
    files.insert(it.key(),
                 QJsonObject{{QStringLiteral("size"), it->size},
                             {QStringLiteral("modified"), it->modifiedMs},
                             {QStringLiteral("sha256"), QString::fromLatin1(it->sha256)}});
  const QJsonObject root{{QStringLiteral("folder"), QDir::cleanPath(m_folder)},
                         {QStringLiteral("files"), files}};
  QDir().mkpath(QFileInfo(m_cacheFile).path());
  // QSaveFile writes to a temporary file and replaces the cache only on commit, so a failed write
  // keeps the old cache and leaves m_changed set.
  QSaveFile out(m_cacheFile);
  if (!out.open(QIODevice::WriteOnly))
    return;
  out.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
  if (out.commit())
    m_changed = false;
}
