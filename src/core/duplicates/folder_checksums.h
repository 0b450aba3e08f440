#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QHash>
#include <QString>

// The SHA-256 of the files of one folder, remembered between checks in a
// small file of this desk's cache (never in the folder itself, so that other
// desks reading the folder see nothing new). A remembered checksum holds
// only while the file keeps its name, size and modification time; any change
// and it is computed again.
class FolderChecksums {
public:
  // `cacheFolder`: where this desk keeps its checksum files; empty keeps
  // nothing between checks.
  FolderChecksums(const QString& folder, const QString& cacheFolder);

  // The file's checksum, from memory when it is still the same file, else
  // read whole; empty when it cannot be read.
  QByteArray checksumOf(const QFileInfo& file);

  // Writes what was learnt back to the cache, leaving out files no longer
  // seen. A cache that cannot be written is only slower next time.
  void save(const QStringList& presentNames);

  // The cache file of a folder: one per folder, named after its path.
  static QString cacheFileOf(const QString& folder, const QString& cacheFolder);

  int computedCount() const { return m_computed; }

private:
  struct Entry {
    qint64 size = -1;
    qint64 modifiedMs = 0;
    QByteArray sha256; // hex
  };
  void load();

  QString m_folder;
  QString m_cacheFile;
  QHash<QString, Entry> m_entries;
  bool m_changed = false;
  int m_computed = 0;
};

// The SHA-256 of a file, read in blocks; empty when it cannot be read whole.
QByteArray Sha256OfFile(const QString& path);
