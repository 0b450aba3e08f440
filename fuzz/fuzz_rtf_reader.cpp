// Feeds arbitrary bytes to the RTF reader and writes the result back out:
// neither may crash, leak or trip a sanitizer, whatever the input.
#include "formats/rtf/rtf_reader.h"
#include "formats/rtf/rtf_writer.h"

#include <QGuiApplication>
#include <QImage>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

namespace {
QGuiApplication* Application() {
  // Pictures and fonts want a GUI application; the offscreen platform needs
  // no display.
  static int argc = 1;
  static char name[] = "fuzz_rtf_reader";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  return app;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Application();
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QTextDocument document;
  RtfReadOptions options;
  options.maxPictureBytes = 1 << 20;
  const RtfReadResult result = ReadRtf(bytes, &document, options);
  for (const RtfHeaderFooter& part : result.headersFooters)
    (void)part.content.toPlainText();
  (void)result.firstPageHeader();
  // The display puts the header and footer around the body and fills the
  // metafile boxes: both must hold whatever the file was.
  ShowHeadersAndFooters(&document, result);
  for (const RtfMetafile& metafile : result.metafiles)
    ReplacePicture(&document, metafile.resourceName, QImage(2, 2, QImage::Format_RGB32));
  (void)WriteRtf(document);
  return 0;
}
