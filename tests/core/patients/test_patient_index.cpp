/*
 * Checks SavePatientIndex, which writes a patient folder's index as CRLF-separated INI lines in
 * IDENTITE, FICHIER and DOCUMENTS sections, using a ManualClock so timestamps are exact. The cases
 * cover how the identity and day-keyed document entries accumulate over saves, and when a save is
 * refused: a symbolic link, a missing folder, or a name escaping the data folder. The concurrency
 * case relaunches this same executable with `--index-worker`, so two processes save into one index
 * at once. main routes those arguments to runWorker before QTest runs.
 */
#include "core/patients/patient_index.h"
#include "core/settings/settings_file.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Reads the index as Latin-1 and drops one trailing CRLF so the split yields no final empty
// element: "A\r\nB\r\n" gives {"A","B"}. Returns an empty list if the file cannot be opened.
QStringList indexLines(const QString& folder) {
  QFile f(PatientIndexPath(folder));
  if (!f.open(QIODevice::ReadOnly))
    return {};
  QString text = QString::fromLatin1(f.readAll());
  if (text.endsWith(QLatin1String("\r\n")))
    text.chop(2);
  return text.split(QStringLiteral("\r\n"));
}

// One workstation: `count` saves into the index of `folder`, one a day from
// the first of January of `year`, each under its own day key.
int runWorker(const QString& folder, int year, int count) {
  AppState state;
  // The folder path is split into its parent and last name, e.g. "/tmp/x" into "/tmp" and "x".
  state.target.pointAt(QFileInfo(folder).path(), QFileInfo(folder).fileName());
  ManualClock clock(QDateTime(QDate(year, 1, 1), QTime(9, 0, 0)));
  for (int i = 0; i < count; ++i) {
    // Each save gets a unique file name, e.g. DOC-2030-3.PDF, and a year-specific prefix, so the
    // two workers' entries never coincide.
    state.document.prefix = QStringLiteral("P%1").arg(year);
    state.document.newName = QStringLiteral("DOC-%1-%2.PDF").arg(year).arg(i);
    const IndexSaveOutcome out = SavePatientIndex(
        state, {QStringLiteral("DUPONT"), QStringLiteral("MARIE"), "01/02/1985"}, clock);
    // Any failed save ends the worker with exit code 1, which the parent test checks.
    if (!out.status)
      return 1;
    // Advancing exactly one day puts each save under a new day key: 25 saves from 1 January 2030
    // give 25 distinct keys, none shared with the 2040 worker.
    clock.advanceSeconds(24 * 3600);
  }
  return 0;
}

} // namespace

class TestPatientIndex : public QObject {
  Q_OBJECT

private slots:
  // QTest runs these slots in this declared order, not in the order they are defined below.
  void sequenceOverTwoDays();
  void blankDateWritesNoBirthDate();
  void emptyCreationDateIsWritten();
  void missingFolder();
  void folderBuiltWhenEmpty();
  void twoWorkstationsAtOnce();
  void linkedIndexIsNotWrittenThrough();
};

// An index that is a symbolic link is never written through: the file it
// leads to, outside the folder here, keeps its bytes, and the link stays.
void TestPatientIndex::linkedIndexIsNotWrittenThrough() {
  QTemporaryDir dir;
  const QString folder = dir.filePath("DUPONT MARIE 01-02-1985");
  QVERIFY(QDir().mkpath(folder));
  const QString outside = dir.filePath("ailleurs.ini");
  // The outside file's exact bytes are known here so they can be compared after the refused save.
  WriteFile(outside, "[X]\r\nA=1\r\n");
  QVERIFY(QFile::link(outside, PatientIndexPath(folder)));
  AppState state;
  state.target.pointAt(dir.path(), "DUPONT MARIE 01-02-1985");
  state.document.newName = "ECHO.PDF";
  ManualClock clock(QDateTime(QDate(2024, 12, 14), QTime(9, 5, 3)));
  const IndexSaveOutcome out = SavePatientIndex(state, {"DUPONT", "MARIE", ""}, clock);
  QVERIFY(!out.status.ok());
  // The message must start with the index path and mention the symbolic link, in the app's French
  // wording.
  QVERIFY2(out.status.error().startsWith("Impossible d'écrire dans " + PatientIndexPath(folder)) &&
               out.status.error().contains("lien symbolique"),
           qPrintable(out.status.error()));
  QCOMPARE(ReadFile(outside), QByteArray("[X]\r\nA=1\r\n"));
  QVERIFY(QFileInfo(PatientIndexPath(folder)).isSymLink());
}

