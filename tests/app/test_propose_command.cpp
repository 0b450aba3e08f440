/*
 * Runs the built program's "propose" command as a child process with no display and checks its
 * exit code, standard output and standard error. initTestCase fills a temporary data folder with
 * person folders named by surname, first name and birth date. It also writes three text files: one
 * naming a person who has a folder, one naming a person who has none, and one naming nobody. The
 * tests then give different arguments and settings and compare what comes back.
 */
#include "core/settings/settings_paths.h"
#include "test_files.h"

#include "test_main.h"
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <QTest>

namespace {

struct Run {
  // Stays -1 when the run timed out or did not end normally, so any expected exit code fails.
  int exitCode = -1;
  QString out;
  QString err;
};

// Runs the program as a script would, with no display at all.
Run propose(const QStringList& arguments, const QProcessEnvironment& extra = {}) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Without these display variables the command must work as it would from a script, and it cannot
  // open anything on the tester's session.
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  // Extra variables are laid over the system environment, replacing any of the same name.
  for (const QString& key : extra.keys())
    env.insert(key, extra.value(key));
  process.setProcessEnvironment(env);
  process.start(QStringLiteral(QUORVANE_BINARY_DIR "/quorvane"),
                QStringList{QStringLiteral("propose")} + arguments);
  Run run;
  // After 60 seconds the process is killed, and the Run is returned with -1 and empty outputs.
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

} // namespace

class TestProposeCommand : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QString m_data;
  QString m_known, m_fresh, m_blank;

