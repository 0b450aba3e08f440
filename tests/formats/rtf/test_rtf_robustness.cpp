/*
 * Feeds malformed and oversized RTF to ReadRtf and checks that each read returns, still recognises
 * RTF and keeps the readable text, with pictures and tables bounded. hostileInput also reads many
 * prefixes of each row, pictureClaimingGigabytes sets RtfReadOptions::maxPictureBytes, and
 * tableGrowthCapped checks the column limit. RunRtfRobustnessTests runs the class for main.
 */
#include "formats/rtf/rtf_reader.h"
#include "rtf_test_support.h"

#include <QTextTable>
#include <QtTest>

// Documents arrive from outside: whatever the bytes, reading ends, shows
// what could be read, and allocates nothing out of proportion.
class RtfRobustnessTest : public QObject {
  Q_OBJECT

private slots:
  void hostileInput_data();
  void hostileInput();
  void pictureClaimingGigabytes();
  void tableGrowthCapped();
};

void RtfRobustnessTest::hostileInput_data() {
  // Each row pairs bytes with a prefix the read text must start with; with an empty prefix the
  // read only has to finish.
  QTest::addColumn<QByteArray>("rtf");
  QTest::addColumn<QString>("startsWith");

  QTest::newRow("unclosed groups") << QByteArray("{\\rtf1 debut{\\b gras{\\i") << "debutgras";
  QTest::newRow("extra closing braces") << QByteArray("{\\rtf1 a}}}}}b") << "a";
  QTest::newRow("closing before opening") << QByteArray("{\\rtf1 a{}}}{{b") << "a";
  // 100000 levels of nesting must not exhaust the stack or memory, and the text before the nest
  // survives.
  QTest::newRow("100000 nested groups")
      << "{\\rtf1 avant" + QByteArray(100000, '{') + "dedans" + QByteArray(100000, '}') + " apres}"
      << "avant";
  QTest::newRow("100000 unclosed groups") << "{\\rtf1 x" + QByteArray(100000, '{') + "y"
                                          << "x";
  // The \bin count far exceeds the input; reading must stop at the data's end and keep a.
  QTest::newRow("absurd bin") << QByteArray("{\\rtf1 a\\bin999999999999 xyz}") << "a";
  // A negative \bin count takes no data, so b is still read as text.
  QTest::newRow("negative bin") << QByteArray("{\\rtf1 a\\bin-5 b}") << "ab";
  QTest::newRow("truncated unicode") << QByteArray("{\\rtf1 a\\u") << "a";
  QTest::newRow("truncated unicode number") << QByteArray("{\\rtf1 a\\u-") << "a";
  QTest::newRow("truncated hex") << QByteArray("{\\rtf1 a\\'4") << "a";
  QTest::newRow("truncated hex quote") << QByteArray("{\\rtf1 a\\'") << "a";
  // \' followed by non-hex characters leaves them as text, giving azzb.
  QTest::newRow("bad hex") << QByteArray("{\\rtf1 a\\'zzb}") << "azzb";
  QTest::newRow("lone backslash") << QByteArray("{\\rtf1 a\\") << "a";
  // Every parameter here overflows 32 bits; the row only requires the read to finish.
  QTest::newRow("huge parameters")
      << QByteArray("{\\rtf1 \\fs99999999999999999999\\f-99999999999999\\cf4294967297\\uc999999 "
                    "\\li-99999999999 a}")
      << "";
  QTest::newRow("huge unicode") << QByteArray("{\\rtf1 \\u99999999 x}") << QString(QChar(0xFFFD));
  QTest::newRow("very long control word") << "{\\rtf1 \\" + QByteArray(100000, 'a') + " b}"
                                          << "b";
  // The length 11 keeps the NUL inside the array; the text before it must be read.
  QTest::newRow("nul bytes") << QByteArray("{\\rtf1 a\0b}", 11) << "a";
  QTest::newRow("cell without table") << QByteArray("{\\rtf1 \\cell\\row\\row x\\cell}") << "";
  QTest::newRow("row before any cell") << QByteArray("{\\rtf1 \\row a}") << "a";
  QTest::newRow("header inside header")
      << QByteArray("{\\rtf1{\\header a{\\header b}c}corps}") << "corps";
  QTest::newRow("header never closed") << QByteArray("{\\rtf1 corps{\\header a") << "corps";
  QTest::newRow("list override without table") << QByteArray("{\\rtf1\\ls99\\ilvl-4 a}") << "a";
  QTest::newRow("font table without entries") << QByteArray("{\\rtf1{\\fonttbl ;;;}\\f0 a}") << "a";
  QTest::newRow("pict never closed") << QByteArray("{\\rtf1 a{\\pict\\pngblip 89504e47") << "a";
}

