// Time from a display action to the document painted, and the viewer's
// resident memory after it, for the three heavy kinds: a 1 MB RTF letter, a
// 50-page PDF and a 4000 x 3000 photograph. Each figure is printed with its
// ratio to the 300 ms the secretary can wait without noticing.
#include "viewer_fixture.h"

#include "ui/viewer/displays/pdf_display.h"
#include "ui/viewer/displays/pdf_text_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTextEdit>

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
  }
};

Fixtures& fixtures() {
  static Fixtures f;
  return f;
}

void run(benchmark::State& state, const QString& file, Result (ViewerWindow::*action)(),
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
    const Result result = (f.viewer->*action)();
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
  run(state, QStringLiteral("big.rtf"), &ViewerWindow::showRichText,
      [](ViewerWindow& v) -> QWidget* { return v.richEdit()->viewport(); });
}
void BM_Pdf50Pages(benchmark::State& state) {
  run(state, QStringLiteral("long.pdf"), &ViewerWindow::showPdf,
      [](ViewerWindow& v) -> QWidget* { return v.pdfDisplay()->view()->viewport(); });
}
void BM_Jpeg4000x3000(benchmark::State& state) {
  run(state, QStringLiteral("photo.jpg"), &ViewerWindow::showPicture,
      [](ViewerWindow& v) -> QWidget* { return v.findChild<QWidget*>(QStringLiteral("Image1")); });
}
} // namespace

BENCHMARK(BM_Rtf1MB)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pdf50Pages)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg4000x3000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
