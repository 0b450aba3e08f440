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
    const QString here = QDir::currentPath() + QLatin1Char('/');
    QTest::newRow("nothing") << QStringList{} << false << false << QString() << QStringList{};
    QTest::newRow("help") << QStringList{"--help"} << true << false << QString() << QStringList{};
    QTest::newRow("short help") << QStringList{"-h"} << true << false << QString() << QStringList{};
    QTest::newRow("version") << QStringList{"--version"} << false << true << QString()
                             << QStringList{};
    QTest::newRow("files made absolute")
        << QStringList{"lettre.pdf", "/scans/écho.jpg"} << false << false << QString()
        << QStringList{here + "lettre.pdf", "/scans/écho.jpg"};
    QTest::newRow("unknown option kept apart")
        << QStringList{"--verbose", "a.pdf"} << false << false << "--verbose"
        << QStringList{here + "a.pdf"};
    QTest::newRow("a lone dash is a file name")
        << QStringList{"-"} << false << false << QString() << QStringList{here + "-"};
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
    const CommandLine line = ParseCommandLine(QStringList{"quorvane"} + arguments);
    QCOMPARE(line.help, help);
    QCOMPARE(line.version, version);
    QCOMPARE(line.unknownOption, unknown);
    QCOMPARE(line.files, files);
  }

  void texts() {
    QCOMPARE(VersionText(), QStringLiteral("Quorvane " QUORVANE_VERSION));
    QVERIFY(UsageText().startsWith(QStringLiteral("Usage : quorvane [FICHIER...]")));
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestCommandLine)
#include "test_command_line.moc"
