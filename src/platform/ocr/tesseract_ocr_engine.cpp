#include "platform/ocr/tesseract_ocr_engine.h"

#include <tesseract/baseapi.h>

#include <omp.h>

namespace {

// Tesseract splits its work over OpenMP threads; the environment variable
// OMP_THREAD_LIMIT is read when the library loads, too early for us. No active
// parallel level has the same effect: every parallel loop runs on the calling
// thread.
void oneThread() {
  omp_set_max_active_levels(0);
  omp_set_num_threads(1);
  omp_set_dynamic(0);
}

} // namespace

TesseractOcrEngine::TesseractOcrEngine(QString dataPath) : m_dataPath(std::move(dataPath)) {}

TesseractOcrEngine::~TesseractOcrEngine() {
  if (m_api)
    m_api->End();
}

bool TesseractOcrEngine::ensureStarted() {
  if (m_tried)
    return m_api != nullptr;
  m_tried = true;
  oneThread();
  auto api = std::make_unique<tesseract::TessBaseAPI>();
  const QByteArray path = m_dataPath.toLocal8Bit();
  // Quiet: the library's notes on the resolution and the like go nowhere.
  api->SetVariable("debug_file", "/dev/null");
  if (api->Init(path.isEmpty() ? nullptr : path.constData(), "fra", tesseract::OEM_LSTM_ONLY) !=
      0) {
    m_error = QStringLiteral("La lecture des documents scannés n'est pas disponible : les données "
                             "françaises de Tesseract (paquet tesseract-ocr-fra) sont absentes.");
    return false;
  }
  api->SetPageSegMode(tesseract::PSM_AUTO);
  m_api = std::move(api);
  return true;
}

bool TesseractOcrEngine::available() {
  return ensureStarted();
}

QString TesseractOcrEngine::recognise(const QImage& page) {
  if (page.isNull() || !ensureStarted())
    return QString();
  oneThread();
  const QImage grey = page.format() == QImage::Format_Grayscale8
                          ? page
                          : page.convertToFormat(QImage::Format_Grayscale8);
  m_api->SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
  // Scans and drawn PDF pages are 150 to 300 dpi; saying so spares the
  // library its own guess from the text height.
  const int dpi = grey.dotsPerMeterX() > 0 ? int(grey.dotsPerMeterX() * 0.0254 + 0.5) : 0;
  m_api->SetSourceResolution(dpi >= 70 && dpi <= 1200 ? dpi : 200);
  char* text = m_api->GetUTF8Text();
  const QString result = text ? QString::fromUtf8(text) : QString();
  delete[] text;
  m_api->Clear();
  return result;
}
