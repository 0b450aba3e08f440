// Time from a display action to the document painted, and the viewer's
// resident memory after it, for the three heavy kinds: a 1 MB RTF letter, a
// 50-page PDF and a 4000 x 3000 photograph. Each figure is printed with its
// ratio to the 300 ms the secretary can wait without noticing.
//
// Also: what opening a PDF in the helper first costs (one page and 50
// pages), and a hostile mail of 24 photos of 5500 x 5500 points: the time to
// its text on screen, to its last photo in place, the longest the window's
// thread was held meanwhile, and the peak memory of the whole load.
#include "viewer_fixture.h"

#include "formats/pdf/pdf_pages.h"
#include "ui/viewer/displays/pdf_display.h"
#include "ui/viewer/displays/pdf_text_view.h"
#include "ui/viewer/displays/rich_displays.h"
#include "ui/web/safe_text_browser.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTextEdit>
#include <QThread>

#include <benchmark/benchmark.h>

namespace {
constexpr double kTargetMs = 300.0;

double residentMb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:"))
      return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  return 0;
}

// Some dark points in a widget's picture: the document is on screen.
bool painted(QWidget* widget) {
  const QImage image = widget->grab().toImage();
  int ink = 0;
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3)
      if (qGray(image.pixel(x, y)) < 110 && ++ink > 30)
        return true;
  return false;
}

QByteArray bigRtf() {
  QByteArray rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
      "{\\colortbl;\\red0\\green0\\blue0;\\red200\\green0\\blue0;}\\fs22 ";
  int n = 0;
  while (rtf.size() < 1024 * 1024) {
    rtf += "{\\b\\cf2 Consultation " + QByteArray::number(++n) +
           "}\\par Patiente vue ce jour pour suivi de grossesse, \\'e9chographie "
           "{\\i morphologique} sans particularit\\'e9, biom\\'e9tries au 50e percentile, "
           "liquide amniotique normal, placenta ant\\'e9rieur haut. {\\f1 Conduite \\'e0 tenir :} "
           "contr\\'f4le dans quatre semaines.\\par\\par ";
  }
  rtf += "}";
  return rtf;
}

double peakMb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:"))
      return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  return 0;
}

// Starts the peak memory again from what the process holds now.
void resetPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly))
    clear.write("5");
}

// 24 inline photos of 5500 x 5500 points, one JPEG repeated under 24 names,
// smooth enough to stay within the mail size the viewer takes.
QByteArray hostileMail() {
  QImage photo(5500, 5500, QImage::Format_RGB32);
  for (int y = 0; y < photo.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
    for (int x = 0; x < photo.width(); ++x)
      line[x] = qRgb((x / 22) % 256, (y / 22) % 256, 128);
  }
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  photo.save(&buffer, "JPEG", 60);
  const QByteArray base64 = jpeg.toBase64();
  QByteArray mail = "From: patiente@example.invalid\r\nSubject: Photos\r\n"
                    "Content-Type: multipart/related; boundary=\"R\"\r\n\r\n--R\r\n"
                    "Content-Type: text/html\r\n\r\n<p>Bonjour, voici les photos.</p>";
  for (int i = 0; i < 24; ++i)
    mail += "<img src=\"cid:p" + QByteArray::number(i) + "\">";
  mail += "\r\n";
  for (int i = 0; i < 24; ++i)
    mail += "--R\r\nContent-Type: image/jpeg\r\nContent-ID: <p" + QByteArray::number(i) +
            ">\r\nContent-Transfer-Encoding: base64\r\n\r\n" + base64 + "\r\n";
  return mail + "--R--\r\n";
}

struct Fixtures {
  ViewerHarness h;
  ViewerWindow* viewer;
  Fixtures() {
    viewer = &h.make();
    viewer->setGeometry(0, 0, 1047, 944);
    viewer->show();
    writeFile(h.path(QStringLiteral("big.rtf")), bigRtf());
    QList<QStringList> pages;
    for (int p = 1; p <= 50; ++p) {
      QStringList lines;
      for (int l = 0; l < 40; ++l)
        lines << QStringLiteral("Page %1 ligne %2 : compte rendu d'hospitalisation").arg(p).arg(l);
      pages << lines;
    }
    writePdf(h.path(QStringLiteral("long.pdf")), pages);
    QImage photo(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < photo.height(); ++y) {
      QRgb* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
      for (int x = 0; x < photo.width(); ++x)
        line[x] = qRgb((x / 16) % 256, (y / 12) % 256, int(random.bounded(64)));
    }
    photo.save(h.path(QStringLiteral("photo.jpg")), "JPEG", 90);
    writePdf(h.path(QStringLiteral("one.pdf")), {{QStringLiteral("Bonjour Madame")}});
    writeFile(h.path(QStringLiteral("photos.eml")), hostileMail());
  }
};

Fixtures& fixtures() {
  static Fixtures f;
  return f;
}

