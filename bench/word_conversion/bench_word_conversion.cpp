// Word to RTF: the resident LibreOffice against the anchor, a LibreOffice
// started afresh for every conversion (soffice --convert-to rtf), on the same
// one-page letter. Prints the first conversion (which pays the start), the
// later ones, and the ratio later / anchor.
#include "platform/word/libreoffice_word_converter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

QTemporaryDir* g_dir = nullptr;
LibreOfficeWordConverter* g_converter = nullptr;
QString g_doc;

QString makeLetter() {
  const QString rtf = g_dir->filePath(QStringLiteral("letter.rtf"));
  QFile file(rtf);
  file.open(QIODevice::WriteOnly);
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
    const Result r = g_converter->convertToRtf(g_doc, g_dir->filePath(QStringLiteral("out.RTF")));
    if (!r.ok())
      state.SkipWithError(qPrintable(r.error()));
  }
}
BENCHMARK(BM_ResidentConversion)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FreshLibreOfficePerConversion(benchmark::State& state) {
  const QString soffice = LibreOfficeWordConverter::findPrograms().soffice;
  for (auto _ : state) {
    QProcess::execute(soffice,
                      {QStringLiteral("--headless"),
                       QStringLiteral("-env:UserInstallation=file://") + g_dir->filePath("fresh"),
                       QStringLiteral("--convert-to"), QStringLiteral("rtf"),
                       QStringLiteral("--outdir"), g_dir->filePath("fresh-out"), g_doc});
  }
}
BENCHMARK(BM_FreshLibreOfficePerConversion)->Unit(benchmark::kMillisecond)->Iterations(3);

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
  auto programs = LibreOfficeWordConverter::findPrograms();
  if (programs.soffice.isEmpty()) {
    std::puts("LibreOffice is not installed: nothing to measure");
    return 0;
  }
  programs.profile = dir.filePath(QStringLiteral("profile"));
  LibreOfficeWordConverter converter(programs);
  g_converter = &converter;
  g_doc = makeLetter();
  const double first = timeOnce(
      [] { (void)g_converter->convertToRtf(g_doc, g_dir->filePath(QStringLiteral("first.RTF"))); });
  std::printf("first conversion (starts LibreOffice): %.0f ms\n", first);

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();

  double later = 0;
  for (int i = 0; i < 3; ++i)
    later += timeOnce([] {
      (void)g_converter->convertToRtf(g_doc, g_dir->filePath(QStringLiteral("again.RTF")));
    });
  later /= 3;
  const QString soffice = programs.soffice;
  const double anchor = timeOnce([&] {
    QProcess::execute(soffice,
                      {QStringLiteral("--headless"),
                       QStringLiteral("-env:UserInstallation=file://") + g_dir->filePath("fresh"),
                       QStringLiteral("--convert-to"), QStringLiteral("rtf"),
                       QStringLiteral("--outdir"), g_dir->filePath("fresh-out"), g_doc});
  });
  std::printf("later conversion %.0f ms, fresh LibreOffice %.0f ms, ratio %.2f\n", later, anchor,
              later / anchor);
  return 0;
}