void TestPatientIndex::sequenceOverTwoDays() {
  QTemporaryDir dir;
  const QString folder = dir.filePath("DUPONT MARIE 01-02-1985");
  QVERIFY(QDir().mkpath(folder));
  AppState state;
  state.target.pointAt(dir.path(), "DUPONT MARIE 01-02-1985");
  state.document.prefix = "ECHO";
  state.document.newName = "N1.PDF";
  ManualClock clock(QDateTime(QDate(2024, 12, 14), QTime(9, 5, 3)));
  IndexSaveOutcome out = SavePatientIndex(state, {"DUPONT", "MARIE", "01/02/1985"}, clock);
  QVERIFY2(out.status.ok(), qPrintable(out.status.error()));
  QCOMPARE(out.caption, folder);
  // Timestamps are DD/MM/YYYY HH:MM:SS. TYPE_DERNIER holds the document prefix, and each saved
  // file sits under a DD/MM/YYYY day key.
  QCOMPARE(indexLines(folder),
           (QStringList{"[IDENTITE]", "NOM=DUPONT", "PRENOM=MARIE", "DATE_NAISS=01/02/1985",
                        "[FICHIER]", "DATE_CREATION=14/12/2024 09:05:03",
                        "DATE_MODIF=14/12/2024 09:05:03", "CHEMIN=" + folder, "[DOCUMENTS]",
                        "TYPE_DERNIER=ECHO", "LISTE_PREFIXES=", "14/12/2024=N1.PDF"}));

  // Same day, typed beginning only, blank date, no prefix: the day's entry is
  // replaced, the birth date and creation time stay, and the identity is still
  // the folder's.
  clock.set(QDateTime(QDate(2024, 12, 14), QTime(17, 30, 0)));
  state.document.prefix.clear();
  state.document.newName = "N2.PDF";
  out = SavePatientIndex(state, {"DUP", "", "  /  /    "}, clock);
  QVERIFY2(out.status.ok(), qPrintable(out.status.error()));
  // Only the identity lines are checked here; the rest is checked after the next-day save.
  QCOMPARE(indexLines(folder).mid(0, 4),
           (QStringList{"[IDENTITE]", "NOM=DUPONT", "PRENOM=MARIE", "DATE_NAISS=01/02/1985"}));
  // Next day: a new day key after the first. Another date typed does not
  // rewrite the folder's patient: the index keeps the date its name carries.
  clock.set(QDateTime(QDate(2024, 12, 15), QTime(8, 0, 9)));
  state.document.prefix = "BILAN";
  state.document.newName = "N3.PDF";
  out = SavePatientIndex(state, {"DUPONT", "MARIE", "02/02/1985"}, clock);
  QVERIFY2(out.status.ok(), qPrintable(out.status.error()));
  // N2 has replaced N1 under the 14/12 key. The new day's key is appended after it, DATE_MODIF
  // moves to the latest save, and DATE_CREATION keeps the first save's time.
  QCOMPARE(
      indexLines(folder),
      (QStringList{"[IDENTITE]", "NOM=DUPONT", "PRENOM=MARIE", "DATE_NAISS=01/02/1985", "[FICHIER]",
                   "DATE_CREATION=14/12/2024 09:05:03", "DATE_MODIF=15/12/2024 08:00:09",
                   "CHEMIN=" + folder, "[DOCUMENTS]", "TYPE_DERNIER=BILAN",
                   "LISTE_PREFIXES=", "14/12/2024=N2.PDF", "15/12/2024=N3.PDF"}));
  // The "?" default would show through if the INI reader could not find the key that the raw lines
  // contain.
  QCOMPARE(IniReadString("DOCUMENTS", "TYPE_DERNIER", "?", PatientIndexPath(folder)),
           QStringLiteral("BILAN"));
}

void TestPatientIndex::blankDateWritesNoBirthDate() {
  QTemporaryDir dir;
  const QString folder = dir.filePath("DUPONT");
  QVERIFY(QDir().mkpath(folder));
  AppState state;
  state.target.pointAt(dir.path(), "DUPONT");
  ManualClock clock(QDateTime(QDate(2024, 12, 14), QTime(9, 5, 3)));
  // A blank mask, an impossible date and a date before 1900 each leave DATE_NAISS absent; "absent"
  // as the default tells a missing key apart from an empty value.
  for (const QString& date :
       {QStringLiteral("  /  /    "), QStringLiteral("31/02/1985"), QStringLiteral("31/12/1899")}) {
    QVERIFY(SavePatientIndex(state, {"DUPONT", "", date}, clock).status.ok());
    QCOMPARE(IniReadString("IDENTITE", "DATE_NAISS", "absent", PatientIndexPath(folder)),
             QStringLiteral("absent"));
  }
  // 1 January 1900 is accepted and written as typed.
  QVERIFY(SavePatientIndex(state, {"DUPONT", "", "01/01/1900"}, clock).status.ok());
  QCOMPARE(IniReadString("IDENTITE", "DATE_NAISS", "absent", PatientIndexPath(folder)),
           QStringLiteral("01/01/1900"));
}

void TestPatientIndex::emptyCreationDateIsWritten() {
  QTemporaryDir dir;
  const QString folder = dir.filePath("A B");
  QVERIFY(QDir().mkpath(folder));
  QFile f(PatientIndexPath(folder));
  QVERIFY(f.open(QIODevice::WriteOnly));
  // An empty DATE_CREATION must count as unset and be filled in, while the unknown key AUTRE keeps
  // its place and the new keys follow it.
  f.write("[FICHIER]\r\nDATE_CREATION=\r\nAUTRE=garde\r\n");
  f.close();
  AppState state;
  state.target.pointAt(dir.path(), "A B");
  ManualClock clock(QDateTime(QDate(2024, 12, 14), QTime(9, 5, 3)));
  QVERIFY(SavePatientIndex(state, {"A", "B", ""}, clock).status.ok());
  const QStringList lines = indexLines(folder);
  QCOMPARE(lines.mid(0, 5),
           (QStringList{"[FICHIER]", "DATE_CREATION=14/12/2024 09:05:03", "AUTRE=garde",
                        "DATE_MODIF=14/12/2024 09:05:03", "CHEMIN=" + folder}));
}

