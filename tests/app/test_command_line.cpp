/*
 * Table-driven checks of the two argument parsers. parse gives each row's arguments to
 * ParseCommandLine after a program name, then compares the help and version flags, the unknown
 * option and the file list. parsePropose gives them to ParseProposeCommand after "quorvane
 * propose". For rows that expect an error, it compares only whether an error was reported. The
 * last two slots check when propose is asked for at all, and the start of the version and usage
 * texts.
 */
#include "app/command_line.h"

#include "test_main.h"
#include <QDir>

#include <QTest>

class TestCommandLine : public QObject {
  Q_OBJECT
private slots:
  void parse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("version");
    QTest::addColumn<QString>("unknown");
    QTest::addColumn<QStringList>("files");
    // ParseCommandLine makes relative names absolute against the current folder, so the expected
    // lists are built from it and the rows hold wherever the test runs. An absolute name such as
    // /scans/écho.jpg comes back unchanged.
    const QString here = QDir::currentPath() + QLatin1Char('/');
    QTest::newRow("nothing") << QStringList{} << false << false << QString() << QStringList{};
    QTest::newRow("help") << QStringList{"--help"} << true << false << QString() << QStringList{};
    QTest::newRow("short help") << QStringList{"-h"} << true << false << QString() << QStringList{};
    QTest::newRow("version") << QStringList{"--version"} << false << true << QString()
                             << QStringList{};
    QTest::newRow("files made absolute")
        << QStringList{"lettre.pdf", "/scans/écho.jpg"} << false << false << QString()
        << QStringList{here + "lettre.pdf", "/scans/écho.jpg"};
    // The unknown option is reported apart, and the file after it is still taken.
    QTest::newRow("unknown option kept apart")
        << QStringList{"--verbose", "a.pdf"} << false << false << "--verbose"
        << QStringList{here + "a.pdf"};
    // A single dash is not read as an option.
    QTest::newRow("a lone dash is a file name")
        << QStringList{"-"} << false << false << QString() << QStringList{here + "-"};
    // After "--", even "--help" is a file name, and help stays false.
    QTest::newRow("after -- everything is a file")
        << QStringList{"--", "--help", "-x.pdf"} << false << false << QString()
        << QStringList{here + "--help", here + "-x.pdf"};
  }
  void parse() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, help);
    QFETCH(bool, version);
    QFETCH(QString, unknown);
    QFETCH(QStringList, files);
    // A program name is put first, where it stands in a real command line.
    const CommandLine line = ParseCommandLine(QStringList{"quorvane"} + arguments);
    QCOMPARE(line.help, help);
    QCOMPARE(line.version, version);
    QCOMPARE(line.unknownOption, unknown);
    QCOMPARE(line.files, files);
  }

  void parsePropose_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("tsv");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("bad");
    // Unlike in parse, propose keeps file names as given: "a.pdf" is expected back as "a.pdf", not
    // made absolute.
    QTest::newRow("data, tsv and files") << QStringList{"--data", "/d", "--tsv", "a.pdf", "b.txt"}
                                         << "/d" << true << QStringList{"a.pdf", "b.txt"} << false;
    QTest::newRow("data with equals")
        << QStringList{"--data=/d", "a.pdf"} << "/d" << false << QStringList{"a.pdf"} << false;
    // An empty data folder means no --data was given.
    QTest::newRow("configured data folder")
        << QStringList{"a.pdf"} << "" << false << QStringList{"a.pdf"} << false;
    // Options are still read when they come after the files.
    QTest::newRow("options after the files")
        << QStringList{"a.pdf", "--tsv"} << "" << true << QStringList{"a.pdf"} << false;
    QTest::newRow("after -- a dash is a file")
        << QStringList{"--", "-x.pdf"} << "" << false << QStringList{"-x.pdf"} << false;
    // A data folder without any file is an error.
    QTest::newRow("no file") << QStringList{"--data", "/d"} << "/d" << false << QStringList{}
                             << true;
    QTest::newRow("data without its folder")
        << QStringList{"a.pdf", "--data"} << "" << false << QStringList{"a.pdf"} << true;
    // Here an unknown option is an error, whereas ParseCommandLine only reports it apart.
    QTest::newRow("unknown option")
        << QStringList{"--verbose", "a.pdf"} << "" << false << QStringList{} << true;
  }
  void parsePropose() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, data);
    QFETCH(bool, tsv);
    QFETCH(QStringList, files);
    QFETCH(bool, bad);
    const ProposeCommand command =
        ParseProposeCommand(QStringList{"quorvane", "propose"} + arguments);
    // Every row starts with "propose", so even the rows in error must count as requested.
    QVERIFY(command.requested);
    // A row expecting an error checks only that the error text is not empty. Its other fields are
    // not compared.
    QCOMPARE(!command.error.isEmpty(), bad);
    if (bad)
      return;
    QCOMPARE(command.dataFolder, data);
    QCOMPARE(command.tsv, tsv);
    QCOMPARE(command.files, files);
  }

  // Only "propose" as the first argument asks for it: a file of that name
  // further on is a file to take in.
  void proposeOnlyFirst() {
    QVERIFY(!ParseProposeCommand({"quorvane", "lettre.pdf", "propose"}).requested);
    // With no arguments at all, propose is not requested either.
    QVERIFY(!ParseProposeCommand({"quorvane"}).requested);
  }

  void texts() {
    // QUORVANE_VERSION is joined to "Quorvane " as one string literal at compile time.
    QCOMPARE(VersionText(), QStringLiteral("Quorvane " QUORVANE_VERSION));
    // Only the opening of the usage text is checked, so later lines may change freely.
    QVERIFY(UsageText().startsWith(QStringLiteral("Usage : quorvane [FICHIER...]")));
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestCommandLine)
#include "test_command_line.moc"
