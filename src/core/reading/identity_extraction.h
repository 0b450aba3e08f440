#pragma once

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

// Someone a letter names who may be its patient, with how sure we are.
struct IdentityCandidate {
  QString surname;      // the name in use, as the letter writes it
  QString birthSurname; // the birth name when the letter gives another one ("née MARTIN")
  QString firstName;    // empty when the letter gives none
  QDate birthDate;      // invalid when the letter gives none
  int age = -1;         // years, when the letter gives an age
  QDate letterDate;     // the letter's latest date: what the age counts from
  // True when labels or letter case settled which word is the surname; when
  // false, the first name and surname may stand the other way round.
  bool orderCertain = false;
  // The name's words as the letter writes them, in order, when it came in one
  // run ("Thi Lan Van Der Berg"): an uncertain order is tried at every cut.
  QStringList writtenWords;
  // How surely this is the letter's patient: the labels before the name
  // (Madame, Patiente, Nom :), a date of birth beside it, repeated mentions.
  double score = 0;
};

struct ReadingOptions {
  // The day the document is read; letters are not dated after it. Two-digit
  // years and ages are read against the letter's own latest date up to it.
  QDate today = QDate::currentDate();
  // More first names as name keys (the practice's own list, the first names
  // of its folders), on top of the common French ones.
  QSet<QString> firstNameKeys;
};

// The people a document's text names who may be its patient, best first.
// Doctors (letterhead, signature, referring or prescribing), a husband or
// partner, a new-born baby, a mother in her child's letter and fax headers
// are left out; their dates are never taken for the patient's date of birth.
QList<IdentityCandidate> ExtractIdentities(const QString& text, const ReadingOptions& options = {});

// The latest date the text gives, up to options.today: the letter's own date
// as far as a letter can tell. options.today when the text gives none.
QDate LetterReferenceDate(const QString& text, const QDate& today);
