/*
 * Creates the shared patient folder index on first request, then keeps returning it.
 */
#include "ui/app_context.h"

#include "core/patients/folder_name_index.h"

FolderNameIndex& AppContext::patientFolders() {
  if (!patientFolderIndex)
    patientFolderIndex = std::make_shared<FolderNameIndex>();
  return *patientFolderIndex;
}
