#include "check_script.h"
#include "test_main.h"

#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The real program on its own X server, driven by scripts/undo-check.sh with
// xdotool: a PDF filed into an existing patient folder, then Ctrl+Z in the
// drop window; the folder, its index and the document compared byte for
// byte with what they were.
class TestUndoXvfb : public QObject {
  Q_OBJECT
private slots:
  void fileThenUndoInTheRealWindows() {
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
      QSKIP("xdotool is not installed");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("scan.pdf");
    WritePdfLetter(pdf, "Madame DUPONT Marie, née le 01/02/1985");

    const CheckRun run = RunCheckScript("undo-check.sh", {pdf}, 100000);
    QVERIFY2(run.passed, run.output.constData());
    QVERIFY2(run.output.contains("undo-check: undone: folder, index and document as before"),
             run.output.constData());
  }
};

QUORVANE_TEST_MAIN(TestUndoXvfb)
#include "test_undo_xvfb.moc"
