#include "ui/app_context.h"

#include "core/patients/folder_name_index.h"

FolderNameIndex& AppContext::folders() {
  if (!folderIndex)
    folderIndex = std::make_shared<FolderNameIndex>();
  return *folderIndex;
}
