#pragma once

#include "platform/ocr/ocr_engine.h"

#include <memory>

namespace tesseract {
class TessBaseAPI;
}

// French OCR by Tesseract, through its library. The engine is set up on the
// first page (about 0.06 s) and kept for the next ones; it reads with one
// thread, which on a two-core desk is faster than two and leaves a core to
// the windows. Pages are handed over as raw grey pixels, never encoded.
class TesseractOcrEngine final : public OcrEngine {
public:
  // `dataPath`: the folder holding fra.traineddata; empty for the system's.
  explicit TesseractOcrEngine(QString dataPath = QString());
  ~TesseractOcrEngine() override;

  bool available() override;
  QString error() const override { return m_error; }
  QString recognise(const QImage& page) override;

private:
  bool ensureStarted();

  QString m_dataPath;
  QString m_error;
  bool m_tried = false;
  std::unique_ptr<tesseract::TessBaseAPI> m_api;
};
