// The duplicate check before a filing, on a patient folder of 2,000
// documents of realistic sizes (scans: a median near 100 KB, a few of
// several MB), against its anchor: one bare read of every byte of the same
// files, timed in the same run.
//   BM_Anchor_BareRead   read every file whole, nothing else
//   BM_HashWholeFolder   SHA-256 of every file, as a check without the size
//                        filter or the cache would cost
//   BM_Check_Cold        the check of a copy of one document, no cache yet
//   BM_Check_Warm        the same with the cache of an earlier check
//   BM_Check_NoCopy      a document of a size no file has (the usual case)
// The folder is generated once under /tmp and reused by later runs. Times are
// wall times: the work is reading files. The page cache is warm after the
// first pass, so "cold" means without this desk's checksum cache.
#include "core/duplicates/duplicate_check.h"
#include "core/duplicates/folder_checksums.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <unistd.h>

namespace {

constexpr int kDocuments = 2000;

QString folder() {
  const QString path = QStringLiteral("/tmp/quorvane-bench-duplicates-%1").arg(kDocuments);
  if (QFile::exists(path + QStringLiteral("/.complete")))
    return path;
  QDir(path).removeRecursively();
  QDir().mkpath(path);
  std::mt19937_64 random(21);
  std::lognormal_distribution<double> size(std::log(100'000.0), 0.9);
  for (int i = 0; i < kDocuments; ++i) {
    const qint64 bytes = std::clamp<qint64>(qint64(size(random)), 4'000, 6'000'000);
    QByteArray content(bytes, Qt::Uninitialized);
    for (qint64 at = 0; at + 8 <= bytes; at += 8) {
      const quint64 word = random();
      std::memcpy(content.data() + at, &word, 8);
    }
    QFile file(path + QStringLiteral("/DOC-%1_ECHO.PDF").arg(i, 4, 10, QLatin1Char('0')));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != bytes)
      std::abort();
  }
  QFile(path + QStringLiteral("/.complete")).open(QIODevice::WriteOnly);
  return path;
}

QString incomingFolder() {
  const QString path = QStringLiteral("/tmp/quorvane-bench-duplicates-incoming");
  QDir().mkpath(path);
  return path;
}

// A copy of one document of the folder, as a lab result sent twice.
QString copyOfOneDocument() {
  const QString copy = incomingFolder() + QStringLiteral("/copie.pdf");
  QFile::remove(copy);
  QFile::copy(folder() + QStringLiteral("/DOC-1234_ECHO.PDF"), copy);
  return copy;
}

QString documentOfNewSize() {
  const QString path = incomingFolder() + QStringLiteral("/nouveau.pdf");
  QFile file(path);
  if (file.open(QIODevice::WriteOnly))
    file.write(QByteArray(123'457, 'n'));
  return path;
}

QString cacheFolder() {
  return incomingFolder() + QStringLiteral("/cache");
}

void BM_Anchor_BareRead(benchmark::State& state) {
  const QFileInfoList files = QDir(folder()).entryInfoList(QDir::Files);
  QByteArray buffer(1 << 20, Qt::Uninitialized);
  qint64 total = 0;
  for (auto _ : state) {
    total = 0;
    for (const QFileInfo& info : files) {
      QFile file(info.absoluteFilePath());
      if (!file.open(QIODevice::ReadOnly))
        continue;
      for (qint64 n; (n = file.read(buffer.data(), buffer.size())) > 0;)
        total += n;
    }
    benchmark::DoNotOptimize(total);
  }
  state.counters["MB"] = double(total) / 1e6;
}
BENCHMARK(BM_Anchor_BareRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_HashWholeFolder(benchmark::State& state) {
  const QFileInfoList files = QDir(folder()).entryInfoList(QDir::Files);
  for (auto _ : state) {
    FolderChecksums checksums(folder(), QString());
    for (const QFileInfo& info : files)
      benchmark::DoNotOptimize(checksums.checksumOf(info));
  }
}
BENCHMARK(BM_HashWholeFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_Check_Cold(benchmark::State& state) {
  const QString copy = copyOfOneDocument();
  for (auto _ : state) {
    state.PauseTiming();
    QDir(cacheFolder()).removeRecursively();
    state.ResumeTiming();
    const auto match = FindDuplicateInFolder(folder(), copy, cacheFolder());
    if (!match || match->fileName != QStringLiteral("DOC-1234_ECHO.PDF"))
      state.SkipWithError("the copy was not found");
  }
}
BENCHMARK(BM_Check_Cold)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Check_Warm(benchmark::State& state) {
  const QString copy = copyOfOneDocument();
  (void)FindDuplicateInFolder(folder(), copy, cacheFolder());
  for (auto _ : state) {
    const auto match = FindDuplicateInFolder(folder(), copy, cacheFolder());
    if (!match)
      state.SkipWithError("the copy was not found");
  }
}
BENCHMARK(BM_Check_Warm)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Check_NoCopy(benchmark::State& state) {
  const QString document = documentOfNewSize();
  for (auto _ : state)
    if (FindDuplicateInFolder(folder(), document, cacheFolder()))
      state.SkipWithError("a copy was found where there is none");
}
BENCHMARK(BM_Check_NoCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
  RatioReporter() : ConsoleReporter(::isatty(1) ? OO_Defaults : OO_Tabular) {}
  std::map<std::string, double> msPerIteration;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        msPerIteration[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::printf("folder: %s, %d documents\n", qPrintable(folder()), kDocuments);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& t = reporter.msPerIteration;
  const auto anchor = t.find("BM_Anchor_BareRead/min_time:2.000/real_time");
  if (anchor != t.end() && anchor->second > 0) {
    std::printf("\nanchor: bare read of the %d documents %.1f ms\n", kDocuments, anchor->second);
    for (const auto& [name, ms] : t)
      if (name != anchor->first)
        std::printf("%-40s %9.2f ms  ratio to the bare read %.4fx\n", name.c_str(), ms,
                    ms / anchor->second);
  }
  benchmark::Shutdown();
  return 0;
}
