// Reading a letter-like RTF of 1 MB and 10 MB, against `unrtf --text` on the
// same file in the same run. Prints ours / unrtf for each size: below 1 means
// we are faster than unrtf.
#include "formats/rtf/rtf_reader.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdio>
#include <map>
#include <string>

namespace {

// What a practice receives: a letterhead, formatted paragraphs with French
// accents as \'hh, some \uN, a bulleted list and a small table of results.
QByteArray LetterRtf(qsizetype targetBytes) {
  // The preamble is written once; the loop below appends whole letter pages until the size reaches
  // the target, so the result ends at or a little past `targetBytes`.
  QByteArray rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
      "{\\f1\\froman\\fcharset0 Times New Roman;}{\\f2\\fnil\\fcharset2 Symbol;}}\r\n"
      "{\\colortbl ;\\red0\\green0\\blue128;\\red192\\green0\\blue0;}\r\n"
      "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1\r\n"
      "{\\header\\pard\\qc\\f0\\fs18 Cabinet de gyn\\'e9cologie\\par}\r\n";
  // n numbers each page: it goes into the patient's surname so no two pages are identical, and it
  // picks every fifth page for the table.
  int n = 0;
  while (rtf.size() < targetBytes) {
    ++n;
    const QByteArray num = QByteArray::number(n);
    rtf +=
        "\\pard\\sa200\\sl276\\slmult1\\qj\\f1\\fs24\\lang1036 Ch\\'e8re Consoeur, je vous "
        "remercie "
        "de m'avoir adress\\'e9 votre patiente, Madame {\\b Dupont " +
        num +
        "}, n\\'e9e le 12/03/1985, que j'ai re\\'e7ue ce jour en consultation. L'\\'e9chographie "
        "du {\\i premier trimestre} retrouve une grossesse \\u233?volutive de 12 SA, "
        "{\\cf2\\ul clart\\'e9 nucale} \\'e0 1,4 mm.\\par\r\n";
    // A bulleted list: a \pntext group gives each bullet as text before the \pn description, and
    // the trailing \pard ends the list indentation before the next paragraph.
    rtf += "{\\pntext\\f2\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf2\\pnindent0{\\pntxtb\\'B7}}\\fi-"
           "360\\li720 "
           "Col ut\\'e9rin long et ferm\\'e9\\par\r\n"
           "{\\pntext\\f2\\'B7\\tab}Liquide amniotique normal\\par\\pard\r\n";
    // Every fifth page gets a two-row table of two cells, so table syntax appears throughout the
    // file rather than once.
    if (n % 5 == 0)
      rtf += "\\trowd\\cellx3000\\cellx6000\\pard\\intbl LCC\\cell 62 mm\\cell\\row"
             "\\trowd\\cellx3000\\cellx6000\\pard\\intbl BIP\\cell 21 mm\\cell\\row\\pard\r\n";
    // \page closes each page, so the file reads as many letters back to back.
    rtf += "\\pard\\qr\\f0\\fs20 Bien confraternellement, Dr Martin\\par\\page\r\n";
  }
  // Closes the {\rtf1 group opened at the start of the preamble.
  rtf += "}\r\n";
  return rtf;
}

struct Case {
  QString path;
  QByteArray bytes;
};
// Keyed by size in megabytes, so BM_Ours and BM_Unrtf at the same size read the same file, built
// and written once per run.
std::map<int, Case> g_cases;
// Keyed by full benchmark name, e.g. "BM_Ours/1/real_time"; filled by RatioReporter and read by
// main for the ratio table.
std::map<std::string, double> g_seconds; // per iteration

// The returned reference stays valid: later insertions into a std::map do not move existing
// entries.
const Case& CaseFor(int megabytes, const QString& dir) {
  auto it = g_cases.find(megabytes);
  if (it == g_cases.end()) {
    Case c;
    // Target in bytes, e.g. 10 gives 10485760.
    c.bytes = LetterRtf(qsizetype(megabytes) * 1024 * 1024);
    c.path = dir + QStringLiteral("/letter_%1mb.rtf").arg(megabytes);
    QFile file(c.path);
    file.open(QIODevice::WriteOnly);
    file.write(c.bytes);
    it = g_cases.emplace(megabytes, c).first;
  }
  return it->second;
}

QString g_dir;
QString g_unrtf;

void BM_Ours(benchmark::State& state) {
  // CaseFor runs before the timed loop, so generating and writing the file are never timed.
  const Case& c = CaseFor(int(state.range(0)), g_dir);
  for (auto _ : state) {
    // From the file, as unrtf does.
    QFile file(c.path);
    file.open(QIODevice::ReadOnly);
    QTextDocument doc;
    ReadRtf(file.readAll(), &doc);
    // Using the result keeps the parse from being optimised away.
    benchmark::DoNotOptimize(doc.characterCount());
  }
  state.SetBytesProcessed(state.iterations() * c.bytes.size());
}

void BM_Unrtf(benchmark::State& state) {
  const Case& c = CaseFor(int(state.range(0)), g_dir);
  // The run is marked as an error; RatioReporter skips it and main then prints "no unrtf".
  if (g_unrtf.isEmpty()) {
    state.SkipWithError("unrtf is not installed");
    return;
  }
  for (auto _ : state) {
    QProcess unrtf;
    // Output is discarded, so process start-up and conversion are timed, not collecting the text.
    unrtf.setStandardOutputFile(QProcess::nullDevice());
    unrtf.start(g_unrtf, {QStringLiteral("--text"), c.path});
    // -1 waits with no time-out.
    unrtf.waitForFinished(-1);
  }
  state.SetBytesProcessed(state.iterations() * c.bytes.size());
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
  // Seconds per iteration, e.g. 0.5 s of real time over 50 iterations gives 0.01 s, recorded
  // before printing so main can use it after all runs.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (!run.error_occurred && run.iterations > 0)
        g_seconds[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
    ConsoleReporter::ReportRuns(runs);
  }
};

} // namespace

// Real time is needed because unrtf works in another process, not on this thread; UseRealTime also
// adds the "/real_time" suffix main looks for.
BENCHMARK(BM_Ours)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Unrtf)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  // Offscreen lets QGuiApplication start without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // The directory and its RTF files are removed when dir is destroyed at the end of main.
  QTemporaryDir dir;
  g_dir = dir.path();
  g_unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\n%-8s %12s %12s %14s\n", "size", "ours (ms)", "unrtf (ms)", "ours / unrtf");
  for (int mb : {1, 10}) {
    const std::string suffix = "/" + std::to_string(mb) + "/real_time";
    const auto ours = g_seconds.find("BM_Ours" + suffix);
    const auto theirs = g_seconds.find("BM_Unrtf" + suffix);
    // A size with no result was filtered out or failed, and is left out of the table.
    if (ours == g_seconds.end())
      continue;
    if (theirs == g_seconds.end()) {
      std::printf("%-8s %12.1f %12s %14s\n", (std::to_string(mb) + " MB").c_str(),
                  ours->second * 1e3, "-", "no unrtf");
      continue;
    }
    // Below 1 means ours is faster, e.g. 20 ms against 80 ms gives 0.25.
    std::printf("%-8s %12.1f %12.1f %14.2f\n", (std::to_string(mb) + " MB").c_str(),
                ours->second * 1e3, theirs->second * 1e3, ours->second / theirs->second);
  }
  return 0;
}
