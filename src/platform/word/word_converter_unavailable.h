#pragma once

#include "platform/word/word_converter.h"

// The converter used while no Word conversion is built in: it says so
// rather than pretending.
class UnavailableWordConverter final : public WordConverter {
public:
  bool available() const override { return false; }
  Result convertToRtf(const QString& docPath, const QString& rtfPath) override;
};
