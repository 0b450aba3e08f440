#include "test_main.h"
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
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
    {
      QPdfWriter writer(pdf);
      QPainter painter(&writer);
      painter.drawText(QPointF(200, 400), "Madame DUPONT Marie, née le 01/02/1985");
    }
    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start("bash", {QUORVANE_SOURCE_DIR "/scripts/undo-check.sh",
                         QUORVANE_BINARY_DIR "/quorvane", pdf});
    QVERIFY(check.waitForFinished(100000));
    const QByteArray output = check.readAll();
    QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0,
             output.constData());
    QVERIFY2(output.contains("undo-check: undone: folder, index and document as before"),
             output.constData());
  }
};

QUORVANE_TEST_MAIN(TestUndoXvfb)
#include "test_undo_xvfb.moc"
