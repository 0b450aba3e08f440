// The folder search runs afresh on every keystroke. Its anchor is the bare
// directory read it cannot avoid (opendir/readdir, nothing else) of the same
// folder, timed in the same iterations; the ratio search / bare read is what
// the search itself adds. Data folders are generated once under /tmp and
// reused by later runs.
#include "core/patients/folder_search.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <random>
#include <sys/stat.h>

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

} // namespace

BENCHMARK(BM_Search)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1, 2, 3}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
