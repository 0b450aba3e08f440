#pragma once

#include <QImage>
#include <QString>

// Reads the printed text of a page picture.
class OcrEngine {
public:
  virtual ~OcrEngine() = default;
  // False when the engine or its French data is missing; error() says why.
  virtual bool available() = 0;
  virtual QString error() const = 0;
  // The text of a grey page (QImage::Format_Grayscale8, other formats are
  // converted). One call at a time, always from the same thread.
  virtual QString recognise(const QImage& page) = 0;
};
