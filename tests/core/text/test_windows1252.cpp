/*
 * Checks the Windows-1252 byte mapping in both directions and the text-file codec built on it.
 * Decoding a file picks UTF-16 from a byte-order mark. Otherwise it picks UTF-8 with or without
 * its mark, and falls back to Windows-1252 whenever the bytes are not valid UTF-8. Encoding writes
 * plain Windows-1252 when every character has a byte, else UTF-8 behind a mark.
 */
#include "core/text/windows1252.h"

#include "test_main.h"

#include <QTest>

class TestWindows1252 : public QObject {
  Q_OBJECT
private slots:
  // Each of the 256 bytes decodes and re-encodes to itself; the set of 256 distinct characters
  // shows no two bytes share a character.
  void allBytesRoundTrip() {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
      all.append(char(b));
    const QString text = DecodeWindows1252(all);
    QCOMPARE(text.size(), 256);
    // Starts false so a pass proves the encoder set it to true.
    bool fits = false;
    QCOMPARE(EncodeWindows1252(text, &fits), all);
    QVERIFY(fits);
    // Every byte decodes to its own character.
    QCOMPARE(QSet<QChar>(text.cbegin(), text.cend()).size(), 256);
  }

  void codePoints_data() {
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("codePoint");
    QTest::newRow("euro") << 0x80 << 0x20AC;
    // The five unassigned bytes map to the code point of the same number, which keeps them
    // round-tripping.
    QTest::newRow("unassigned 81") << 0x81 << 0x0081;
    QTest::newRow("unassigned 8D") << 0x8D << 0x008D;
    QTest::newRow("unassigned 8F") << 0x8F << 0x008F;
    QTest::newRow("unassigned 90") << 0x90 << 0x0090;
    QTest::newRow("unassigned 9D") << 0x9D << 0x009D;
    QTest::newRow("OE ligature") << 0x8C << 0x0152;
    QTest::newRow("oe ligature") << 0x9C << 0x0153;
    QTest::newRow("right quote") << 0x92 << 0x2019;
    QTest::newRow("Y diaeresis") << 0x9F << 0x0178;
    QTest::newRow("nbsp") << 0xA0 << 0x00A0;
    QTest::newRow("e acute") << 0xE9 << 0x00E9;
    QTest::newRow("I diaeresis") << 0xCF << 0x00CF;
    QTest::newRow("y diaeresis") << 0xFF << 0x00FF;
    QTest::newRow("ascii") << 0x41 << 0x41;
  }
  void codePoints() {
    QFETCH(int, byte);
    QFETCH(int, codePoint);
    QCOMPARE(int(DecodeWindows1252(QByteArray(1, char(byte))).at(0).unicode()), codePoint);
    // The fits argument is left out here, so it is optional.
    QCOMPARE(EncodeWindows1252(QString(QChar(codePoint))), QByteArray(1, char(byte)));
  }

  void unencodableBecomesQuestionMark() {
    // Starts true so a pass proves the encoder cleared it.
    bool fits = true;
    // U+0080 has no byte because 0x80 decodes to the euro; each unencodable character becomes one
    // '?'.
    QCOMPARE(EncodeWindows1252(QString("a\u0080\u4E2Db"), &fits), QByteArray("a??b"));
    QVERIFY(!fits);
  }

  void decodeTextFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("[A]\r\nK=V\r\n") << "[A]\r\nK=V\r\n";
    QTest::newRow("utf-8 without BOM") << QByteArray("H\xC3\xA9l\xC3\xA8ne") << "H\u00E9l\u00E8ne";
    QTest::newRow("utf-8 with BOM") << QByteArray("\xEF\xBB\xBFNo\xC3\xABl") << "No\u00EBl";
    QTest::newRow("BOM alone") << QByteArray("\xEF\xBB\xBF") << "";
    QTest::newRow("windows-1252") << QByteArray("H\xE9l\xE8ne \x80") << "H\u00E9l\u00E8ne \u20AC";
    // One invalid sequence makes the whole file Windows-1252.
    QTest::newRow("truncated utf-8 sequence at the end") << QByteArray("abc\xC3") << "abc\u00C3";
    QTest::newRow("overlong utf-8 is not utf-8") << QByteArray("\xC0\xAF") << "\u00C0\u00AF";
    QTest::newRow("empty") << QByteArray() << "";
    // The explicit length keeps the embedded zero bytes, which would otherwise end the array.
    QTest::newRow("utf-16 little-endian with BOM")
        << QByteArray("\xFF\xFE[\0A\0]\0\r\0\n\0H\0\xE9\0\x52\x01", 18) << "[A]\r\nH\u00E9\u0152";
    QTest::newRow("utf-16 big-endian with BOM")
        << QByteArray("\xFE\xFF\0K\0=\0\xE8", 8) << "K=\u00E8";
  }
  void decodeTextFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(DecodeTextFile(bytes), text);
  }

  void encodeTextFile() {
    // Every character fits, so no mark is written.
    QCOMPARE(EncodeTextFile(QString("H\u00E9l\u00E8ne \u0152 \u20AC")),
             QByteArray("H\xE9l\xE8ne \x8C \x80"));
    // U+1EC5 has no Windows-1252 byte, which forces UTF-8 with a mark; decoding it gives the text
    // back.
    const QString wide = QString("Nguy\u1EC5n \u00E9");
    QCOMPARE(EncodeTextFile(wide), QByteArray("\xEF\xBB\xBF") + wide.toUtf8());
    QCOMPARE(DecodeTextFile(EncodeTextFile(wide)), wide);
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestWindows1252)
#include "test_windows1252.moc"
