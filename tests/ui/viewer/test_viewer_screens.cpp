// Each kind of document shown in the real window on an X server; the
// pictures are saved under the build folder for a person to look at.
#include "viewer_fixture.h"

#include "ui/viewer/displays/avi_display.h"

#include "test_main.h"
#include <QApplication>
#include <QMediaPlayer>
#include <QScreen>
#include <QSet>

#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

using Action = Result (ViewerWindow::*)();
// Registers the pointer-to-member type with Qt's meta-type system, which QTest::addColumn<Action>
// and QFETCH need so a data row can carry the ViewerWindow method to call.
Q_DECLARE_METATYPE(Action)

namespace {
QString screenshotFolder() {
  const QString folder = QStringLiteral(QUORVANE_BINARY_DIR "/screenshots");
  QDir().mkpath(folder);
  return folder;
}

// How many different colours the document area shows, sampled on a grid.
int coloursIn(const QImage& image, const QRect& area) {
  // Samples every fourth point each way, excluding bottom() and right(), which QRect puts on the
  // last row and column; a 100 x 100 area gives 25 x 25 = 625 samples, and a blank area gives 1
  // colour.
  QSet<QRgb> colours;
  for (int y = area.top(); y < area.bottom(); y += 4)
    for (int x = area.left(); x < area.right(); x += 4)
      colours.insert(image.pixel(x, y));
  return int(colours.size());
}

// Dark points in the area: text, or the darker stripes of a picture.
int inkIn(const QImage& image, const QRect& area) {
  // Counts every second point whose qGray is below 110: pure red gives 87 and pure blue 39, so
  // both count, while yellow gives 215 and is not counted.
  int ink = 0;
  for (int y = area.top(); y < area.bottom(); y += 2)
    for (int x = area.left(); x < area.right(); x += 2)
      ink += qGray(image.pixel(x, y)) < 110 ? 1 : 0;
  return ink;
}

QImage grabWindow(ViewerWindow& viewer) {
  return viewer.screen()->grabWindow(viewer.winId()).toImage();
}
} // namespace

