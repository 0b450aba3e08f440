/*
 * Reads a patient's identity from a folder's name and compares it with what was typed.
 * FolderNameBirthDate splits off a closing dd-mm-yyyy date, and the three other functions build on
 * it. Words are compared through NameKey everywhere, so case, accents and similar spelling
 * differences do not count.
 */
#include "core/patients/patient_identity.h"

#include "core/patients/patient_folder.h"
#include "core/text/name_key.h"
#include "core/text/text_rules.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

QString joinWords(const QStringList& words, qsizetype from, qsizetype to) {
  return words.mid(from, to - from).join(QLatin1Char(' '));
}

} // namespace

QDate FolderNameBirthDate(const QString& folderName, QString* rest) {
  static const QRegularExpression kClosingDate(
      QStringLiteral("^(.*?)\\s*\\b(\\d{2})-(\\d{2})-(\\d{4})\\s*$"));
  const QRegularExpressionMatch m = kClosingDate.match(folderName);
  QDate date;
  if (m.hasMatch())
    date = QDate(m.captured(4).toInt(), m.captured(3).toInt(), m.captured(2).toInt());
  if (rest)
    *rest = TrimControls(date.isValid() ? m.captured(1) : folderName);
  return date;
}

PatientIdentity IdentityFromFolderName(const QString& folderName, const QString& typedSurname,
                                       const QString& typedFirstName) {
  PatientIdentity out;
  QString rest;
  out.birthDate = FolderNameBirthDate(folderName, &rest);
  const QStringList words = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  const qsizetype n = words.size();
  // The number of words the surname takes.
  qsizetype split = n >= 2 ? n - 1 : n;
  bool found = false;
  if (const QString key = NameKey(typedSurname); !key.isEmpty()) {
    // The shortest run of leading words matching the typed surname wins, and i may reach n,
    // leaving the first name empty. Example: "LE GALL ANNE SOPHIE" with surname typed "le gall"
    // splits after two words. With no typed names it splits after three: "LE GALL ANNE", "SOPHIE".
    for (qsizetype i = 1; i <= n && !found; ++i)
      if (NameKey(joinWords(words, 0, i)) == key) {
        split = i;
        found = true;
      }
  }
  if (!found)
    if (const QString key = NameKey(typedFirstName); !key.isEmpty())
      for (qsizetype i = n - 1; i >= 1 && !found; --i)
        if (NameKey(joinWords(words, i, n)) == key) {
          split = i;
          found = true;
        }
  out.surname = joinWords(words, 0, split);
  out.firstName = joinWords(words, split, n);
  return out;
}

IdentityMismatch CompareTypedIdentity(const QString& folderName, const IdentityFields& typed) {
  IdentityMismatch out;
  QString rest;
  const QDate folderDate = FolderNameBirthDate(folderName, &rest);
  const QString restKey = NameKey(rest);
  const QString surnameKey = NameKey(typed.surname);
  const QString firstNameKey = NameKey(typed.firstName);
  // The surname agrees when its key begins the rest's key, so typing "DUP" for "DUPONT MARIE"
  // agrees. The first name is searched after the surname's part when the surname agreed, and in
  // the whole rest when it did not.
  out.surname = !surnameKey.isEmpty() && !restKey.startsWith(surnameKey);
  if (!firstNameKey.isEmpty()) {
    const QString after = out.surname ? restKey : restKey.mid(surnameKey.size());
    out.firstName = !after.contains(firstNameKey);
  }
  const QDate typedDate = ParseFieldDate(typed.dateText);
  out.birthDate = typedDate.isValid() && folderDate.isValid() && typedDate != folderDate;
  return out;
}

IdentityFields IndexIdentityOfFolder(const QString& folderName, const IdentityFields& typed) {
  const PatientIdentity patient =
      IdentityFromFolderName(folderName, typed.surname, typed.firstName);
  IdentityFields out;
  out.surname = patient.surname;
  out.firstName = patient.firstName;
  if (patient.birthDate.isValid()) {
    out.dateText = patient.birthDate.toString(QStringLiteral("dd/MM/yyyy"));
  } else {
    QString rest;
    FolderNameBirthDate(folderName, &rest);
    // An empty rest never counts as the same name, so blank fields cannot take over a date for
    // such a folder.
    const bool sameName = !rest.isEmpty() && NameKey(typed.surname + QLatin1Char(' ') +
                                                     typed.firstName) == NameKey(rest);
    if (sameName)
      out.dateText = typed.dateText;
  }
  return out;
}