void run(benchmark::State& state, const QString& file, DisplayKind kind,
         QWidget* (*front)(ViewerWindow&)) {
  Fixtures& f = fixtures();
  double lastMs = 0;
  for (auto _ : state) {
    f.h.setDocument(QStringLiteral("echo.png")); // something else first
    f.viewer->richEdit()->clear();
    QApplication::processEvents();
    f.h.setDocument(file);
    QElapsedTimer timer;
    timer.start();
    const Result result = f.viewer->showDocument(kind);
    if (!result) {
      state.SkipWithError(qPrintable(result.error()));
      return;
    }
    QWidget* widget = front(*f.viewer);
    while (!painted(widget) && timer.elapsed() < 10000)
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    lastMs = timer.nsecsElapsed() / 1e6;
    state.SetIterationTime(lastMs / 1000.0);
  }
  state.counters["ms"] = lastMs;
  state.counters["ratio_vs_300ms"] = lastMs / kTargetMs;
  state.counters["rss_MB"] = residentMb();
}

void BM_Rtf1MB(benchmark::State& state) {
  run(state, QStringLiteral("big.rtf"), DisplayKind::RichText,
      [](ViewerWindow& v) -> QWidget* { return v.richEdit()->viewport(); });
}
void BM_Pdf50Pages(benchmark::State& state) {
  run(state, QStringLiteral("long.pdf"), DisplayKind::Pdf,
      [](ViewerWindow& v) -> QWidget* { return v.pdfDisplay()->view()->viewport(); });
}
void BM_Jpeg4000x3000(benchmark::State& state) {
  run(state, QStringLiteral("photo.jpg"), DisplayKind::Picture,
      [](ViewerWindow& v) -> QWidget* { return v.findChild<QWidget*>(QStringLiteral("Image1")); });
}
// The helper opening a PDF before the window does: the cost the viewer adds
// to every new PDF (a PDF already checked is not checked again).
void openCheck(benchmark::State& state, const QString& file) {
  Fixtures& f = fixtures();
  double lastMs = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    const PdfOpening opening = CheckPdfOpens(f.h.path(file));
    lastMs = timer.nsecsElapsed() / 1e6;
    if (!opening.status) {
      state.SkipWithError(qPrintable(opening.status.error()));
      return;
    }
    state.SetIterationTime(lastMs / 1000.0);
  }
  state.counters["ms"] = lastMs;
  state.counters["ratio_vs_300ms"] = lastMs / kTargetMs;
}
void BM_PdfOpenCheck1Page(benchmark::State& state) {
  openCheck(state, QStringLiteral("one.pdf"));
}
void BM_PdfOpenCheck50Pages(benchmark::State& state) {
  openCheck(state, QStringLiteral("long.pdf"));
}

void BM_Mail24Photos5500(benchmark::State& state) {
  Fixtures& f = fixtures();
  auto* browser = f.viewer->findChild<SafeTextBrowser*>(QStringLiteral("WebBrowser1"));
  double textMs = 0, allMs = 0, heldMs = 0, peak = 0, above = 0;
  for (auto _ : state) {
    f.h.setDocument(QStringLiteral("echo.png"));
    f.viewer->richEdit()->clear();
    QApplication::processEvents();
    f.h.setDocument(QStringLiteral("photos.eml"));
    resetPeak();
    const double before = residentMb();
    QElapsedTimer timer;
    timer.start();
    const Result result = f.viewer->showDocument(DisplayKind::WebPage);
    if (!result) {
      state.SkipWithError(qPrintable(result.error()));
      return;
    }
    heldMs = timer.nsecsElapsed() / 1e6;
    while (!painted(browser->viewport()) && timer.elapsed() < 30000)
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    textMs = timer.nsecsElapsed() / 1e6;
    // The window's thread is never held long while the photos come.
    while (browser->picturesPending() > 0 && timer.elapsed() < 120000) {
      QElapsedTimer turn;
      turn.start();
      QApplication::processEvents(QEventLoop::AllEvents, 5);
      heldMs = std::max(heldMs, turn.nsecsElapsed() / 1e6);
      QThread::msleep(1);
    }
    allMs = timer.nsecsElapsed() / 1e6;
    peak = peakMb();
    // Freed memory the allocator keeps counts as held at the next start: the
    // first load tells most.
    above = std::max(above, peak - before);
    state.SetIterationTime(textMs / 1000.0);
  }
  state.counters["text_ms"] = textMs;
  state.counters["ratio_vs_300ms"] = textMs / kTargetMs;
  state.counters["all_photos_ms"] = allMs;
  state.counters["longest_hold_ms"] = heldMs;
  state.counters["peak_MB"] = peak;
  state.counters["peak_above_start_MB"] = above;
}
} // namespace

BENCHMARK(BM_PdfOpenCheck1Page)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfOpenCheck50Pages)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mail24Photos5500)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rtf1MB)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pdf50Pages)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg4000x3000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The PDF helper of this build.
  if (qEnvironmentVariableIsEmpty("QUORVANE_PDF_READER"))
    qputenv("QUORVANE_PDF_READER", QUORVANE_BINARY_DIR "/quorvane-pdf-reader");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
