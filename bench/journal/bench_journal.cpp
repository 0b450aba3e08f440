// What the journal costs a filing, and what reading it costs an undo.
//
// Filing: the anchor is the filing's own file work without a journal (the
// document moved into the patient folder and the index entry written); the
// journaled FileDocument adds two synced lines and the SHA-256 of the filed
// document. Wall time, since syncs to disk are what they cost.
//
// Both are compared in wall time.
//
// Undo: Ctrl+Z reads the month's journal to find the last filing of the
// day. The anchor is reading the same file's bytes; the month holds 4,000
// filings (200 a day), each with a patient index of about 1.5 KB.
#include "core/files/file_operations.h"
#include "core/filing/file_document.h"
#include "core/filing/undo_filing.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>

#include <unistd.h>

namespace {

const QDateTime kNow(QDate(2024, 12, 14), QTime(9, 5, 4));
constexpr qsizetype kDocumentSize = 300 * 1024; // a scanned letter

struct Practice {
  QTemporaryDir root;
  QString folder = root.filePath("DATA/DUPONT MARIE 01-02-1985");
  QString inbox = root.filePath("INBOX");
  QString document = inbox + "/scan.pdf";
  FilingJournal journal{root.filePath("journal"), JournalDesk{"poste1", "secretaire"}};

  Practice() {
    QDir().mkpath(folder);
    QDir().mkpath(inbox);
    QFile file(document);
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray(kDocumentSize, 'p'));
    file.close();
    if (!WritePatientIndex(folder, entry("EARLIER.PDF"), kNow.addDays(-30)))
      std::fprintf(stderr, "the patient index could not be written\n");
  }
  static IndexEntry entry(const QString& name) {
    return IndexEntry{{"DUPONT", "MARIE", "01/02/1985"}, "ECHO", name};
  }
  // The document back in the inbox, outside the timing.
  void putBack(const QString& filed) { QFile::rename(filed, document); }
};

void BM_Anchor_MoveAndIndex(benchmark::State& state) {
  Practice p;
  const QString target = p.folder + "/X.PDF";
  for (auto _ : state) {
    if (!MoveDocument(p.document, target))
      state.SkipWithError("move failed");
    if (!WritePatientIndex(p.folder, Practice::entry("X.PDF"), kNow))
      state.SkipWithError("index not written");
    SetFileTimes(p.folder, kNow, kNow, kNow);
    state.PauseTiming();
    p.putBack(target);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Anchor_MoveAndIndex)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_FileDocument_Journaled(benchmark::State& state) {
  Practice p;
  ManualClock clock(kNow);
  FilingRequest request;
  request.way = FilingWay::IntoIdentityFolder;
  request.documentPath = p.document;
  request.patientFolder = p.folder;
  request.dataFolder = QFileInfo(p.folder).absolutePath();
  request.fileName = "X.PDF";
  request.identity = {"DUPONT", "MARIE", "01/02/1985"};
  request.prefix = "ECHO";
  for (auto _ : state) {
    if (!FileDocument(request, clock, p.journal).filed())
      state.SkipWithError("not filed");
    state.PauseTiming();
    p.putBack(p.folder + "/X.PDF");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FileDocument_Journaled)->UseRealTime()->Unit(benchmark::kMillisecond);

// A month of 4,000 filings written as the filings write them.
struct FullMonth {
  QTemporaryDir root;
  FilingJournal journal{root.filePath("journal"), JournalDesk{"poste1", "secretaire"}};
  FullMonth() {
    QByteArray index = "[IDENTITE]\r\nNOM=DUPONT\r\nPRENOM=MARIE\r\nDATE_NAISS=01/02/1985\r\n"
                       "[FICHIER]\r\nDATE_CREATION=03/11/2019 08:00:00\r\n[DOCUMENTS]\r\n";
    while (index.size() < 1500)
      index += "03/11/2019=COMPTE-RENDU_ECHO.PDF\r\n";
    for (int i = 0; i < 4000; ++i) {
      JournalFiling f;
      f.at = QDateTime(QDate(2024, 12, 1 + i / 200), QTime(8, 0, 0)).addSecs(i % 200 * 120);
      f.origin = QStringLiteral("/home/secretariat/Scans/scan_%1.pdf").arg(i);
      f.folder = QStringLiteral("/home/secretariat/ROOT/data/PATIENTE%1 MARIE 01-02-1985").arg(i);
      f.fileName = QStringLiteral("SCAN-%1_ECHO.PDF").arg(i);
      f.identity = {"PATIENTE", "MARIE", "01/02/1985"};
      f.indexBefore = {true, true, index};
      f.filed = {true, kDocumentSize, QByteArray(64, 'a')};
      f.indexAfterSha256 = QByteArray(64, 'b');
      (void)journal.recordStart(f);
      (void)journal.recordFiled(f, f.at.addSecs(1), false);
    }
  }
};

void BM_Anchor_ReadMonthBytes(benchmark::State& state) {
  static FullMonth month;
  const QString file = month.journal.monthFile(QDate(2024, 12, 1));
  for (auto _ : state) {
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    benchmark::DoNotOptimize(f.readAll());
  }
  state.counters["bytes"] = double(QFileInfo(file).size());
}
BENCHMARK(BM_Anchor_ReadMonthBytes)->Unit(benchmark::kMillisecond);

void BM_LastUndoableFiling_Month(benchmark::State& state) {
  static FullMonth month;
  JournalFiling last;
  for (auto _ : state)
    if (!LastUndoableFiling(month.journal, QDate(2024, 12, 20), &last))
      state.SkipWithError("no filing found");
}
BENCHMARK(BM_LastUndoableFiling_Month)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
  RatioReporter() : ConsoleReporter(::isatty(1) ? OO_Defaults : OO_Tabular) {}
  std::map<std::string, double> nsPerIteration;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        nsPerIteration[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

void printRatio(const std::map<std::string, double>& t, const char* name, const char* anchor,
                const char* what) {
  const auto a = t.find(anchor);
  const auto b = t.find(name);
  if (a != t.end() && b != t.end() && a->second > 0)
    std::printf("ratio %s / anchor (%s): %.2fx\n", name, what, b->second / a->second);
}

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& t = reporter.nsPerIteration;
  std::printf("\n");
  for (const auto& [name, anchor, what] :
       {std::tuple{"BM_FileDocument_Journaled/real_time", "BM_Anchor_MoveAndIndex/real_time",
                   "move and index without a journal"},
        std::tuple{"BM_LastUndoableFiling_Month", "BM_Anchor_ReadMonthBytes",
                   "reading the month's bytes"}})
    printRatio(t, name, anchor, what);
  benchmark::Shutdown();
  return 0;
}
