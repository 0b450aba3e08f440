#pragma once

#include <QMultiHash>
#include <QString>
#include <QStringList>
#include <memory>

// The patient folders of the data folder, found by name the way names are
// compared everywhere (NameKey): what the guards against misfiling look in.
class PatientFolderLookup {
public:
  virtual ~PatientFolderLookup() = default;
  // The folders whose whole name has this NameKey, sorted.
  virtual QStringList foldersWithNameKey(const QString& nameKey) const = 0;
  // The folders of this surname and first name whatever the date of birth
  // closing their name (or none), sorted.
  virtual QStringList foldersOfPerson(const QString& surname, const QString& firstName) const = 0;
};

class FolderSnapshot;

// A lookup over the data folder's names held in memory (the folder index).
class SnapshotLookup final : public PatientFolderLookup {
public:
  explicit SnapshotLookup(std::shared_ptr<const FolderSnapshot> snapshot);
  QStringList foldersWithNameKey(const QString& nameKey) const override;
  QStringList foldersOfPerson(const QString& surname, const QString& firstName) const override;

private:
  std::shared_ptr<const FolderSnapshot> m_snapshot;
};

// A lookup over a list of folder names read once.
class FolderListLookup final : public PatientFolderLookup {
public:
  explicit FolderListLookup(const QStringList& folderNames);
  QStringList foldersWithNameKey(const QString& nameKey) const override;
  QStringList foldersOfPerson(const QString& surname, const QString& firstName) const override;

private:
  QMultiHash<QString, QString> m_byNameKey;
  QMultiHash<QString, QString> m_byPersonKey;
};
