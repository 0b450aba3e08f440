/*
 * Two implementations of the folder lookup, both returning names sorted without regard to case and
 * nothing for an empty key. FolderListLookup indexes a name list once into two multi-hashes: one
 * keyed by the whole name, the other by the name with its closing date of birth removed.
 * SnapshotLookup hands each query to a shared FolderSnapshot and returns nothing when that
 * snapshot is null.
 */
#include "core/patients/patient_folder_lookup.h"

#include "core/patients/folder_snapshot.h"
#include "core/patients/patient_identity.h"
#include "core/text/name_key.h"

namespace {
QStringList sorted(QStringList names) {
  names.sort(Qt::CaseInsensitive);
  return names;
}
} // namespace

FolderListLookup::FolderListLookup(const QStringList& folderNames) {
  for (const QString& name : folderNames) {
    // A multi-hash keeps every folder sharing a key. The same name given twice is also listed
    // twice.
    m_byNameKey.insert(NameKey(name), name);
    QString rest;
    FolderNameBirthDate(name, &rest);
    // Example: "DUPONT MARIE 01-02-1985" is filed under the key of "DUPONT MARIE". A name without
    // a valid closing date is filed under its whole name.
    m_byPersonKey.insert(NameKey(rest), name);
  }
}

QStringList FolderListLookup::foldersWithNameKey(const QString& nameKey) const {
  return nameKey.isEmpty() ? QStringList() : sorted(m_byNameKey.values(nameKey));
}

QStringList FolderListLookup::foldersOfPerson(const QString& surname,
                                              const QString& firstName) const {
  // Surname and first name are joined by one space, the way a folder's name reads, so they meet
  // the key built from the name's rest.
  const QString key = NameKey(surname + QLatin1Char(' ') + firstName);
  return key.isEmpty() ? QStringList() : sorted(m_byPersonKey.values(key));
}

SnapshotLookup::SnapshotLookup(std::shared_ptr<const FolderSnapshot> snapshot)
    : m_snapshot(std::move(snapshot)) {}

QStringList SnapshotLookup::foldersWithNameKey(const QString& nameKey) const {
  return m_snapshot && !nameKey.isEmpty() ? sorted(m_snapshot->foldersWithNameKey(nameKey))
                                          : QStringList();
}

QStringList SnapshotLookup::foldersOfPerson(const QString& surname,
                                            const QString& firstName) const {
  // The empty-key test mirrors FolderListLookup, so blank fields find nothing here too.
  if (!m_snapshot || NameKey(surname + QLatin1Char(' ') + firstName).isEmpty())
    return {};
  return sorted(m_snapshot->foldersOfPerson(surname, firstName));
}
