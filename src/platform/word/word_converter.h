#pragma once

#include "core/common/result.h"

#include <QString>

// Turns a Word document into RTF written beside it.
class WordConverter {
public:
  virtual ~WordConverter() = default;
  virtual bool available() const = 0;
  // Writes rtfPath from docPath; the error text says what went wrong.
  virtual Result convertToRtf(const QString& docPath, const QString& rtfPath) = 0;
};