private slots:
  void initTestCase() {
    m_data = m_dir.filePath(QStringLiteral("DATA"));
    // The two DUPONT MARIE folders differ only by birth date, so a correct proposal has to tell
    // them apart by the date in the letter.
    for (const char* folder : {"DUPONT MARIE 01-02-1985", "DUPONT MARIE 05-06-1970",
                               "LEROY CLAIRE 03-04-1990", "@ARCHIVES"})
      QVERIFY(QDir().mkpath(m_data + QLatin1Char('/') + QString::fromUtf8(folder)));
    m_known = m_dir.filePath(QStringLiteral("connue.txt"));
    // This letter gives a birth date of 01/02/1985, which matches only one of the two DUPONT MARIE
    // folders.
    WriteFile(m_known, "Docteur Jean MARTIN\nLyon, le 12 mars 2024\n\nMme DUPONT Marie, "
                       "n\xc3\xa9"
                       "e le 01/02/1985, consulte.\n");
    m_fresh = m_dir.filePath(QStringLiteral("nouvelle.txt"));
    // The birth date 14.07.79 with no matching folder should lead to a proposal for a new folder.
    WriteFile(m_fresh, "Patiente : Mme H\xc3\xa9l\xc3\xa8ne LEF\xc3\x88VRE - DDN : 14.07.79\n");
    m_blank = m_dir.filePath(QStringLiteral("sans nom.txt"));
    WriteFile(m_blank, "H\xc3\xa9moglobine 12,5 g/dl\n");
  }

  // One line a proposal, best first, tab-separated; files in the order given.
  void linesOfEachFile() {
    const Run run = propose({"--data", m_data, "--tsv", m_known, m_fresh, m_blank});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.size() >= 2, qPrintable(run.out));
    // Each line holds five tab-separated fields: the file path, a one-digit rank, a score of one
    // to three digits, a folder name, and either existing or new.
    static const QRegularExpression shape(QStringLiteral("^([^\\t]+)\\t(\\d)\\t(\\d{1,3})\\t"
                                                         "([^\\t]+)\\t(existing|new)$"));
    QStringList firstOf;
    for (const QString& line : lines) {
      const auto m = shape.match(line);
      QVERIFY2(m.hasMatch(), qPrintable(line));
      // The file naming nobody must give no lines at all.
      QVERIFY(m.captured(1) == m_known || m.captured(1) == m_fresh);
      const int score = m.captured(3).toInt();
      QVERIFY(score >= 1 && score <= 100);
      // The first line of the output must be a rank-1 proposal.
      QVERIFY(line != lines.first() || m.captured(2) == QLatin1String("1"));
      // Rank-1 lines are collected as file|folder|kind, giving one entry per file in the order the
      // files were given.
      if (m.captured(2) == QLatin1String("1"))
        firstOf << m.captured(1) + QLatin1Char('|') + m.captured(4) + QLatin1Char('|') +
                       m.captured(5);
      // The DUPONT MARIE folder with the other birth date must not be proposed at any rank.
      QVERIFY2(m.captured(4) != QLatin1String("DUPONT MARIE 05-06-1970"), qPrintable(line));
    }
    // The new folder name follows the form of the existing ones, and the two-digit year 79 becomes
    // 1979.
    QCOMPARE(firstOf, (QStringList{m_known + "|DUPONT MARIE 01-02-1985|existing",
                                   m_fresh + "|LEFEVRE HELENE 14-07-1979|new"}));
    QVERIFY(lines.first().startsWith(m_known));
  }

  // Without --tsv, a file that names nobody is said on the error output;
  // an unreadable file is said in both modes and the others still read.
  void notesOnTheErrorOutput() {
    // Without --tsv, a file naming nobody writes nothing to standard output. It still exits with
    // 0, because finding nobody is not a failure.
    const Run plain = propose({"--data", m_data, m_blank});
    QCOMPARE(plain.exitCode, 0);
    QCOMPARE(plain.out, QString());
    QVERIFY2(plain.err.contains(QStringLiteral("aucune patiente reconnue")), qPrintable(plain.err));

    // A missing file is reported on standard error, but the next file still gets its proposal and
    // the exit code stays 0.
    const Run missing =
        propose({"--data", m_data, "--tsv", m_dir.filePath("absente.pdf"), m_known});
    QCOMPARE(missing.exitCode, 0);
    QVERIFY(!missing.err.isEmpty());
    QVERIFY(missing.out.startsWith(m_known + QStringLiteral("\t1\t")));
  }

  void exitCodes_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // Bad arguments give 2, an unusable data folder gives 3, and --help gives 0.
    QTest::newRow("no file") << QStringList{"--data", "DATA"} << 2;
    QTest::newRow("unknown option") << QStringList{"--verbose", "a.txt"} << 2;
    QTest::newRow("data without a folder") << QStringList{"a.txt", "--data"} << 2;
    QTest::newRow("data folder missing") << QStringList{"--data", "nowhere", "a.txt"} << 3;
    QTest::newRow("data folder is a file") << QStringList{"--data", "connue.txt", "a.txt"} << 3;
    QTest::newRow("help") << QStringList{"--help"} << 0;
  }
  void exitCodes() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    // The placeholder names are turned into paths inside the temporary folder. "a.txt" stays
    // relative.
    for (QString& a : arguments)
      if (a == QLatin1String("nowhere") || a == QLatin1String("connue.txt") ||
          a == QLatin1String("DATA"))
        a = m_dir.filePath(a);
    const Run run = propose(arguments);
    QCOMPARE(run.exitCode, exitCode);
    // On any failure, standard output stays empty and the error text starts with the command's
    // prefix.
    if (exitCode != 0) {
      QCOMPARE(run.out, QString());
      QVERIFY(run.err.startsWith(QStringLiteral("quorvane propose : ")));
    }
  }

  // Without --data, the data folder of the settings; nothing is created, not
  // even the settings folder, when the settings name a folder that is missing.
  void configuredDataFolder() {
    QTemporaryDir config;
    // The settings file is named after the current user, has CRLF lines, and sits in the folder
    // that QUORVANE_CONFIG_DIR names. Its DATA key points at the test data folder.
    WriteFile(config.filePath("quorvane@" + CurrentUserName() + ".INI"),
              ("[DOSSIERS]\r\nDATA=" + m_data + "\r\n").toUtf8());
    QProcessEnvironment env;
    env.insert(QStringLiteral("QUORVANE_CONFIG_DIR"), config.path());
    const Run run = propose({"--tsv", m_known}, env);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.startsWith(m_known + QStringLiteral("\t1\t")), qPrintable(run.out + run.err));
    QVERIFY(run.out.contains(QStringLiteral("\tDUPONT MARIE 01-02-1985\texisting")));

    QTemporaryDir home;
    // This settings folder does not exist, and HOME is an empty temporary folder.
    const QString unmade = home.filePath(QStringLiteral("settings"));
    QProcessEnvironment bare;
    bare.insert(QStringLiteral("QUORVANE_CONFIG_DIR"), unmade);
    bare.insert(QStringLiteral("HOME"), home.path());
    const Run missing = propose({m_known}, bare);
    QCOMPARE(missing.exitCode, 3);
    // The error names the data folder the command looked for under HOME.
    QVERIFY2(missing.err.contains(home.path() + QStringLiteral("/ROOT/data")),
             qPrintable(missing.err));
    // HOME must still be empty afterwards: neither the settings folder nor the data folder was
    // created.
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestProposeCommand)
#include "test_propose_command.moc"
