#pragma once

#include "core/reading/identity_extraction.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The patient folders of the data folder, prepared once for many proposals:
// each name split into its name part and date, keyed through NameKey.
class PatientDirectory {
public:
  struct Entry {
    QString folderName; // as on disk: "DUPONT MARIE 01-02-1985"
    QString nameKey;    // NameKey of the name part: "DUPONTMARIE"
    QStringList words;  // FoldName words of the name part: {"DUPONT", "MARIE"}
    QDate birthDate;    // invalid when the name ends without a date
  };

  PatientDirectory() = default;
  explicit PatientDirectory(const QStringList& folderNames);

  const QList<Entry>& entries() const { return m_entries; }
  // Indexes of the entries whose name part has this key.
  QList<int> withNameKey(const QString& key) const { return m_byKey.values(key); }
  // Indexes of the entries born on this day.
  QList<int> bornOn(const QDate& date) const { return m_byDate.values(date); }
  // Indexes of the entries whose name part begins with this surname key.
  QList<int> withSurnameKey(const QString& key) const { return m_bySurnameKey.values(key); }
  // The last word of each name part, usually a first name, as name keys.
  const QSet<QString>& firstNameKeys() const { return m_firstNameKeys; }

private:
  QList<Entry> m_entries;
  QMultiHash<QString, int> m_byKey;
  QMultiHash<QDate, int> m_byDate;
  QMultiHash<QString, int> m_bySurnameKey;
  QSet<QString> m_firstNameKeys;
};

struct ProposedFolder {
  enum class Kind { Existing, New };
  QString folderName; // an existing folder's name, or the name a new one would get
  Kind kind = Kind::Existing;
  int score = 0; // 1 to 100: how sure the proposal is
  // The identity as the letter gives it, for the identity fields.
  QString surname;
  QString firstName;
  QDate birthDate;
};

// The name a new patient folder gets: SURNAME FIRSTNAME dd-mm-yyyy, upper
// case without accents, hyphens and apostrophes kept; no date when unknown.
QString NewPatientFolderName(const QString& surname, const QString& firstName, const QDate& birth);

// The folders that may hold the document of these candidates, best first, at
// most `limit`. A folder whose name matches but whose date of birth differs
// from the letter's (a homonym) is never proposed: a new folder takes its
// place. A new folder is proposed when no existing one matches a candidate
// that has a surname, a first name and a date of birth. Empty when nothing
// is plausible.
QList<ProposedFolder> ProposePatientFolders(const QList<IdentityCandidate>& candidates,
                                            const PatientDirectory& directory, int limit = 5);

// Reads the text and proposes: ExtractIdentities with the directory's first
// names, then ProposePatientFolders.
QList<ProposedFolder> ProposeFromText(const QString& text, const PatientDirectory& directory,
                                      const QDate& today = QDate::currentDate(), int limit = 5);
