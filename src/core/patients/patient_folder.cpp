/*
 * Turns what is typed in the identity fields into a patient folder's name and path, and creates
 * that folder. BuildPatientFolder parses the date field with ParseFieldDate, checks both name
 * parts with CheckNamePart and joins the result with PatientFolderPath. Nothing is touched on disk
 * until CreatePatientFolder is called with the built path.
 */
#include "core/patients/patient_folder.h"

#include "core/files/safe_write.h"
#include "core/system/system_files.h"
#include "core/text/text_rules.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// One to `maxDigits` digits, blanks around them allowed (the date field pads
// with spaces); -1 otherwise.
int fieldNumber(QStringView part, int minDigits, int maxDigits) {
  // Blanks are trimmed before digits are counted, so " 5" is one digit. The blank field's "  "
  // trims to nothing and gives -1. At most four digits are read, so the value cannot overflow.
  part = part.trimmed();
  if (part.size() < minDigits || part.size() > maxDigits)
    return -1;
  int value = 0;
  for (QChar c : part) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
      return -1;
    value = value * 10 + (c.unicode() - '0');
  }
  return value;
}

} // namespace

QDate ParseFieldDate(const QString& text) {
  // Example: "1/2/1985" splits into 1, 2 and 1985. The blank field text splits into three blank
  // parts, each giving -1, so the date is invalid.
  const QStringList parts = text.split(QLatin1Char('/'));
  if (parts.size() != 3)
    return QDate();
  const int day = fieldNumber(parts[0], 1, 2);
  const int month = fieldNumber(parts[1], 1, 2);
  // The year needs exactly four digits, so "85" is refused.
  const int year = fieldNumber(parts[2], 4, 4);
  if (day < 0 || month < 0 || year < 0)
    return QDate();
  // Month 13 or day 0 also give an invalid date.
  return QDate(year, month, day); // invalid for 31/02 and the like
}

QString CollapseDoubledSeparators(const QString& path) {
  return ReplaceAll(path, QStringLiteral("//"), QStringLiteral("/"));
}

QString PatientFolderPath(const QString& dataFolder, const QString& folderName) {
  // Example: "/data" and "DUPONT" become "/data//DUPONT", then "/data/DUPONT".
  return CollapseDoubledSeparators(dataFolder + QStringLiteral("//") + folderName);
}

Result CheckNamePart(const QString& text, const QString& what) {
  if (text.contains(QLatin1Char('/')))
    return Result::failure(what + QStringLiteral(" ne doit pas contenir le caractère « / ».\r"
                                                 "Corrigez la saisie."));
  if (text.contains(QChar(0)))
    return Result::failure(what + QStringLiteral(" contient un caractère invalide.\r"
                                                 "Corrigez la saisie."));
  return Result::success();
}

PatientFolderNaming BuildPatientFolder(const QString& surname, const QString& firstName,
                                       const QString& dateText, const QString& dataFolder) {
  PatientFolderNaming out;
  out.dateText = dateText;
  // The date is appended only when it is valid. Example: "1/2/1985" gives the name "DUPONT MARIE
  // 01-02-1985" and rewrites the field as "01/02/1985".
  QString name = TrimControls(surname + QLatin1Char(' ') + firstName);
  // The untouched blank field is kept as it is. Any other text that is not a whole date empties
  // the field.
  if (dateText != QStringView(kBlankDateText)) {
    const QDate date = ParseFieldDate(dateText);
    if (date.isValid()) {
      out.dateText = date.toString(QStringLiteral("dd/MM/yyyy"));
      name += QLatin1Char(' ') + date.toString(QStringLiteral("dd-MM-yyyy"));
    } else {
      out.dateText.clear();
    }
  }

  // The name parts are checked only after the date is handled, so a refusal still returns the
  // rewritten date text.
  if (Result r = CheckNamePart(surname, QStringLiteral("Le nom")); !r) {
    out.status = r;
    return out;
  }
  if (Result r = CheckNamePart(firstName, QStringLiteral("Le prénom")); !r) {
    out.status = r;
    return out;
  }
  // An empty name would make the data folder itself the patient folder, and
  // "." or ".." would point at it or above it.
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
    out.status =
        Result::failure(QStringLiteral("Le nom du dossier patient « %1 » n'est pas valide.\r"
                                       "Saisissez le nom, le prénom ou la date de naissance.")
                            .arg(name));
    return out;
  }

  out.folderName = name;
  out.folder = PatientFolderPath(dataFolder, name);
  return out;
}

Result CreatePatientFolder(const QString& patientFolder) {
  if (QFileInfo(patientFolder).isDir())
    return Result::success();
  // One level only: the data folder above must be there already. Making it
  // here would file onto the bare mount point of a share that dropped.
  const int error = patientFolder.isEmpty() ? 0 : SystemFiles::MakeFolder(patientFolder);
  if (patientFolder.isEmpty() || error != 0) {
    QString text = QStringLiteral("Impossible de créer le répertoire");
    if (error != 0)
      text += QStringLiteral(" ") + patientFolder + QStringLiteral(" : ") + FileErrorText(error);
    return Result::failure(text);
  }
  return Result::success();
}
