#include "platform/ocr/tesseract_ocr_engine.h"

#include <QGuiApplication>
#include <QPainter>
#include "test_main.h"

#include <QTest>

namespace {

// A printed identity block at 300 dpi, in grey, as a scanner gives it.
QImage printedPage(const QStringList& lines, int angleTenths = 0) {
  QImage page(1800, 700, QImage::Format_Grayscale8);
  page.fill(255);
  QPainter painter(&page);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(42); // 10 points at 300 dpi
  painter.setFont(font);
  painter.translate(900, 350);
  painter.rotate(angleTenths / 10.0);
  painter.translate(-900, -350);
  for (int i = 0; i < lines.size(); ++i)
    painter.drawText(120, 150 + 70 * i, lines[i]);
  painter.end();
  page.setDotsPerMeterX(11811); // 300 dpi
  page.setDotsPerMeterY(11811);
  return page;
}

} // namespace

class TestTesseractOcr : public QObject {
  Q_OBJECT
private slots:
  void readsAPrintedIdentity_data() {
    QTest::addColumn<int>("angleTenths");
    QTest::newRow("straight") << 0;
    QTest::newRow("turned a little") << 12;
  }
  void readsAPrintedIdentity() {
    QFETCH(int, angleTenths);
    TesseractOcrEngine engine;
    QVERIFY2(engine.available(), qPrintable(engine.error()));
    const QString text = engine.recognise(printedPage(
        {QStringLiteral("Patiente : Mme DUPONT Hélène"), QStringLiteral("née le 01/02/1985")},
        angleTenths));
    QVERIFY2(text.contains(QStringLiteral("DUPONT")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Hélène")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("01/02/1985")), qPrintable(text));
  }

  // The engine is made once and reused: a second page reads as well, and a
  // colour page is taken as grey.
  void reusedForTheNextPage() {
    TesseractOcrEngine engine;
    QVERIFY(engine.recognise(printedPage({QStringLiteral("LEFEBVRE")})).contains("LEFEBVRE"));
    const QImage colour =
        printedPage({QStringLiteral("MARTIN Claire")}).convertToFormat(QImage::Format_RGB32);
    QVERIFY(engine.recognise(colour).contains(QStringLiteral("MARTIN Claire")));
    QVERIFY(engine.recognise(QImage()).isEmpty());
  }

  void missingLanguageDataIsSaid() {
    TesseractOcrEngine engine(QStringLiteral("/nonexistent-tessdata"));
    QVERIFY(!engine.available());
    QVERIFY(engine.error().contains(QStringLiteral("tesseract-ocr-fra")));
    QVERIFY(engine.recognise(printedPage({QStringLiteral("DUPONT")})).isEmpty());
  }
};

// A gui application: fonts for the pages the tests draw.
QUORVANE_TEST_MAIN(TestTesseractOcr)
#include "test_tesseract_ocr.moc"
