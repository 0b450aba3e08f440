/*
 * Settles the patient folder a document is filed into and words it for the user.
 * DestinationOfIdentity normalises the typed names, lets BuildPatientFolder name the folder, then
 * goes through DestinationOfFolder, so a picked folder and a typed identity fill the destination
 * the same way. DescribeDestination only reads a finished destination.
 */
#include "core/filing/filing_destination.h"

#include "core/patients/patient_folder.h"
#include "core/text/text_rules.h"

#include <QFileInfo>

FilingDestination DestinationOfFolder(const QString& dataFolder, const QString& folderName,
                                      const IdentityFields& typed) {
  FilingDestination out;
  // An empty folder name gives a destination with an empty path, which isEmpty() reports.
  if (folderName.isEmpty())
    return out;
  out.folderName = folderName;
  out.folder = PatientFolderPath(dataFolder, folderName);
  // Whether the folder exists is read once, here; the destination does not follow later changes on
  // disk.
  out.exists = QFileInfo(out.folder).isDir();
  out.patient = IdentityFromFolderName(folderName, typed.surname, typed.firstName);
  out.index = IndexIdentityOfFolder(folderName, typed);
  return out;
}

IdentityDestination DestinationOfIdentity(const IdentityFields& typed, const QString& dataFolder) {
  IdentityDestination out;
  out.normalised.surname = PatientNamePart(typed.surname).text;
  out.normalised.firstName = PatientNamePart(typed.firstName).text;
  const PatientFolderNaming naming = BuildPatientFolder(
      out.normalised.surname, out.normalised.firstName, typed.dateText, dataFolder);
  out.normalised.dateText = naming.dateText;
  out.status = naming.status;
  if (naming.status)
    out.destination = DestinationOfFolder(dataFolder, naming.folderName, out.normalised);
  return out;
}

DestinationText DescribeDestination(const FilingDestination& destination) {
  DestinationText out;
  const PatientIdentity& p = destination.patient;
  out.patient = TrimControls(p.surname + QLatin1Char(' ') + p.firstName);
  // When the trimmed name comes out empty, the folder name stands in for the patient.
  if (out.patient.isEmpty())
    out.patient = destination.folderName;
  out.birth = p.birthDate.isValid() ? QStringLiteral("Date de naissance : ") +
                                          p.birthDate.toString(QStringLiteral("dd/MM/yyyy"))
                                    : QStringLiteral("Date de naissance inconnue");
  out.folderState = destination.exists ? QStringLiteral("Dossier existant")
                                       : QStringLiteral("Nouveau dossier : il sera créé");
  out.path = destination.folder;
  return out;
}
