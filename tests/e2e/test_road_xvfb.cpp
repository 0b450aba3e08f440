#include "test_main.h"
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QTest>

// The real program on its own X server, driven by scripts/road-check.sh with
// xdotool: a PDF handed over, the identity typed, Ctrl+Enter, Enter, Enter;
// then a second document and bare Enter (nothing filed), and a third handed
// over while an identity is typed (it comes with empty fields).
class TestRoadXvfb : public QObject {
  Q_OBJECT
private slots:
  void roadThroughTheRealWindows() {
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
      QSKIP("xdotool is not installed");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("scan.pdf");
    {
      QPdfWriter writer(pdf);
      QPainter painter(&writer);
      painter.drawText(QPointF(200, 400), "Madame DUPONT Marie, née le 01/02/1985");
    }
    // The third document names nobody: its fields stay empty, as the route
    // about the identity typed for another document needs.
    const QString unnamed = dir.filePath("courrier.pdf");
    {
      QPdfWriter writer(unnamed);
      QPainter painter(&writer);
      painter.drawText(QPointF(200, 400), "Compte rendu de réunion de service");
    }
    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start("bash", {QUORVANE_SOURCE_DIR "/scripts/road-check.sh",
                         QUORVANE_BINARY_DIR "/quorvane", pdf, unnamed});
    QVERIFY(check.waitForFinished(200000));
    const QByteArray output = check.readAll();
    QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0,
             output.constData());
    QVERIFY2(output.contains("road-check: filed into"), output.constData());
    QVERIFY2(output.contains("road-check: route 1:"), output.constData());
    QVERIFY2(output.contains("road-check: route 2:"), output.constData());
  }
};

QUORVANE_TEST_MAIN(TestRoadXvfb)
#include "test_road_xvfb.moc"
