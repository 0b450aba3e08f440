/*
 * Keeps the target folder's name and joined path together, and derives the index path from that
 * path, empty when there is no target.
 */
#include "core/patients/filing_target.h"

#include "core/patients/patient_folder.h"
#include "core/patients/patient_index.h"

void FilingTarget::pointAt(const QString& dataFolder, const QString& folderName) {
  m_folderName = folderName;
  m_folder = folderName.isEmpty() ? QString() : PatientFolderPath(dataFolder, folderName);
}

QString FilingTarget::index() const {
  return m_folder.isEmpty() ? QString() : PatientIndexPath(m_folder);
}
