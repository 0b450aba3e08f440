/*
 * Checks three page-layout helpers against fixed numbers. RoundHalfEven rounds a value to an
 * integer. ComputePageGeometry turns printer capabilities and margins in inches into rectangles in
 * dots. PlaceLines spreads line heights over pages. Each check is a QTest data-driven pair: the
 * _data slot adds named rows, and the slot of the same name fetches one row's columns per run. The
 * two helpers in the anonymous namespace build the PrinterCaps that the geometry rows start from.
 */
#include "core/printing/line_placement.h"
#include "core/printing/page_geometry.h"

#include "test_main.h"

#include <QTest>

// addColumn and QFETCH need these types registered with the meta-type system, or the data tables
// do not compile.
Q_DECLARE_METATYPE(PrinterCaps)
Q_DECLARE_METATYPE(IntRect)
Q_DECLARE_METATYPE(QList<PlacedLine>)

namespace {
// A Letter sheet at 600 dpi with strips of 75 dots on the left and top and a
// printable area of 4950 x 6450 dots.
PrinterCaps letter600() {
  PrinterCaps caps;
  caps.resX = caps.resY = 600;
  caps.physWidth = 5100;
  caps.physHeight = 6600;
  caps.offsetX = caps.offsetY = 75;
  // The printable size is given in millimetres (dots / dpi * 25.4), so the geometry has to turn it
  // back into dots. The expected PrintArea of 4950 dots shows it does.
  caps.printableWidthMm = 4950.0 / 600 * 25.4;
  caps.printableHeightMm = 6450.0 / 600 * 25.4;
  return caps;
}

// Strips of 200 dots (a third of an inch), wider than a quarter-inch margin.
PrinterCaps wideStrips() {
  // The sheet size and resolution stay the same, and the right and bottom strips also come to 200
  // dots: 5100 - 200 - 4700 and 6600 - 200 - 6200.
  PrinterCaps caps = letter600();
  caps.offsetX = caps.offsetY = 200;
  caps.printableWidthMm = 4700.0 / 600 * 25.4;
  caps.printableHeightMm = 6200.0 / 600 * 25.4;
  return caps;
}
} // namespace

