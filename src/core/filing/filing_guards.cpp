/*
 * Decides whether a filing must be questioned first, and builds the question's text and buttons.
 * CheckDestination tries the near-duplicate, disagreement and homonym guards in turn and returns
 * at the first that applies, or an empty question when none does. The helpers build the quoted
 * names, the listed lines and the three kinds of choice. Folder lists pass through others, so the
 * destination never appears as its own alternative.
 */
#include "core/filing/filing_guards.h"

#include "core/patients/patient_folder.h"
#include "core/text/name_key.h"
#include "core/text/text_rules.h"

namespace {

QString quoted(const QString& folderName) {
  return QStringLiteral("« ") + folderName + QStringLiteral(" »");
}

QString listed(const QStringList& folderNames) {
  QStringList lines;
  for (const QString& name : folderNames)
    lines << QStringLiteral("   ") + quoted(name);
  // Lines are joined by carriage returns, the line break every question text uses.
  return lines.join(QLatin1Char('\r'));
}

// The names, without the destination itself, each once, in order.
QStringList others(const QStringList& names, const QString& destination) {
  QStringList out;
  for (const QString& name : names)
    if (name != destination && !out.contains(name))
      out << name;
  // The list ends sorted case-insensitively, whatever order the names came in. Repeats are dropped
  // by exact equality only, so "Le Gall" and "LE GALL" both stay.
  out.sort(Qt::CaseInsensitive);
  return out;
}

GuardChoice goBack() {
  return {GuardChoice::Action::GoBack, QString(), QStringLiteral("Revenir à la saisie")};
}

GuardChoice useFolder(const QString& name) {
  return {GuardChoice::Action::UseFolder, name, QStringLiteral("Ranger dans ") + quoted(name)};
}

GuardChoice fileHere(const FilingDestination& d) {
  return {GuardChoice::Action::FileHere, d.folderName,
          (d.exists ? QStringLiteral("Ranger dans ") : QStringLiteral("Créer le dossier ")) +
              quoted(d.folderName)};
}

// The typed identity as a folder name would spell it, for the folders it names.
QString typedFolderKey(const IdentityFields& typed) {
  QString name = typed.surname + QLatin1Char(' ') + typed.firstName;
  // A date that does not parse is left out, so the key names only the person; a valid one is
  // written dd-MM-yyyy before NameKey folds the whole name.
  const QDate date = ParseFieldDate(typed.dateText);
  if (date.isValid())
    name += QLatin1Char(' ') + date.toString(QStringLiteral("dd-MM-yyyy"));
  return NameKey(name);
}

QString typedText(const IdentityFields& typed) {
  QString text = TrimControls(typed.surname + QLatin1Char(' ') + typed.firstName);
  // The date is shown as it was typed, and only when it parses.
  if (ParseFieldDate(typed.dateText).isValid())
    text += QLatin1Char(' ') + typed.dateText;
  return text;
}

} // namespace

GuardQuestion CheckDestination(const FilingDestination& destination, const IdentityFields& typed,
                               const PatientFolderLookup& folders) {
  GuardQuestion q;
  // No destination: no choices, so needed() is false.
  if (destination.isEmpty())
    return q;
  const QString& name = destination.folderName;
  const QString key = NameKey(name);

  if (!destination.exists) {
    // Only a folder still to be made is checked for near-duplicates; others drops its own name
    // from the matches.
    const QStringList same = others(folders.foldersWithNameKey(key), name);
    if (!same.isEmpty()) {
      q.kind = GuardQuestion::Kind::NearDuplicate;
      q.text = QStringLiteral("Ce patient a déjà un dossier, écrit autrement :\r") + listed(same) +
               QStringLiteral("\r\rLe dossier ") + quoted(name) +
               QStringLiteral(" ne sera pas créé à côté : rangez le document dans le dossier "
                              "existant.");
      for (const QString& existing : same)
        q.choices << useFolder(existing);
      q.choices << goBack();
      // Choice 0 is the first existing folder; the destination itself is not among the choices, so
      // no second folder can be made from here.
      q.defaultChoice = 0;
      return q;
    }
  }

  if (destination.exists) {
    // Reached only for an existing folder; a new folder without near-duplicates goes on to the
    // homonym check.
    if (CompareTypedIdentity(name, typed).any()) {
      q.kind = GuardQuestion::Kind::Disagreement;
      const QStringList typedFolders =
          others(folders.foldersWithNameKey(typedFolderKey(typed)), name);
      q.text = QStringLiteral("L'identité saisie ne correspond pas au dossier pointé :\r") +
               QStringLiteral("   saisie : ") + typedText(typed) + QStringLiteral("\r") +
               QStringLiteral("   dossier : ") + quoted(name);
      if (!typedFolders.isEmpty())
        q.text += QStringLiteral("\r\rLe dossier de l'identité saisie :\r") + listed(typedFolders);
      // Order of choices: go back (the default, 0), file here, then each folder the typed identity
      // names.
      q.choices << goBack() << fileHere(destination);
      for (const QString& existing : typedFolders)
        q.choices << useFolder(existing);
      q.defaultChoice = 0;
      return q;
    }
  }

  // Same surname and first name, another date of birth (or none)...
  QStringList homonyms;
  for (const QString& other :
       folders.foldersOfPerson(destination.patient.surname, destination.patient.firstName))
    if (NameKey(other) != key)
      homonyms << other;
  // ... or the same first name and date with a particle more or less.
  for (const QString& variant : ParticleVariantKeys(name))
    homonyms << folders.foldersWithNameKey(variant);
  // Removes the destination and any folder found by both searches a second time.
  homonyms = others(homonyms, name);
  if (homonyms.isEmpty())
    return q;
  const QDate typedDate = ParseFieldDate(typed.dateText);
  // Only an existing folder is spared by a matching typed date; for a folder to be made, any
  // homonym asks the question.
  if (destination.exists && typedDate.isValid() && typedDate == destination.patient.birthDate)
    return q; // the date of birth typed tells the homonyms apart

  q.kind = GuardQuestion::Kind::Homonyms;
  q.text = QStringLiteral("Attention, homonymes : d'autres dossiers portent ce nom :\r") +
           listed(homonyms) + QStringLiteral("\r\r") +
           (destination.exists ? QStringLiteral("Le document va dans ")
                               : QStringLiteral("Le document va dans le nouveau dossier ")) +
           quoted(name) + QStringLiteral(".\rVérifiez la date de naissance.");
  q.choices << goBack() << fileHere(destination);
  for (const QString& existing : homonyms)
    q.choices << useFolder(existing);
  q.defaultChoice = 0;
  return q;
}
