#pragma once

#include "core/intake/word_conversion.h"

#include <QString>

// Turns a Word document into RTF written beside it.
class WordConverter : public RtfConverter {
public:
  virtual bool available() const = 0;
  // Writes rtfPath from docPath; the error text says what went wrong.
  Result convertToRtf(const QString& docPath, const QString& rtfPath) override = 0;
};