void TestPatientIndex::missingFolder() {
  QTemporaryDir dir;
  AppState state;
  state.target.pointAt(dir.path(), "DUPONT");
  ManualClock clock(QDateTime(QDate(2024, 12, 14), QTime(9, 5, 3)));
  const IndexSaveOutcome out = SavePatientIndex(state, {"DUPONT", "", ""}, clock);
  QVERIFY(!out.status.ok());
  QVERIFY(out.folderMissing);
  // Lines in this message are separated by lone carriage returns, not CRLF.
  QCOMPARE(out.status.error(), "CREATION DE L'INDEX IMPOSSIBLE\r\rLe dossier =>\"" +
                                   dir.filePath("DUPONT") +
                                   "\" n'existe pas !!!\r\rVérifiez le nom et le prénom");
  QCOMPARE(out.caption, dir.filePath("DUPONT"));
  // A failed save into a missing folder must create nothing: no folder, no index and no lock file.
  QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

void TestPatientIndex::folderBuiltWhenEmpty() {
  QTemporaryDir dir;
  AppState state;
  state.folders.data = dir.path() + "/";
  ManualClock clock(QDateTime(QDate(2024, 12, 14), QTime(9, 5, 3)));
  // Built from the fields, date rewritten; the folder does not exist yet.
  IndexSaveOutcome out = SavePatientIndex(state, {"DUPONT", "MARIE", " 1/ 2/1985"}, clock);
  QVERIFY(out.folderMissing);
  // The data path already ends in "/", and the expected folder keeps the resulting double slash.
  QCOMPARE(state.target.folder(), dir.path() + "//DUPONT MARIE 01-02-1985");
  QCOMPARE(out.dateText, QStringLiteral("01/02/1985"));
  QVERIFY(QDir().mkpath(state.target.folder()));
  QVERIFY(SavePatientIndex(state, {"DUPONT", "MARIE", "01/02/1985"}, clock).status.ok());
  QVERIFY(QFile::exists(dir.path() + "/DUPONT MARIE 01-02-1985/_INDEX.INI"));

  // A name that would leave the data folder is refused before anything else.
  AppState other;
  other.folders.data = dir.path();
  // ".." would resolve outside the data folder; it is refused without being reported as a missing
  // folder, and the target stays unset.
  out = SavePatientIndex(other, {"..", "", ""}, clock);
  QVERIFY(!out.status.ok());
  QVERIFY(!out.folderMissing);
  QVERIFY(other.target.isEmpty());
}

void TestPatientIndex::twoWorkstationsAtOnce() {
  QTemporaryDir dir;
  const int count = 25;
  QList<QProcess*> workers;
  for (int year : {2030, 2040}) {
    auto* p = new QProcess(this);
    // Worker output is forwarded to this test's own console.
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    // The index folder here is the temporary directory itself; runWorker splits it into parent and
    // name.
    p->start(QCoreApplication::applicationFilePath(),
             {"--index-worker", dir.path(), QString::number(year), QString::number(count)});
    workers << p;
  }
  for (QProcess* p : workers) {
    QVERIFY(p->waitForFinished(60000));
    QCOMPARE(p->exitCode(), 0);
  }
  const auto entries = IniReadSection("DOCUMENTS", PatientIndexPath(dir.path()));
  int dayKeys = 0;
  for (const auto& [key, value] : entries)
    dayKeys += key.count(QLatin1Char('/')) == 2;
  QCOMPARE(dayKeys, 2 * count);
  // 19 characters is one full DD/MM/YYYY HH:MM:SS stamp, so DATE_CREATION was not garbled by the
  // concurrent writes.
  QCOMPARE(IniReadString("FICHIER", "DATE_CREATION", "", PatientIndexPath(dir.path())).size(), 19);
  // The lock file used to serialise writers must be gone once both workers have finished.
  QVERIFY(!QFile::exists(dir.filePath(".quorvane-index.lock")));
}

int main(int argc, char** argv) {
  // Exactly five arguments are expected: program, flag, folder, year and count. atoi yields 0 for
  // non-numeric text, which would mean no saves.
  if (argc == 5 && qstrcmp(argv[1], "--index-worker") == 0) {
    QCoreApplication app(argc, argv);
    return runWorker(QString::fromLocal8Bit(argv[2]), atoi(argv[3]), atoi(argv[4]));
  }
  // Test mode points QStandardPaths at test locations so the suite does not touch the user's real
  // settings.
  QStandardPaths::setTestModeEnabled(true);
  QCoreApplication app(argc, argv);
  TestPatientIndex test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_patient_index.moc"
