// What the safety of a filing costs. Each benchmark times, in the same
// iterations, the guarded operation and its anchor, and prints their ratio:
// - the checks before a filing (data folder's device and inode, where the
//   patient folder really lies, name lengths) against the file work of the
//   filing they guard: the rename of the document into the patient folder
//   and the save of its index;
// - the index save (lock, leftovers, one read, one synced atomic write)
//   against the bare durable write of the same bytes (open, write, fsync,
//   rename), and against the save of one key at a time it replaces.
#include "core/filing/filing_target_checks.h"
#include "core/patients/patient_index.h"
#include "core/settings/settings_file.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// An index of a folder with a year of filings.
QByteArray yearOfIndex(const QString& folder) {
  QByteArray text = "[IDENTITE]\r\nNOM=DUPONT\r\nPRENOM=MARIE\r\nDATE_NAISS=01/02/1985\r\n"
                    "[FICHIER]\r\nDATE_CREATION=02/01/2024 08:00:00\r\n"
                    "DATE_MODIF=10/02/2024 08:00:00\r\nCHEMIN=" +
                    QFile::encodeName(folder) +
                    "\r\n[DOCUMENTS]\r\nTYPE_DERNIER=ECHO\r\nLISTE_PREFIXES=\r\n";
  for (int i = 0; i < 200; ++i)
    text += QDate(2023, 1, 1).addDays(i).toString("dd/MM/yyyy").toLatin1() +
            "=2023-01-01 COMPTE RENDU ECHOGRAPHIE " + QByteArray::number(i) + ".PDF\r\n";
  return text;
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly))
    file.write(bytes);
}

// The durable write any safe save must make: a temporary, its bytes, a
// sync, a rename.
void bareDurableWrite(const QByteArray& path, const QByteArray& bytes) {
  const QByteArray temp = path + ".tmp";
  const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
    std::abort();
  ::fsync(fd);
  ::close(fd);
  ::rename(temp.constData(), path.constData());
}

void BM_FilingChecks(benchmark::State& state) {
  QTemporaryDir root(QStringLiteral("/tmp/quorvane-bench-filing-XXXXXX"));
  FolderLayout folders;
  folders.data = root.filePath(QStringLiteral("DATA"));
  const QString patient = folders.data + QStringLiteral("/DUPONT MARIE 01-02-1985");
  QDir().mkpath(patient);
  QDir().mkpath(root.filePath(QStringLiteral("INBOX")));
  RecordDataFolderIdentity(folders);
  const QByteArray inbox = QFile::encodeName(root.filePath(QStringLiteral("INBOX/scan.pdf")));
  const QByteArray filed = QFile::encodeName(patient + QStringLiteral("/SCAN.PDF"));
  writeFile(QFile::decodeName(inbox), QByteArray(4096, 's'));
  AppState app;
  app.target.pointAt(folders.data, QStringLiteral("DUPONT MARIE 01-02-1985"));
  app.document.prefix = QStringLiteral("ECHO");
  app.document.newName = QStringLiteral("SCAN.PDF");
  ManualClock clock(QDateTime(QDate(2024, 12, 14), QTime(9, 5, 3)));
  const IdentityFields fields{QStringLiteral("DUPONT"), QStringLiteral("MARIE"),
                              QStringLiteral("01/02/1985")};
  double checks = 0, filings = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const Result checked =
        CheckFilingTarget(folders.data, folders.dataIdentity, patient, QStringLiteral("SCAN.PDF"));
    const auto t1 = Clock::now();
    // The filing's file work, then the document back for the next iteration
    // (the way back is not timed).
    ::rename(inbox.constData(), filed.constData());
    const IndexSaveOutcome saved = SavePatientIndex(app, fields, clock);
    const auto t2 = Clock::now();
    ::rename(filed.constData(), inbox.constData());
    if (!checked.ok() || !saved.status.ok())
      state.SkipWithError("filing refused");
    checks += seconds(t0, t1);
    filings += seconds(t1, t2);
    state.SetIterationTime(seconds(t0, t1));
  }
  const double n = double(state.iterations());
  state.counters["checks_us"] = checks / n * 1e6;
  state.counters["filing_us"] = filings / n * 1e6;
  state.counters["ratio"] = checks / filings;
}

