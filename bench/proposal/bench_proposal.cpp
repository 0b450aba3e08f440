// How well and how fast the patient is proposed from a document's own text.
// A generated practice (a few thousand patient folders with homonyms) and
// generated letters about its patients and new ones, written as TXT, RTF,
// HTML, EML, HPRIM, text PDFs, scanned pictures and scanned PDFs, are read
// and proposed for; the program prints the accuracy, the homonym errors, the
// time per document and per scanned page, and the peak memory. Then Google
// Benchmark times the proposal of one text document against its anchor, the
// reading of the same file's text alone, in the same run.
//
//   bench_proposal [--patients N] [--letters N] [--scans N] [--seed N]
//                  [--dpi-sweep] [--verbose]   (then Google Benchmark's own flags)
#include "letter_generator.h"

#include "core/patients/folder_search.h"
#include "core/reading/french_dates.h"
#include "core/reading/patient_proposal.h"
#include "core/text/name_key.h"
#include "formats/text/document_text.h"
#include "platform/ocr/tesseract_ocr_engine.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMap>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

namespace {

// Fixed reference date handed to every proposal, so results do not depend on the day the bench
// runs.
const QDate kToday(2024, 6, 1);

// One file to read. letter indexes set.letters; format is the label that rows are grouped under in
// the report.
struct Document {
  QString path;
  QString format;
  int letter = 0;
  bool scanned = false;
};

// Counters for one letter or for a whole row. existing and fresh split letters about known and new
// patients. top1, top3 and freshTop1 count right proposals. homonymFirst counts a namesake put
// first. nothing counts empty proposal lists.
struct Tally {
  int existing = 0, top1 = 0, top3 = 0;
  int fresh = 0, freshTop1 = 0;
  int homonymFirst = 0;
  int nothing = 0;
  void add(const Tally& o) {
    existing += o.existing, top1 += o.top1, top3 += o.top3, fresh += o.fresh;
    freshTop1 += o.freshTop1, homonymFirst += o.homonymFirst, nothing += o.nothing;
  }
};

// A dash when the whole is zero, which avoids a division by zero. For example, percent(3, 4) gives
// " 75.0%".
QString percent(int part, int whole) {
  return whole == 0 ? QStringLiteral("   -  ") : QString::asprintf("%5.1f%%", 100.0 * part / whole);
}

// On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes; 524288 becomes 512.
long peakMemoryMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

// The folder name's name part, without its date, reduced by NameKey so spellings can be compared.
QString namePart(const QString& folder) {
  QString name;
  FolderNameDate(folder, &name);
  return NameKey(name);
}

// A proposal counts as right when its name matches exactly, or when its date and its
// NameKey-reduced name both match.
bool sameFolder(const ProposedFolder& p, const QString& expected) {
  if (p.folderName == expected)
    return true;
  // A new folder's spelling may differ in blanks and hyphens, never in letters or date.
  QString a, b;
  const QDate da = FolderNameDate(p.folderName, &a), db = FolderNameDate(expected, &b);
  return da == db && NameKey(a) == NameKey(b);
}

// Scores one letter's proposals. Exactly one of existing and fresh is set. For a new patient, only
// a New proposal in first place counts. why is filled only when the first proposal is wrong.
Tally judge(const GeneratedLetter& letter, const QList<ProposedFolder>& proposals, QString* why) {
  Tally t;
  if (letter.existing) {
    ++t.existing;
    // Only the first three proposals are looked at; a match at index 1 or 2 sets top3 alone.
    for (int i = 0; i < proposals.size() && i < 3; ++i)
      if (sameFolder(proposals[i], letter.expectedFolder)) {
        t.top3 = 1;
        t.top1 = i == 0;
      }
  } else {
    ++t.fresh;
    t.freshTop1 = !proposals.isEmpty() && proposals[0].kind == ProposedFolder::Kind::New &&
                  sameFolder(proposals[0], letter.expectedFolder);
  }
  if (proposals.isEmpty()) {
    t.nothing = 1;
  } else {
    const ProposedFolder& first = proposals[0];
    // A namesake born another day put first.
    const QDate firstDate = FolderNameDate(first.folderName);
    // A homonym error needs all of these: an existing folder first, a readable date, a date other
    // than the patient's birth, and the same name part as the expected folder.
    if (first.kind == ProposedFolder::Kind::Existing && firstDate.isValid() &&
        firstDate != letter.patient.birth &&
        namePart(first.folderName) == namePart(letter.expectedFolder))
      t.homonymFirst = 1;
  }
  if ((letter.existing && !t.top1) || (!letter.existing && !t.freshTop1)) {
    *why = QStringLiteral("expected %1 (%2), got %3")
               .arg(letter.expectedFolder,
                    letter.existing ? QStringLiteral("existing") : QStringLiteral("new"),
                    proposals.isEmpty()
                        ? QStringLiteral("nothing")
                        : proposals[0].folderName + (proposals[0].kind == ProposedFolder::Kind::New
                                                         ? QStringLiteral(" (new)")
                                                         : QString()));
  }
  return t;
}

// Defaults used when the matching flag is absent.
struct Options {
  int patients = 3000;
  int letters = 420;
  int scans = 24;
  quint32 seed = 2024;
  bool dpiSweep = false;
  bool verbose = false;
};

// Takes this program's flags out of argv and packs the remaining ones to the front, so Qt and
// Google Benchmark see only their own.
Options parse(int& argc, char** argv) {
  Options o;
  int out = 1;
  for (int i = 1; i < argc; ++i) {
    const QByteArray a = argv[i];
    // Consumes the next argument as the value. A missing or non-numeric value gives 0.
    auto value = [&]() { return i + 1 < argc ? QByteArray(argv[++i]).toInt() : 0; };
    if (a == "--patients")
      o.patients = value();
    else if (a == "--letters")
      o.letters = value();
    else if (a == "--scans")
      o.scans = value();
    else if (a == "--seed")
      o.seed = quint32(value());
    else if (a == "--dpi-sweep")
      o.dpiSweep = true;
    else if (a == "--verbose")
      o.verbose = true;
    else
      argv[out++] = argv[i];
  }
  // argc now counts only the kept arguments, argv[0] included.
  argc = out;
  return o;
}

// Globals, because a benchmark function receives only its State. Both are set in main before the
// benchmarks are registered.
QString g_textDocument; // for the Google Benchmark part
PatientDirectory* g_directory = nullptr;

void BM_ReadTextOnly(benchmark::State& state) {
  for (auto _ : state) {
    const DocumentText text = ReadDocumentText(g_textDocument);
    benchmark::DoNotOptimize(text.text.size());
  }
}

// Same read as the anchor, plus the proposal, so the difference is the proposal's own cost.
void BM_ReadAndPropose(benchmark::State& state) {
  for (auto _ : state) {
    const DocumentText text = ReadDocumentText(g_textDocument);
    const auto proposals = ProposeFromText(text.text, *g_directory, kToday);
    benchmark::DoNotOptimize(proposals.size());
  }
}

} // namespace

