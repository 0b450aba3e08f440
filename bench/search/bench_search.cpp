// The folder searches a keystroke runs, against their anchor: one bare read
// of the same folder (opendir/readdir, nothing else), timed in the same run.
//   BM_Search      the direct read every keystroke used to make (search / bare)
//   BM_Keystroke   typing through the in-memory folder index: the median
//                  keystroke, and how many times faster than a bare read
//   BM_IndexSearch one pattern from scratch, no earlier keystroke to narrow
//   BM_ListFill    what filling the found-folders list costs, all entries as
//                  before or the first screenfuls as now
//   BM_SlowShare   the same folder behind a slowed directory read (2 ms per
//                  32 KiB batch, as a share over the network): keystrokes
//                  once loaded, and how long a folder made by another
//                  process takes to appear
//   BM_Memory      what the index holds for the folder's names
// A summary with both ratios closes the run. Data folders are generated once
// under /tmp and reused by later runs.
#include "core/patients/folder_name_index.h"
#include "core/patients/folder_search.h"
#include "ui/widgets/sorted_lists.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <malloc.h>
#include <random>
#include <sys/stat.h>

extern "C" void SlowShareConfigure(unsigned delayMicros, unsigned batchBytes);

namespace {

const char* const kSurnames[] = {
    "DUPONT",       "MARTIN",   "BERNARD",  "DUBOIS",  "THOMAS",   "ROBERT",   "RICHARD", "PETIT",
    "DURAND",       "LEROY",    "MOREAU",   "SIMON",   "LAURENT",  "LEFEBVRE", "MICHEL",  "GARCIA",
    "DAVID",        "BERTRAND", "ROUX",     "VINCENT", "FOURNIER", "MOREL",    "GIRARD",  "ANDRE",
    "MERCIER",      "DUPUIS",   "LAMBERT",  "BONNET",  "FRANCOIS", "MARTINEZ", "LE GALL", "N'DIAYE",
    "VAN DER BERG", "DUMARTIN", "MARCHAND", "DUPRE",   "FAURE",    "ROUSSEAU", "BLANC",   "GUERIN"};
const char* const kFirstNames[] = {
    "MARIE",    "ANNE",    "SOPHIE",    "JULIE",    "CAMILLE", "LEA",     "MANON",    "CHLOE",
    "EMMA",     "SARAH",   "LAURA",     "CELINE",   "AURELIE", "ELODIE",  "NATHALIE", "ISABELLE",
    "SANDRINE", "VALERIE", "STEPHANIE", "CAROLINE", "HELENE",  "MARTINE", "MARGAUX",  "ANNE-SOPHIE",
    "PAULINE",  "CLAIRE",  "LUCIE",     "AMANDINE", "MARINE",  "ALICE",   "INES",     "ZOE"};

// /tmp/quorvane-bench-search-<count>: <count> patient folders named like
// "DUPONT MARIE 01-02-1985" (a suffix keeps homonyms apart), plus loose files
// and "@" folders as a real data folder has them.
QString dataFolder(int count) {
  const QString path = QStringLiteral("/tmp/quorvane-bench-search-%1").arg(count);
  if (QFile::exists(path + QStringLiteral("/.complete")))
    return path;
  QDir(path).removeRecursively();
  QDir().mkpath(path);
  std::mt19937 rng(count);
  const QByteArray base = QFile::encodeName(path) + '/';
  char name[160];
  for (int i = 0; i < count; ++i) {
    const char* surname = kSurnames[rng() % std::size(kSurnames)];
    const char* first = kFirstNames[rng() % std::size(kFirstNames)];
    std::snprintf(name, sizeof name, "%s %s %02u-%02u-%04u", surname, first,
                  unsigned(rng() % 28 + 1), unsigned(rng() % 12 + 1), unsigned(rng() % 80 + 1930));
    QByteArray full = base + name;
    if (mkdir(full.constData(), 0755) != 0)
      mkdir((full + ' ' + QByteArray::number(i)).constData(), 0755);
  }
  for (int i = 0; i < count / 100 + 1; ++i) {
    QFile((path + QStringLiteral("/SCAN_%1.PDF")).arg(i)).open(QIODevice::WriteOnly);
    QDir(path).mkdir(QStringLiteral("@ARCHIVES %1").arg(i));
  }
  QFile(path + QStringLiteral("/.complete")).open(QIODevice::WriteOnly);
  return path;
}

size_t bareRead(const QByteArray& folder) {
  size_t n = 0;
  DIR* dir = opendir(folder.constData());
  while (const dirent* e = readdir(dir))
    n += e->d_name[0] != 0;
  closedir(dir);
  return n;
}

double threadCpu() {
  struct timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

const char* const kPatterns[] = {"D**", "DUP**", "DUPONT*MARIE*", "*MAR*"};

void BM_Search(benchmark::State& state) {
  const int count = int(state.range(0));
  const QString pattern = QString::fromLatin1(kPatterns[state.range(1)]);
  const QString folder = dataFolder(count);
  const QByteArray encoded = QFile::encodeName(folder);
  state.SetLabel(pattern.toStdString());
  using Clock = std::chrono::steady_clock;
  double bareSeconds = 0, searchSeconds = 0, bareCpu = 0, searchCpu = 0;
  qsizetype found = 0;
  for (auto _ : state) {
    const double c0 = threadCpu();
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(bareRead(encoded));
    const auto t1 = Clock::now();
    const double c1 = threadCpu();
    const QStringList names = SearchPatientFolders(folder, pattern);
    const auto t2 = Clock::now();
    const double c2 = threadCpu();
    found = names.size();
    bareSeconds += std::chrono::duration<double>(t1 - t0).count();
    const double search = std::chrono::duration<double>(t2 - t1).count();
    searchSeconds += search;
    bareCpu += c1 - c0;
    searchCpu += c2 - c1;
    state.SetIterationTime(search);
  }
  // Wall-clock time is what the user waits; the machine is shared, so the
  // thread CPU time (kernel time of the directory read included) is given
  // too as the steadier comparison.
  const double n = double(state.iterations());
  state.counters["found"] = double(found);
  state.counters["search_ms"] = searchSeconds / n * 1e3;
  state.counters["bare_ms"] = bareSeconds / n * 1e3;
  state.counters["ratio"] = searchSeconds / bareSeconds;
  state.counters["cpu_search_ms"] = searchCpu / n * 1e3;
  state.counters["cpu_bare_ms"] = bareCpu / n * 1e3;
  state.counters["cpu_ratio"] = searchCpu / bareCpu;
}

double Median(std::vector<double> v) {
  if (v.empty())
    return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// What a secretary types: a surname then a first name, a first name alone
// with the surname empty (the search then lists nearly every folder), a typo
// taken back to the empty field (which lists them all).
std::vector<QString> TypingPatterns() {
  std::vector<QString> patterns;
  auto typeSurnameThenFirst = [&](const QString& surname, const QString& first) {
    for (int i = 1; i <= surname.size(); ++i)
      patterns.push_back(SurnameSearchPattern(surname.left(i), QString()));
    for (int i = 1; i <= first.size(); ++i)
      patterns.push_back(SurnameSearchPattern(surname, first.left(i)));
  };
  typeSurnameThenFirst(QStringLiteral("DUPONT"), QStringLiteral("MARIE"));
  typeSurnameThenFirst(QStringLiteral("LE GALL"), QStringLiteral("SOPHIE"));
  typeSurnameThenFirst(QStringLiteral("MARTIN"), QStringLiteral("ANNE-SOPHIE"));
  for (const QString& first : {QStringLiteral("ANNE"), QStringLiteral("MAR")})
    for (int i = 1; i <= first.size(); ++i)
      patterns.push_back(FirstNameSearchPattern(first.left(i)));
  const QString typo = QStringLiteral("DUMX");
  for (int i = 1; i <= typo.size(); ++i)
    patterns.push_back(SurnameSearchPattern(typo.left(i), QString()));
  for (int i = typo.size() - 1; i >= 0; --i)
    patterns.push_back(SurnameSearchPattern(typo.left(i), QString()));
  return patterns;
}

struct Summary {
  double bareMs = 0, keystrokeMedianMs = 0, keystrokeSlowestMs = 0;
  QString slowestPattern;
  double slowBareMs = 0, slowKeystrokeMedianMs = 0, slowKeystrokeP90Ms = 0, slowAppearMaxS = 0;
  double fillAllMs = 0, fillNowMs = 0;
  double memoryMB = 0;
} g_summary;

// Times every keystroke of the typing above through `index`; the index holds
// the folder already.
std::vector<double> TypeThrough(FolderNameIndex& index, const QString& folder) {
  std::vector<double> seconds;
  for (const QString& pattern : TypingPatterns()) {
    const auto t0 = std::chrono::steady_clock::now();
    const FolderMatches found = index.search(folder, pattern);
    benchmark::DoNotOptimize(found.size());
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return seconds;
}

void BM_Keystroke(benchmark::State& state) {
  const int count = int(state.range(0));
  const QString folder = dataFolder(count);
  const QByteArray encoded = QFile::encodeName(folder);
  FolderNameIndex index(std::make_shared<FolderSource>(), FolderIndexOptions::OwnChangesOnly());
  index.snapshot(folder);
  const std::vector<QString> patterns = TypingPatterns();
  std::vector<std::vector<double>> byKeystroke(patterns.size());
  std::vector<double> all, bare;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(bareRead(encoded));
    bare.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    const std::vector<double> keys = TypeThrough(index, folder);
    all.insert(all.end(), keys.begin(), keys.end());
    double sum = 0;
    for (size_t k = 0; k < keys.size(); ++k) {
      byKeystroke[k].push_back(keys[k]);
      sum += keys[k];
    }
    state.SetIterationTime(sum);
  }
  // The slowest keystroke of the typing, by its median over the iterations
  // (a single slow one is more often the shared machine than the search).
  size_t slowest = 0;
  for (size_t k = 0; k < byKeystroke.size(); ++k)
    if (Median(byKeystroke[k]) > Median(byKeystroke[slowest]))
      slowest = k;
  std::vector<double> sorted = all;
  std::sort(sorted.begin(), sorted.end());
  const double median = Median(all), bareMedian = Median(bare);
  state.SetLabel("slowest keystroke: " + patterns[slowest].toStdString());
  state.counters["keystrokes"] = double(all.size());
  state.counters["median_ms"] = median * 1e3;
  state.counters["p90_ms"] = sorted[sorted.size() * 9 / 10] * 1e3;
  state.counters["slowest_ms"] = Median(byKeystroke[slowest]) * 1e3;
  state.counters["bare_ms"] = bareMedian * 1e3;
  state.counters["bare_per_keystroke"] = bareMedian / median;
  if (count == 100000) {
    g_summary.bareMs = bareMedian * 1e3;
    g_summary.keystrokeMedianMs = median * 1e3;
    g_summary.keystrokeSlowestMs = Median(byKeystroke[slowest]) * 1e3;
    g_summary.slowestPattern = patterns[slowest];
  }
}

const char* const kIndexPatterns[] = {"D**", "DUP**", "DUPONT*MARIE*", "*MAR*",
                                      "**",  "*A*",   "*-1985"};

void BM_IndexSearch(benchmark::State& state) {
  const int count = int(state.range(0));
  const QString pattern = QString::fromLatin1(kIndexPatterns[state.range(1)]);
  const QString folder = dataFolder(count);
  const QByteArray encoded = QFile::encodeName(folder);
  state.SetLabel(pattern.toStdString());
  FolderNameIndex index(std::make_shared<FolderSource>(), FolderIndexOptions::OwnChangesOnly());
  index.snapshot(folder);
  std::vector<double> searches, bare;
  qsizetype found = 0;
  for (auto _ : state) {
    index.search(folder, QStringLiteral("\x01")); // nothing to narrow from
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(bareRead(encoded));
    const auto t1 = std::chrono::steady_clock::now();
    found = index.search(folder, pattern).size();
    const auto t2 = std::chrono::steady_clock::now();
    bare.push_back(std::chrono::duration<double>(t1 - t0).count());
    searches.push_back(std::chrono::duration<double>(t2 - t1).count());
    state.SetIterationTime(searches.back());
  }
  state.counters["found"] = double(found);
  state.counters["search_ms"] = Median(searches) * 1e3;
  state.counters["bare_per_search"] = Median(bare) / Median(searches);
}

// The list as it was filled (every entry, sorted as it went in, then sorted
// again), against the list as it is filled now (the first screenfuls, in the
// order the index gives). The list is cleared first, as a keystroke does.
void BM_ListFill(benchmark::State& state) {
  const bool allEntries = state.range(0) == 1;
  const QString folder = dataFolder(100000);
  FolderNameIndex index(std::make_shared<FolderSource>(), FolderIndexOptions::OwnChangesOnly());
  const FolderMatches found = index.snapshot(folder)->match(QStringLiteral("**"));
  QListWidget list;
  list.setSortingEnabled(allEntries);
  list.setUniformItemSizes(!allEntries);
  list.resize(257, 400);
  list.show();
  QApplication::processEvents();
  std::vector<double> fills;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    list.clear();
    if (allEntries) {
      for (qsizetype i = 0; i < found.size(); ++i)
        list.addItem(new NoCaseListItem(found.name(i)));
      list.sortItems();
    } else {
      QStringList names;
      for (qsizetype i = 0; i < std::min<qsizetype>(200, found.size()); ++i)
        names.append(found.name(i));
      list.addItems(names);
    }
    list.setCurrentRow(0);
    QApplication::processEvents(); // the list lays out and paints
    fills.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    state.SetIterationTime(fills.back());
  }
  state.SetLabel(allEntries ? "all 100000 entries, as before" : "first 200 entries, as now");
  state.counters["fill_ms"] = Median(fills) * 1e3;
  (allEntries ? g_summary.fillAllMs : g_summary.fillNowMs) = Median(fills) * 1e3;
}

// The folder behind a slowed read. The index re-reads it in the background
// as on a network file system; another process makes a folder and the time
// until a search lists it is taken, a few times over.
void BM_SlowShare(benchmark::State& state) {
  const QString folder = dataFolder(100000);
  const QByteArray encoded = QFile::encodeName(folder);
  SlowShareConfigure(2000, 32 * 1024);
  FolderIndexOptions options;
  options.notifications = false; // another computer's change raises none
  options.periodicReread = true;
  double appearMax = 0;
  std::vector<double> keys, bare;
  {
    FolderNameIndex index(std::make_shared<FolderSource>(), options);
    index.snapshot(folder);
    int round = 0;
    for (auto _ : state) {
      const auto t0 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(bareRead(encoded));
      bare.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
      const std::vector<double> typed = TypeThrough(index, folder);
      keys.insert(keys.end(), typed.begin(), typed.end());
      double sum = 0;
      for (double k : typed)
        sum += k;
      state.SetIterationTime(sum);

      const QString made = QStringLiteral("ZZ AUTRE POSTE %1 %2").arg(::getpid()).arg(round++);
      QElapsedTimer appear;
      appear.start();
      QProcess::execute(QStringLiteral("mkdir"), {folder + QLatin1Char('/') + made});
      while (index.search(folder, made).isEmpty() && appear.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      appearMax = std::max(appearMax, appear.elapsed() / 1000.0);
      QDir(folder).rmdir(made);
    }
  }
  SlowShareConfigure(0, 32 * 1024);
  std::sort(keys.begin(), keys.end());
  const double p90 = keys[keys.size() * 9 / 10];
  state.counters["bare_ms"] = Median(bare) * 1e3;
  state.counters["median_ms"] = Median(keys) * 1e3;
  state.counters["p90_ms"] = p90 * 1e3;
  state.counters["appears_within_s"] = appearMax;
  g_summary.slowBareMs = Median(bare) * 1e3;
  g_summary.slowKeystrokeMedianMs = Median(keys) * 1e3;
  g_summary.slowKeystrokeP90Ms = p90 * 1e3;
  g_summary.slowAppearMaxS = appearMax;
}

void BM_Memory(benchmark::State& state) {
  const QString folder = dataFolder(100000);
  size_t held = 0, reported = 0;
  for (auto _ : state) {
    malloc_trim(0);
    const size_t before = mallinfo2().uordblks;
    std::vector<std::string> names;
    FolderSource().readPatientFolders(folder, names);
    auto snapshot = FolderSnapshot::build(folder, true, std::move(names));
    held = mallinfo2().uordblks - before;
    reported = snapshot->memoryBytes();
    benchmark::DoNotOptimize(snapshot->size());
  }
  state.counters["heap_MB"] = double(held) / 1e6;
  state.counters["snapshot_MB"] = double(reported) / 1e6;
  g_summary.memoryMB = double(held) / 1e6;
}

} // namespace

BENCHMARK(BM_Search)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1, 2, 3}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// Each iteration also reads the folder bare, for the anchor: a fixed count
// keeps the run short whatever the search costs.
BENCHMARK(BM_Keystroke)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexSearch)
    ->ArgsProduct({{100000}, {0, 1, 2, 3, 4, 5, 6}})
    ->Iterations(60)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListFill)->Arg(0)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListFill)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlowShare)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memory)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const Summary& s = g_summary;
  if (s.keystrokeMedianMs > 0)
    std::printf("\nlocal disk, 100000 folders: keystroke median %.3f ms, bare read %.1f ms: %.0fx "
                "faster than one bare read (aim: <= 1 ms, >= 25x); slowest keystroke \"%s\" "
                "%.3f ms: %.0fx\n",
                s.keystrokeMedianMs, s.bareMs, s.bareMs / s.keystrokeMedianMs,
                qPrintable(s.slowestPattern), s.keystrokeSlowestMs,
                s.bareMs / s.keystrokeSlowestMs);
  if (s.fillAllMs > 0 && s.fillNowMs > 0)
    std::printf("found-folders list for 100000 found: %.1f ms filled whole, %.2f ms for its first "
                "entries\n",
                s.fillAllMs, s.fillNowMs);
  if (s.slowKeystrokeMedianMs > 0)
    std::printf("slowed share, 100000 folders: keystroke median %.3f ms (9 in 10 under %.3f ms), "
                "bare read "
                "%.0f ms: %.0fx; another process's folder listed within %.2f s (aim: <= 2 ms, "
                "<= 5 s)\n",
                s.slowKeystrokeMedianMs, s.slowKeystrokeP90Ms, s.slowBareMs,
                s.slowBareMs / s.slowKeystrokeMedianMs, s.slowAppearMaxS);
  if (s.memoryMB > 0)
    std::printf("memory for 100000 names: %.1f MB (aim: < 30 MB)\n", s.memoryMB);
  return 0;
}