void RtfRobustnessTest::hostileInput() {
  QFETCH(QByteArray, rtf);
  QFETCH(QString, startsWith);
  QTextDocument doc;
  const RtfReadResult result = ReadRtf(rtf, &doc);
  QVERIFY(result.isRtf);
  QVERIFY2(doc.toPlainText().startsWith(startsWith), qPrintable(doc.toPlainText().left(200)));
  // Every cut of the same bytes reads too: truncated files are common.
  for (qsizetype cut = 1; cut < qMin<qsizetype>(rtf.size(), 200); cut += 7) {
    // Prefixes of 1, 8, 15 and so on up to 197 bytes stop mid-token in many places; only that each
    // read finishes is checked.
    QTextDocument part;
    ReadRtf(rtf.left(cut), &part);
  }
}

// The data held is bounded by the bytes in the file and by the cap, never by
// what the picture's header claims.
void RtfRobustnessTest::pictureClaimingGigabytes() {
  // A valid PNG header announcing 60000 x 60000 pixels (about 14 GB).
  QByteArray png = TestPng(2, 2);
  // Bytes 16–19 and 20–23 are the PNG's IHDR width and height, big-endian: 0x0000EA60 is 60000.
  png[16] = 0;
  png[17] = 0;
  png[18] = char(0xEA);
  png[19] = 0x60;
  png[20] = 0;
  png[21] = 0;
  png[22] = char(0xEA);
  png[23] = 0x60;
  QTextDocument doc;
  // \picw, \pich and \picwgoal claim a huge size as well; no image may result, though the text
  // around it remains.
  ReadRtf("{\\rtf1 a{\\pict\\pngblip\\picw2000000000\\pich2000000000\\picwgoal2000000000 " +
              png.toHex() + "}b}",
          &doc);
  QCOMPARE(doc.toPlainText(), QStringLiteral("ab"));
  QVERIFY(ImagesOf(doc).isEmpty());

  // Data beyond the cap drops the picture, and reading goes on after it.
  RtfReadOptions options;
  // Pictures above 1000 bytes are refused, whether given as hex or after \bin.
  options.maxPictureBytes = 1000;
  const QByteArray big = TestPng(300, 300);
  QVERIFY(big.size() > 1000);
  // doc is reused; the expected abc shows that each ReadRtf replaces the earlier content.
  ReadRtf("{\\rtf1 a{\\pict\\pngblip " + big.toHex() + "}b{\\pict\\pngblip\\bin" +
              QByteArray::number(big.size()) + " " + big + "}c}",
          &doc, options);
  QCOMPARE(doc.toPlainText(), QStringLiteral("abc"));
  QVERIFY(ImagesOf(doc).isEmpty());

  // A huge goal size is kept within reason.
  ReadRtf("{\\rtf1 {\\pict\\pngblip\\picwgoal2000000000\\pichgoal15 " + TestPng(2, 2).toHex() +
              "}}",
          &doc);
  // \picwgoal2000000000 would be over 133 million px at 15 twips each; the shown width must stay
  // at most 4000.
  const QList<QTextImageFormat> images = ImagesOf(doc);
  QCOMPARE(images.size(), 1);
  QVERIFY(images[0].width() <= 4000);
}

void RtfRobustnessTest::tableGrowthCapped() {
  // 1000 \cellx boundaries and 5000 cells, all in a single row.
  QByteArray rtf = "{\\rtf1\\trowd";
  for (int i = 0; i < 1000; ++i)
    rtf += "\\cellx" + QByteArray::number(100 * (i + 1));
  rtf += "\\intbl ";
  for (int i = 0; i < 5000; ++i)
    rtf += "x\\cell";
  rtf += "\\row\\pard fin}";
  QTextDocument doc;
  ReadRtf(rtf, &doc);
  QTextTable* table = nullptr;
  for (QTextFrame* frame : doc.rootFrame()->childFrames())
    if ((table = qobject_cast<QTextTable*>(frame)))
      break;
  QVERIFY(table);
  // Columns stop at 64 whatever the \cellx and \cell counts; the extra cells stay in one row and
  // the text after \row still arrives.
  QVERIFY(table->columns() <= 64);
  QCOMPARE(table->rows(), 1);
  QVERIFY(doc.toPlainText().endsWith(QStringLiteral("fin")));
}

int RunRtfRobustnessTests(int argc, char** argv) {
  RtfRobustnessTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_rtf_robustness.moc"