class TestPageGeometry : public QObject {
  Q_OBJECT
private slots:
  // Ties go to the even neighbour on either sign: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
  // Anything off the tie rounds to the nearer integer.
  void roundsHalvesToEven_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("2.5") << 2.5 << 2;
    QTest::newRow("3.5") << 3.5 << 4;
    QTest::newRow("-2.5") << -2.5 << -2;
    QTest::newRow("2.4999") << 2.4999 << 2;
    QTest::newRow("2.5001") << 2.5001 << 3;
    QTest::newRow("-1.6") << -1.6 << -2;
  }
  void roundsHalvesToEven() {
    QFETCH(double, value);
    QFETCH(int, expected);
    QCOMPARE(RoundHalfEven(value), expected);
  }

  // Four margins are inches in the order left, top, right, bottom, measured from the sheet's edge,
  // and the results are in dots from the printable area's corner. Tracing row one: left 1.0 * 600
  // - 75 = 525, top 1.25 * 600 - 75 = 675, right 5100 - 600 - 75 = 4425, bottom 6600 - 750 - 75 =
  // 5775.
  void computesTheTextArea_data() {
    QTest::addColumn<PrinterCaps>("caps");
    QTest::addColumn<QList<double>>("margins");
    QTest::addColumn<IntRect>("marginArea");
    QTest::addColumn<IntRect>("printArea");
    QTest::addColumn<int>("gapRight");
    QTest::addColumn<int>("centreX");
    QTest::addColumn<int>("centreY");

    // Margins wider than the strips are measured from the sheet's edge.
    QTest::newRow("four margins, wider than the strips")
        << letter600() << QList<double>{1.0, 1.25, 1.0, 1.25} << IntRect{525, 675, 4425, 5775}
        << IntRect{0, 0, 4950, 6450} << 0 << 2475 << 3225;
    // Left and top narrower than their strips: text starts at the printable
    // area's edge; right and bottom still give way to their margins.
    QTest::newRow("two margins, narrower than the strips")
        << wideStrips() << QList<double>{0.25, 0.25} << IntRect{0, 0, 4750, 6250}
        << IntRect{0, 0, 4700, 6200} << 0 << 2375 << 3125;
    // Two values are horizontal, then vertical. 0.5 inch gives 300 - 75 = 225 on the left and 5100
    // - 300 - 75 = 4725 on the right; 1.0 inch gives 525 at the top and 5925 at the bottom.
    QTest::newRow("two margins, wider than the strips")
        << letter600() << QList<double>{0.5, 1.0} << IntRect{225, 525, 4725, 5925}
        << IntRect{0, 0, 4950, 6450} << 0 << 2475 << 3225;
    // Any count other than two or four leaves the whole sheet past the strips: right 5100 - 75 =
    // 5025, bottom 6525. The expected centres halve with the fraction dropped, so 5025 / 2 gives
    // 2512.
    QTest::newRow("three values mean no margins")
        << letter600() << QList<double>{1.0, 1.0, 1.0} << IntRect{0, 0, 5025, 6525}
        << IntRect{0, 0, 4950, 6450} << 0 << 2512 << 3262;
    QTest::newRow("no values") << letter600() << QList<double>{} << IntRect{0, 0, 5025, 6525}
                               << IntRect{0, 0, 4950, 6450} << 0 << 2512 << 3262;
    // A printer whose printable area stops short of the right edge.
    PrinterCaps shortRight = letter600();
    shortRight.printableWidthMm = 4800.0 / 600 * 25.4;
    // The right strip here is 5100 - 75 - 4800 = 225 dots. This is the only row expecting a
    // non-zero GapRight (150), and its margin area's right edge is 4875.
    QTest::newRow("right strip wider than the margin")
        << shortRight << QList<double>{0.1, 0.1, 0.1, 0.1} << IntRect{0, 0, 4875, 6465}
        << IntRect{0, 0, 4800, 6450} << 150 << 2437 << 3232;
  }
  void computesTheTextArea() {
    QFETCH(PrinterCaps, caps);
    QFETCH(QList<double>, margins);
    QFETCH(IntRect, marginArea);
    QFETCH(IntRect, printArea);
    QFETCH(int, gapRight);
    QFETCH(int, centreX);
    QFETCH(int, centreY);

    const PageGeometry g = ComputePageGeometry(caps, margins);
    QCOMPARE(g.MarginArea, marginArea);
    QCOMPARE(g.PrintArea, printArea);
    QCOMPARE(g.GapRight, gapRight);
    // Width and height must agree with the expected rectangle itself, and ResX and OffsetY must
    // pass through from caps unchanged.
    QCOMPARE(g.MarginWidth, marginArea.right - marginArea.left);
    QCOMPARE(g.MarginHeight, marginArea.bottom - marginArea.top);
    QCOMPARE(g.Centre.x, centreX);
    QCOMPARE(g.Centre.y, centreY);
    QCOMPARE(g.ResX, caps.resX);
    QCOMPARE(g.OffsetY, caps.offsetY);
  }

  // Each PlacedLine reads page, top, height. The area passed in runs from 100 down to 400, so it
  // is 300 dots tall. Lines stack from the top, and a line that would cross the bottom starts the
  // next page at 100.
  void placesLines_data() {
    QTest::addColumn<QList<int>>("heights");
    QTest::addColumn<QList<PlacedLine>>("expected");
    QTest::newRow("no lines") << QList<int>{} << QList<PlacedLine>{};
    QTest::newRow("exactly fills the page")
        << QList<int>{100, 100, 100}
        << QList<PlacedLine>{{0, 100, 100}, {0, 200, 100}, {0, 300, 100}};
    QTest::newRow("the next line goes whole to the next page")
        << QList<int>{100, 100, 150, 50}
        << QList<PlacedLine>{{0, 100, 100}, {0, 200, 100}, {1, 100, 150}, {1, 250, 50}};
    // A line taller than the area stays on the page where it starts, overflowing, rather than
    // leaving that page empty; the next line then goes to the next page.
    QTest::newRow("a line taller than the area leaves no blank page")
        << QList<int>{350, 20} << QList<PlacedLine>{{0, 100, 350}, {1, 100, 20}};
    QTest::newRow("a tall line after others starts its own page")
        << QList<int>{100, 350, 100}
        << QList<PlacedLine>{{0, 100, 100}, {1, 100, 350}, {2, 100, 100}};
  }
  void placesLines() {
    QFETCH(QList<int>, heights);
    QFETCH(QList<PlacedLine>, expected);
    const QList<PlacedLine> placed = PlaceLines(heights, IntRect{50, 100, 500, 400});
    QCOMPARE(placed.size(), expected.size());
    for (qsizetype i = 0; i < placed.size(); ++i) {
      QVERIFY2(placed[i] == expected[i], qPrintable(QStringLiteral("line %1: page %2 top %3")
                                                        .arg(i)
                                                        .arg(placed[i].page)
                                                        .arg(placed[i].top)));
    }
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestPageGeometry)
#include "test_page_geometry.moc"