int main(int argc, char** argv) {
  // Offscreen platform so QGuiApplication can start with no display. A value already set is left
  // as it is.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QUORVANE_PDF_READER"))
    qputenv("QUORVANE_PDF_READER", QUORVANE_BINARY_DIR "/quorvane-pdf-reader");
  // Parsed before QGuiApplication so Qt never sees these flags.
  const Options options = parse(argc, argv);
  QGuiApplication app(argc, argv);

  QElapsedTimer clock;
  clock.start();
  const EvaluationSet set = GenerateEvaluationSet(options.patients, options.letters, options.seed);
  QTemporaryDir work;
  const QString data = work.filePath(QStringLiteral("DATA"));
  QDir().mkpath(data);
  // Empty folders are enough: the directory is built from their names alone.
  for (const QString& folder : set.folderNames)
    QDir(data).mkdir(folder);

  // Each letter in one text form, in turn; HPRIM letters as .HPR files; the
  // first ones also as scans.
  const QStringList formats = {"TXT", "RTF", "HTML", "EML", "PDF"};
  QList<Document> documents;
  QList<Document> scans;
  // Formats rotate on i, and i also counts HPRIM letters. Letter 7, for example, gets formats[2],
  // HTML.
  for (int i = 0; i < set.letters.size(); ++i) {
    const GeneratedLetter& letter = set.letters[i];
    const QString base = work.filePath(QStringLiteral("doc%1").arg(i));
    // HPRIM letters get only the .HPR form. The continue also keeps them out of the scans.
    if (letter.kind == LetterKind::Hprim) {
      WriteHprimFile(letter, base + QStringLiteral(".HPR"));
      documents.append({base + QStringLiteral(".HPR"), QStringLiteral("HPR"), i, false});
      continue;
    }
    const QString format = formats[i % formats.size()];
    const QString path = base + QLatin1Char('.') + format.toLower();
    bool written = false;
    if (format == QLatin1String("TXT"))
      written = WriteTextFile(letter, path);
    else if (format == QLatin1String("RTF"))
      written = WriteRtfFile(letter, path);
    else if (format == QLatin1String("HTML"))
      written = WriteHtmlFile(letter, path);
    else if (format == QLatin1String("EML"))
      written = WriteMailFile(letter, path);
    else
      written = WriteTextPdf(letter, path);
    // A file that failed to write is left out of the evaluation without a message.
    if (written)
      documents.append({path, format, i, false});
    // The first options.scans letters that are not HPRIM are rendered at 300 dpi with a seed per
    // letter. They alternate PNG and PDF: an even count so far gives a PNG.
    if (scans.size() < options.scans) {
      const QImage scan = ScanLetter(letter, 300, options.seed + quint32(i));
      if (scans.size() % 2 == 0) {
        const QString png = base + QStringLiteral("_scan.png");
        scan.save(png);
        scans.append({png, QStringLiteral("scan PNG 300 dpi"), i, true});
      } else {
        const QString pdf = base + QStringLiteral("_scan.pdf");
        WriteScannedPdf(scan, 300, pdf);
        scans.append({pdf, QStringLiteral("scan PDF"), i, true});
      }
    }
  }
  std::printf("Generated %lld patient folders and %lld documents (+%lld scans) in %.1f s\n",
              qlonglong(set.folderNames.size()), qlonglong(documents.size()),
              qlonglong(scans.size()), clock.elapsed() / 1000.0);

  // One directory, searched once, serves both the evaluation and the timed benchmarks.
  PatientDirectory directory(SearchPatientFolders(data, QStringLiteral("*")));
  TesseractOcrEngine ocr;
  DocumentTextOptions reading;
  // The callback holds ocr by reference, so ocr must outlive reading.
  reading.recognise = [&ocr](const QImage& page) { return ocr.recognise(page); };

  // Times reading plus proposal for each document and adds the result to the tallies by format and
  // by letter kind. It also keeps the total time, the worst time and the page count.
  auto evaluate = [&](const QList<Document>& docs, int dpi, QMap<QString, Tally>* byFormat,
                      QMap<QString, Tally>* byKind, double* seconds, int* pages, double* worst) {
    // Sets the DPI on the shared reading options. The last value set stays for later reads.
    reading.ocrDpi = dpi;
    QStringList failures;
    for (const Document& d : docs) {
      const GeneratedLetter& letter = set.letters[d.letter];
      QElapsedTimer t;
      t.start();
      const DocumentText text = ReadDocumentText(d.path, reading);
      const auto proposals = ProposeFromText(text.text, directory, kToday);
      const double s = t.nsecsElapsed() / 1e9;
      *seconds += s;
      *worst = std::max(*worst, s);
      *pages += std::max(1, text.ocrPages);
      QString why;
      const Tally tally = judge(letter, proposals, &why);
      (*byFormat)[d.format].add(tally);
      static const char* const kKinds[] = {"referral",  "lab results", "ultrasound", "discharge",
                                           "pathology", "child visit", "HPRIM"};
      (*byKind)[QString::fromLatin1(kKinds[int(letter.kind)]) +
                (letter.ageOnly ? QStringLiteral(" (age only)") : QString())]
          .add(tally);
      if (!why.isEmpty()) {
        failures
            << QStringLiteral("  %1 [%2]: %3").arg(QFileInfo(d.path).fileName(), d.format, why);
        // With this variable set, the text that was read follows each failure. It is printed only
        // with --verbose.
        if (qEnvironmentVariableIsSet("BENCH_PROPOSAL_DUMP"))
          failures << text.text;
      }
    }
    if (options.verbose)
      for (const QString& f : failures)
        std::printf("%s\n", qPrintable(f));
  };

  // One line per row, then an "all" line summed with Tally::add.
  auto report = [](const char* title, const QMap<QString, Tally>& rows) {
    std::printf("\n%-22s %9s %7s %7s %9s %7s %9s\n", title, "existing", "top-1", "top-3", "new",
                "right", "homonym1");
    Tally all;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
      const Tally& t = it.value();
      all.add(t);
      std::printf("%-22s %9d %7s %7s %9d %7s %9d\n", qPrintable(it.key()), t.existing,
                  qPrintable(percent(t.top1, t.existing)), qPrintable(percent(t.top3, t.existing)),
                  t.fresh, qPrintable(percent(t.freshTop1, t.fresh)), t.homonymFirst);
    }
    std::printf("%-22s %9d %7s %7s %9d %7s %9d\n", "all", all.existing,
                qPrintable(percent(all.top1, all.existing)),
                qPrintable(percent(all.top3, all.existing)), all.fresh,
                qPrintable(percent(all.freshTop1, all.fresh)), all.homonymFirst);
  };

  QMap<QString, Tally> byFormat, byKind;
  double textSeconds = 0, textWorst = 0;
  int textPages = 0;
  // Text documents are read at 200 dpi, which matters only for pages that go through OCR.
  evaluate(documents, 200, &byFormat, &byKind, &textSeconds, &textPages, &textWorst);
  report("text documents", byFormat);
  report("letter kinds", byKind);
  // max with 1 keeps an empty list from dividing by zero.
  std::printf("\nTime per text document: %.1f ms on average, %.1f ms at worst (%lld documents)\n",
              1000 * textSeconds / std::max<qsizetype>(1, documents.size()), 1000 * textWorst,
              qlonglong(documents.size()));

  // A sweep reads the same scans again at each DPI. The scans themselves were rendered once, at
  // 300 dpi.
  const QList<int> resolutions = options.dpiSweep ? QList<int>{150, 200, 300} : QList<int>{200};
  for (int dpi : resolutions) {
    QMap<QString, Tally> scanFormat, scanKind;
    double seconds = 0, worst = 0;
    int pages = 0;
    evaluate(scans, dpi, &scanFormat, &scanKind, &seconds, &pages, &worst);
    report(qPrintable(QStringLiteral("scans (PDF at %1 dpi)").arg(dpi)), scanFormat);
    std::printf("Time per scanned page: %.2f s on average, %.2f s at worst (%d pages)\n",
                seconds / std::max(1, pages), worst, pages);
  }
  std::printf("\nPeak memory: %ld MB\n\n", peakMemoryMb());
  // Flushes the evaluation's output before Google Benchmark starts writing its own.
  std::fflush(stdout);

  // Timing of one text PDF: the proposal against the reading alone.
  for (const Document& d : documents)
    if (d.format == QLatin1String("PDF")) {
      // The first text PDF is the one timed. If none was written, g_textDocument stays empty.
      g_textDocument = d.path;
      break;
    }
  g_directory = &directory;
  // Registered at run time because the document path is only known now.
  benchmark::RegisterBenchmark("ReadTextOnly (anchor)", BM_ReadTextOnly)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ReadAndPropose", BM_ReadAndPropose)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  // Any run whose name contains "anchor" sets anchor. Every other run sets measured, and a later
  // run overwrites an earlier one.
  struct Reporter : benchmark::ConsoleReporter {
    double anchor = 0, measured = 0;
    void ReportRuns(const std::vector<Run>& runs) override {
      ConsoleReporter::ReportRuns(runs);
      for (const Run& r : runs) {
        if (r.benchmark_name().find("anchor") != std::string::npos)
          anchor = r.GetAdjustedRealTime();
        else
          measured = r.GetAdjustedRealTime();
      }
    }
  } reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The ratio is printed only if the anchor ran and gave a positive time; a benchmark filter can
  // leave it out.
  if (reporter.anchor > 0)
    std::printf("ratio ReadAndPropose / ReadTextOnly: %.2f\n", reporter.measured / reporter.anchor);
  return 0;
}
