#pragma once

#include "core/common/result.h"

#include <QString>

// Where a file or folder goes instead of being deleted, so that the user can
// restore it.
class Trash {
public:
  virtual ~Trash() = default;
  // When no trash can take the item, it stays where it is and the result
  // says why.
  virtual Result moveToTrash(const QString& path) = 0;
};
