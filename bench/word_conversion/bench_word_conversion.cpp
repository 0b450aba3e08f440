// Word to RTF: the resident LibreOffice against the anchor, a LibreOffice
// started afresh for every conversion (soffice --convert-to rtf), on the same
// one-page letter. Prints the first conversion (which pays the start), the
// later ones, and the ratio later / anchor. Also the time the same resident
// LibreOffice takes to draw a letterhead logo saved as a Windows metafile,
// from the request to the picture back on the program's thread, with its
// ratio to the 300 ms the secretary can wait without noticing.
#include "platform/word/libreoffice_word_converter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// These globals are set in main before RunSpecifiedBenchmarks; every benchmark here dereferences
// them.
QTemporaryDir* g_dir = nullptr;
LibreOfficeWordConverter* g_converter = nullptr;
QString g_doc;

QString makeLetter() {
  const QString rtf = g_dir->filePath(QStringLiteral("letter.rtf"));
  QFile file(rtf);
  file.open(QIODevice::WriteOnly);
  // The body sentence is repeated 40 times to fill about one page.
  file.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}{\\header \\pard Cabinet\\par\\par}"
             "\\pard Madame,\\par " +
             QByteArray("Voici le compte rendu de l'examen. ").repeated(40) + "\\par}");
  file.close();
  QProcess::execute(LibreOfficeWordConverter::findPrograms().soffice,
                    {QStringLiteral("--headless"),
                     QStringLiteral("-env:UserInstallation=file://") + g_dir->filePath("maker"),
                     QStringLiteral("--convert-to"), QStringLiteral("doc"),
                     QStringLiteral("--outdir"), g_dir->path(), rtf});
  return g_dir->filePath(QStringLiteral("letter.doc"));
}

void BM_ResidentConversion(benchmark::State& state) {
  for (auto _ : state) {
    // A failed conversion marks the benchmark as errored, but the loop still runs its remaining
    // iterations.
    const Result r = g_converter->convertToRtf(g_doc, g_dir->filePath(QStringLiteral("out.RTF")));
    if (!r.ok())
      state.SkipWithError(qPrintable(r.error()));
  }
}
BENCHMARK(BM_ResidentConversion)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FreshLibreOfficePerConversion(benchmark::State& state) {
  const QString soffice = LibreOfficeWordConverter::findPrograms().soffice;
  for (auto _ : state) {
    // Each iteration starts a new soffice process, so the time includes LibreOffice's full start.
    // The exit status is not checked.
    QProcess::execute(soffice,
                      {QStringLiteral("--headless"),
                       QStringLiteral("-env:UserInstallation=file://") + g_dir->filePath("fresh"),
                       QStringLiteral("--convert-to"), QStringLiteral("rtf"),
                       QStringLiteral("--outdir"), g_dir->filePath("fresh-out"), g_doc});
  }
}
BENCHMARK(BM_FreshLibreOfficePerConversion)->Unit(benchmark::kMillisecond)->Iterations(3);

// A one-inch logo: a placeable WMF drawing a filled rectangle.
QByteArray logoWmf() {
  // Each value is written as a 16-bit little-endian word.
  QByteArray out;
  auto word = [&out](int v) {
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
  };
  // The checksum written after these ten words is their XOR.
  const int placeable[] = {0xCDD7, 0x9AC6, 0, 0, 0, 1440, 720, 1440, 0, 0};
  int checksum = 0;
  for (int w : placeable) {
    word(w);
    checksum ^= w;
  }
  word(checksum);
  // The first value of each record is its own length in words: 5, 7, 4, 7 and 3.
  const QList<QList<int>> records{{5, 0, 0x020C, 720, 1440},
                                  {7, 0, 0x02FC, 0, 0x00FF, 0, 0},
                                  {4, 0, 0x012D, 0},
                                  {7, 0, 0x041B, 720, 1440, 0, 0},
                                  {3, 0, 0}};
  // File size in words: 9 header words plus 5 + 7 + 4 + 7 + 3 = 26 record words, giving 35.
  int words = 9;
  for (const auto& r : records)
    words += int(r.size());
  // The nine-word header carries words as its size field; the 7 equals the longest record.
  for (int v : {1, 9, 0x0300, words, 0, 1, 7, 0, 0})
    word(v);
  for (const auto& r : records)
    for (int v : r)
      word(v);
  return out;
}

void BM_ResidentMetafile(benchmark::State& state) {
  const QByteArray wmf = logoWmf();
  double lastMs = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    // A fresh local loop per iteration: exec blocks until the render callback stores the image and
    // quits it, so the timing spans the request and the reply delivered on this thread.
    QEventLoop loop;
    QImage drawn;
    g_converter->render(wmf, [&](const QImage& image) {
      drawn = image;
      loop.quit();
    });
    loop.exec();
    lastMs = timer.nsecsElapsed() / 1e6;
    if (drawn.isNull())
      state.SkipWithError("LibreOffice did not draw the logo");
  }
  state.counters["ms"] = lastMs;
  state.counters["ratio_vs_300ms"] = lastMs / 300.0;
}
BENCHMARK(BM_ResidentMetafile)->Unit(benchmark::kMillisecond)->Iterations(10);

// Returns the wall time of one call to work, in milliseconds.
double timeOnce(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  g_dir = &dir;
  // Copied so the resident converter can get a profile folder inside the temporary directory.
  auto programs = LibreOfficeWordConverter::findPrograms();
  if (programs.soffice.isEmpty()) {
    std::puts("LibreOffice is not installed: nothing to measure");
    return 0;
  }
  programs.profile = dir.filePath(QStringLiteral("profile"));
  LibreOfficeWordConverter converter(programs);
  g_converter = &converter;
  g_doc = makeLetter();
  // Timed before the benchmarks so that this first call pays LibreOffice's start;
  // BM_ResidentConversion then measures the converter already running.
  const double first = timeOnce(
      [] { (void)g_converter->convertToRtf(g_doc, g_dir->filePath(QStringLiteral("first.RTF"))); });
  std::printf("first conversion (starts LibreOffice): %.0f ms\n", first);

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();

  // Three more conversions after the benchmarks, averaged; each overwrites again.RTF.
  double later = 0;
  for (int i = 0; i < 3; ++i)
    later += timeOnce([] {
      (void)g_converter->convertToRtf(g_doc, g_dir->filePath(QStringLiteral("again.RTF")));
    });
  later /= 3;
  const QString soffice = programs.soffice;
  // One fresh run as the anchor, using the same "fresh" profile as
  // BM_FreshLibreOfficePerConversion, so it may find that profile already created.
  const double anchor = timeOnce([&] {
    QProcess::execute(soffice,
                      {QStringLiteral("--headless"),
                       QStringLiteral("-env:UserInstallation=file://") + g_dir->filePath("fresh"),
                       QStringLiteral("--convert-to"), QStringLiteral("rtf"),
                       QStringLiteral("--outdir"), g_dir->filePath("fresh-out"), g_doc});
  });
  // A ratio below 1 means the resident converter is faster than a fresh LibreOffice.
  std::printf("later conversion %.0f ms, fresh LibreOffice %.0f ms, ratio %.2f\n", later, anchor,
              later / anchor);
  return 0;
}
