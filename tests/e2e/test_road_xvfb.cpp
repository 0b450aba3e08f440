#include "check_script.h"
#include "test_main.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The real program on its own X server, driven by scripts/road-check.sh with
// xdotool: a first start, a PDF handed over, the identity typed, Ctrl+Enter,
// Enter, Enter; then a second document and bare Enter (nothing filed), a
// third handed over while an identity is typed (it comes with empty fields),
// and a fourth filed into the found folder with Tab and Enter only.
class TestRoadXvfb : public QObject {
  Q_OBJECT
private slots:
  void roadThroughTheRealWindows() {
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
      QSKIP("xdotool is not installed");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("scan.pdf");
    WritePdfLetter(pdf, "Madame DUPONT Marie, née le 01/02/1985");
    // The third document names nobody: its fields stay empty, as the route
    // about the identity typed for another document needs.
    const QString unnamed = dir.filePath("courrier.pdf");
    WritePdfLetter(unnamed, "Compte rendu de réunion de service");

    const CheckRun run = RunCheckScript("road-check.sh", {pdf, unnamed}, 260000);
    QVERIFY2(run.passed, run.output.constData());
    QVERIFY2(run.output.contains("road-check: filed into"), run.output.constData());
    QVERIFY2(run.output.contains("road-check: route 1:"), run.output.constData());
    QVERIFY2(run.output.contains("road-check: route 2:"), run.output.constData());
    QVERIFY2(run.output.contains("road-check: keyboard road: filed into the found folder"),
             run.output.constData());
  }
};

QUORVANE_TEST_MAIN(TestRoadXvfb)
#include "test_road_xvfb.moc"