class TestViewerScreens : public QObject {
  Q_OBJECT
private slots:
  // The pdf and image rows carry empty bytes because showsEachKind draws those files itself;
  // minColours is the least number of sampled colours the document area must show.
  void showsEachKind_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("minColours");
    // The literal is split after \xe9 because a following "e" is a hex digit and would extend the
    // escape.
    QTest::newRow("texte")
        << "note.txt"
        << QByteArray("Compte rendu de consultation\r\nPatiente : H\xe9l\xe8ne DUPONT\r\n"
                      "n\xe9"
                      "e le 12/03/1975\r\n\r\nExamen normal.\r\n")
        << &ViewerWindow::showPlainText << 3;
    QTest::newRow("rtf")
        << "lettre.rtf"
        << QByteArray(
               "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red200\\green0\\blue0;}"
               "\\fs32 {\\b\\cf1 Docteur MARTIN}\\par Gyn\\'e9cologue\\par\\par "
               "Ch\\'e8re cons\\'9cur, je vous adresse Madame DUPONT.\\par}")
        << &ViewerWindow::showRichText << 3;
    // The "e" after the two-byte accent is written as \x65, and in the mail row below "c" is
    // written as \x63, so that neither letter extends the hex escape.
    QTest::newRow("html")
        << "page.html"
        << QByteArray(
               "<html><body style='background:#eef'><h1 style='color:#a00'>R\xc3\xa9sultats</h1>"
               "<p>Madame DUPONT H\xc3\xa9l\xc3\xa8ne, n\xc3\xa9\x65 le 12/03/1975</p>"
               "<table border=1><tr><td>H\xc3\xa9moglobine</td><td>12,5 g/dl</td></tr>"
               "<tr><td>Plaquettes</td><td>250 000 /mm3</td></tr>"
               "<tr><td>Ferritine</td><td>45 \xc2\xb5g/l</td></tr></table></body></html>")
        << &ViewerWindow::showWebPage << 3;
    QTest::newRow("eml")
        << "mail.eml"
        << QByteArray(
               "From: Dr Martin <martin@example.invalid>\r\nTo: cabinet@example.invalid\r\n"
               "Subject: =?utf-8?q?Compte_rendu_=C3=A9chographie?=\r\n"
               "Date: Tue, 1 Feb 2011 09:03:04 +0100\r\nMIME-Version: 1.0\r\n"
               "Content-Type: text/html; charset=utf-8\r\n\r\n"
               "<p>Bonjour,</p><p><b>Madame DUPONT</b> : \xc3\xa9\x63hographie normale.</p>\r\n")
        << &ViewerWindow::showWebPage << 3;
    QTest::newRow("pdf") << "scan.pdf" << QByteArray() << &ViewerWindow::showPdf << 3;
    QTest::newRow("image") << "echo.jpg" << QByteArray() << &ViewerWindow::showPicture << 4;
  }
  void showsEachKind() {
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(Action, action);
    QFETCH(int, minColours);
    ViewerHarness h;
    ViewerWindow& viewer = h.make();
    // The extension chooses how the file is made: .pdf gives two pages of known lines, .jpg gives
    // a 1600 x 1200 stripe picture, and anything else gives the row's bytes.
    if (file.endsWith(QLatin1String(".pdf")))
      writePdf(h.path(file),
               {{QStringLiteral("Centre d'imagerie"), QStringLiteral("Madame DUPONT Hélène"),
                 QStringLiteral("Échographie pelvienne : normale")},
                {QStringLiteral("Page 2")}});
    else if (file.endsWith(QLatin1String(".jpg")))
      stripes(1600, 1200).save(h.path(file), "JPEG");
    else
      writeFile(h.path(file), bytes);
    h.setDocument(file);
    viewer.setGeometry(0, 0, 1000, 750);
    viewer.setDocumentCaption(QStringLiteral("DUPONT"));
    // The second panel gets the name before the first dot in upper case, so "note.txt" gives
    // "NOTE".
    viewer.setStatusPanels(h.state.folders.data, file.section(QLatin1Char('.'), 0, 0).toUpper(),
                           h.state.document.extension);
    viewer.prepareDisplays();
    const Result result = (viewer.*action)();
    QVERIFY2(result.ok(), qPrintable(result.error()));
    viewer.showViewer();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QWidget* area = viewer.findChild<QWidget*>(QStringLiteral("DocumentArea"));
    const QRect areaRect(area->mapTo(&viewer, QPoint(0, 0)), area->size());
    // The PDF pages are drawn by a worker thread: wait for them.
    QImage shot;
    // Only the document area counts, without its scroll bars.
    const QRect inner = areaRect.adjusted(4, 60, -24, -24);
    // Through the comma operator each try grabs a fresh picture and keeps it in shot, so the
    // picture saved below is the one that passed both checks.
    QTRY_VERIFY_WITH_TIMEOUT((shot = grabWindow(viewer),
                              coloursIn(shot, inner) >= minColours && inkIn(shot, inner) > 40),
                             10000);
    const QString png =
        screenshotFolder() + QStringLiteral("/viewer_%1.png").arg(QTest::currentDataTag());
    QVERIFY(shot.save(png));
    // The whole window must show strictly more than minColours, whereas the inner area only has to
    // reach it.
    QVERIFY(coloursIn(shot, QRect(QPoint(0, 0), shot.size())) > minColours);
  }

  void clipPlaysAndLoops() {
    ViewerHarness h;
    ViewerWindow& viewer = h.make();
    // Ten frames at 10 frames a second make a one-second clip of 160 x 120 points.
    writeFile(h.path(QStringLiteral("clip.avi")), mjpegAvi(160, 120, 10, 10));
    h.setDocument(QStringLiteral("clip.avi"));
    viewer.setGeometry(0, 0, 1000, 750);
    QMediaPlayer* player = viewer.aviDisplay()->player();
    // The sink is connected before showVideo so that no early frame is missed.
    QVideoSink* sink = player->videoSink();
    QVERIFY(sink);
    int frames = 0;
    QSize frameSize;
    connect(sink, &QVideoSink::videoFrameChanged, this, [&](const QVideoFrame& frame) {
      if (frame.isValid()) {
        ++frames;
        frameSize = frame.size();
      }
    });
    QVERIFY(viewer.showVideo().ok());
    viewer.showViewer();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    // A one-second clip still playing after more frames than it holds: it loops.
    QTRY_VERIFY_WITH_TIMEOUT(frames > 25, 15000);
    QCOMPARE(frameSize, QSize(160, 120));
    QVERIFY(h.prompter.errors.isEmpty());
    QVERIFY(grabWindow(viewer).save(screenshotFolder() + QStringLiteral("/viewer_avi.png")));
    viewer.prepareDisplays();
    QCOMPARE(player->playbackState(), QMediaPlayer::StoppedState);

    // The next clip cannot be read: the error box, once.
    writeFile(h.path(QStringLiteral("broken.avi")), QByteArray("RIFF....AVI garbage").repeated(20));
    h.setDocument(QStringLiteral("broken.avi"));
    // showVideo still succeeds on the unreadable clip; the failure arrives later through the
    // prompter, so the check below polls for it.
    QVERIFY(viewer.showVideo().ok());
    QTRY_VERIFY_WITH_TIMEOUT(!h.prompter.errors.isEmpty(), 15000);
    QVERIFY2(h.prompter.errors.first().startsWith(QStringLiteral("Impossible de lire la vidéo")),
             qPrintable(h.prompter.errors.first()));
    // The extra 300 ms gives a repeated error time to arrive before the count is required to be
    // exactly 1.
    QTest::qWait(300);
    QCOMPARE(h.prompter.errors.size(), 1);
  }
};

QUORVANE_TEST_MAIN(TestViewerScreens)
#include "test_viewer_screens.moc"