void BM_IndexSave(benchmark::State& state) {
  QTemporaryDir root(QStringLiteral("/tmp/quorvane-bench-filing-XXXXXX"));
  const QString folder = root.filePath(QStringLiteral("DUPONT MARIE 01-02-1985"));
  QDir().mkpath(folder);
  const QString index = PatientIndexPath(folder);
  const QByteArray start = yearOfIndex(folder);
  const QByteArray bare = QFile::encodeName(root.filePath(QStringLiteral("bare.ini")));
  const QString perKey = root.filePath(QStringLiteral("per-key.ini"));
  AppState app;
  app.target.pointAt(root.path(), QStringLiteral("DUPONT MARIE 01-02-1985"));
  app.document.prefix = QStringLiteral("ECHO");
  app.document.newName = QStringLiteral("2024-12-14 ECHO.PDF");
  const IdentityFields fields{QStringLiteral("DUPONT"), QStringLiteral("MARIE"),
                              QStringLiteral("01/02/1985")};
  ManualClock clock(QDateTime(QDate(2024, 12, 14), QTime(9, 5, 3)));
  double save = 0, anchor = 0, oneKeyAtATime = 0;
  for (auto _ : state) {
    state.PauseTiming();
    writeFile(index, start);
    writeFile(perKey, start);
    state.ResumeTiming();
    const auto t0 = Clock::now();
    const IndexSaveOutcome out = SavePatientIndex(app, fields, clock);
    const auto t1 = Clock::now();
    bareDurableWrite(bare, start);
    const auto t2 = Clock::now();
    // The nine keys each by its own open, change and synced write.
    const QString day = QStringLiteral("14/12/2024");
    (void)IniWriteString(QStringLiteral("IDENTITE"), QStringLiteral("NOM"), fields.surname, perKey);
    (void)IniWriteString(QStringLiteral("IDENTITE"), QStringLiteral("PRENOM"), fields.firstName,
                         perKey);
    (void)IniWriteDate(QStringLiteral("IDENTITE"), QStringLiteral("DATE_NAISS"), QDate(1985, 2, 1),
                       perKey);
    (void)IniReadString(QStringLiteral("FICHIER"), QStringLiteral("DATE_CREATION"), QString(),
                        perKey);
    (void)IniWriteString(QStringLiteral("FICHIER"), QStringLiteral("DATE_MODIF"), day, perKey);
    (void)IniWriteString(QStringLiteral("FICHIER"), QStringLiteral("CHEMIN"), folder, perKey);
    (void)IniWriteString(QStringLiteral("DOCUMENTS"), QStringLiteral("TYPE_DERNIER"),
                         QStringLiteral("ECHO"), perKey);
    (void)IniWriteString(QStringLiteral("DOCUMENTS"), QStringLiteral("LISTE_PREFIXES"), QString(),
                         perKey);
    (void)IniWriteString(QStringLiteral("DOCUMENTS"), day, app.document.newName, perKey);
    const auto t3 = Clock::now();
    if (!out.status.ok())
      state.SkipWithError("index save failed");
    save += seconds(t0, t1);
    anchor += seconds(t1, t2);
    oneKeyAtATime += seconds(t2, t3);
    state.SetIterationTime(seconds(t0, t1));
  }
  const double n = double(state.iterations());
  state.counters["save_ms"] = save / n * 1e3;
  state.counters["bare_write_ms"] = anchor / n * 1e3;
  state.counters["ratio"] = save / anchor;
  state.counters["per_key_ms"] = oneKeyAtATime / n * 1e3;
  state.counters["ratio_per_key"] = save / oneKeyAtATime;
}

} // namespace

// The timed part is tiny beside the filing around it: a fixed count keeps
// the run short.
BENCHMARK(BM_FilingChecks)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IndexSave)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
