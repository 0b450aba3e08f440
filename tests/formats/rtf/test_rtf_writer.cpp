/*
 * Checks the RTF writer by building Qt text documents, writing them to RTF, reading them back with
 * the RTF reader and comparing the two documents. Describe turns a document into one string per
 * paragraph, so QCOMPARE can show exactly which block or run differs. BuildLetter fills a document
 * with aligned and indented paragraphs, coloured and styled runs, two lists, a table and an image.
 * roundTrip compares the text, the description and the bytes of a second write. roundTripEdges
 * compares block counts, lists and tables for small HTML inputs. encoding checks the escape
 * written for single characters and that every byte is 7-bit. The last test opens the file with an
 * external converter when one is installed.
 */
#include "formats/rtf/rtf_reader.h"
#include "formats/rtf/rtf_writer.h"
#include "rtf_test_support.h"

#include <QTextCursor>
#include <QTextList>
#include <QTextTable>
#include <QtTest>

namespace {

// One line per paragraph: where it sits, its block format, and each run of
// text with the character formats that matter. Two documents with the same
// description look the same in the editor.
QStringList Describe(const QTextDocument& doc) {
  QStringList lines;
  // Runs that set no family are described with the document's default family, so an unset family
  // and an explicit default one compare equal.
  const QString defaultFamily = doc.defaultFont().family();
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    const QTextBlockFormat bf = b.blockFormat();
    // Only the horizontal bits are kept, and the AlignLeft bit is cleared, so a block with no
    // alignment and one set to left both print 0; AlignRight prints 2 and AlignHCenter prints 4.
    QString line = QStringLiteral("align=%1 left=%2 indent=%3 break=%4 line=%5/%6")
                       .arg(int(bf.alignment() & Qt::AlignHorizontal_Mask) & ~int(Qt::AlignLeft))
                       .arg(bf.leftMargin())
                       .arg(bf.textIndent())
                       .arg(int(bf.pageBreakPolicy()))
                       .arg(bf.lineHeightType())
                       .arg(bf.lineHeight());
    // The item text is QTextList's marker for this block, so a change in numbering or position
    // inside the list also shows.
    if (QTextList* list = b.textList())
      line += QStringLiteral(" list=%1/%2 item=%3")
                  .arg(int(list->format().style()))
                  .arg(list->format().indent())
                  .arg(list->itemText(b));
    // A block inside a table cell gets its row and column; blocks outside any table get no cell
    // field.
    if (QTextTable* table = QTextCursor(b).currentTable()) {
      const QTextTableCell cell = table->cellAt(b.position());
      line += QStringLiteral(" cell=%1,%2").arg(cell.row()).arg(cell.column());
    }
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      if (f.isImageFormat()) {
        const QTextImageFormat image = f.toImageFormat();
        // Both the display size from the format and the pixel size of the stored resource are
        // printed; a resource that was lost reads back as a null image and prints 0x0.
        const QImage data =
            doc.resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
        line += QStringLiteral(" |image %1x%2 %3x%4")
                    .arg(image.width())
                    .arg(image.height())
                    .arg(data.width())
                    .arg(data.height());
        // Image fragments carry no font or colour worth comparing.
        continue;
      }
      // value(0, defaultFamily) also covers a format whose family list is empty.
      const QString family = f.fontFamilies().toStringList().value(0, defaultFamily);
      // An unset point size reads as 0, so anything not above 0 falls back to the default font's
      // size.
      const double size =
          f.fontPointSize() > 0 ? f.fontPointSize() : doc.defaultFont().pointSizeF();
      // Bold is any weight from QFont::Bold up, and a brush with Qt::NoBrush prints an empty
      // colour, so an unset colour differs from an explicit black.
      line += QStringLiteral(" |%1 %2 b%3i%4u%5s%6 fg%7 bg%8 '%9'")
                  .arg(family)
                  .arg(size)
                  .arg(f.fontWeight() >= QFont::Bold)
                  .arg(f.fontItalic())
                  .arg(f.fontUnderline())
                  .arg(f.fontStrikeOut())
                  .arg(f.foreground().style() == Qt::NoBrush ? QString()
                                                             : f.foreground().color().name())
                  .arg(f.background().style() == Qt::NoBrush ? QString()
                                                             : f.background().color().name())
                  .arg(it.fragment().text());
    }
    lines.append(line);
  }
  return lines;
}

// Every text run in BuildLetter starts from this format, with a single family and a point size.
QTextCharFormat Chars(const QString& family, double size) {
  QTextCharFormat f;
  f.setFontFamilies(QStringList{family});
  f.setFontPointSize(size);
  return f;
}

// What the rich-text editor holds after a user has typed and formatted a
// letter: every format the toolbar offers.
void BuildLetter(QTextDocument& doc) {
  QTextCursor c(&doc);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  // The cursor sits in the document's existing first block, so this sets that block's format
  // instead of adding a block.
  c.setBlockFormat(centred);
  QTextCharFormat title = Chars("Times New Roman", 16);
  title.setFontWeight(QFont::Bold);
  c.insertText(QString::fromUtf8("Compte rendu — Gynécologie"), title);

  QTextBlockFormat left;
  left.setAlignment(Qt::AlignLeft);
  c.insertBlock(left);
  const QTextCharFormat normal = Chars("Arial", 10);
  c.insertText("Normal, ", normal);
  QTextCharFormat italic = normal;
  italic.setFontItalic(true);
  italic.setForeground(QColor("#c00000"));
  c.insertText("italique rouge, ", italic);
  QTextCharFormat under = normal;
  under.setFontUnderline(true);
  c.insertText(QString::fromUtf8("souligné, "), under);
  QTextCharFormat strike = normal;
  strike.setFontStrikeOut(true);
  strike.setBackground(QColor("#ffff00"));
  c.insertText(QString::fromUtf8("barré surligné"), strike);
  // This run holds the characters RTF must escape: braces, a backslash, a tab, and characters
  // outside ASCII.
  c.insertText(QString::fromUtf8(" 25 € Ω ‰ {accolades} \\ et\ttab"), normal);

  QTextBlockFormat right;
  right.setAlignment(Qt::AlignRight);
  right.setLeftMargin(48);
  right.setTextIndent(-24);
  // A left margin with a negative first-line indent and a 115% proportional line height exercise
  // the left, indent and line fields of Describe.
  right.setLineHeight(115, QTextBlockFormat::ProportionalHeight);
  c.insertBlock(right);
  c.insertText(QString::fromUtf8("À droite"), Chars("Courier New", 8));

  c.insertBlock(left);
  QTextListFormat bullets;
  bullets.setStyle(QTextListFormat::ListDisc);
  // createList turns the current block into the first item; the plain insertBlock() below keeps
  // the current block format, so the second item stays in the same list.
  c.createList(bullets);
  c.insertText("Premier point", normal);
  c.insertBlock();
  c.insertText("Second point", normal);
  // A fresh block format carries no list, so this block leaves the bullet list before the numbered
  // one is created.
  c.insertBlock(left);
  QTextListFormat numbers;
  numbers.setStyle(QTextListFormat::ListDecimal);
  c.createList(numbers);
  c.insertText(QString::fromUtf8("Première étape"), normal);
  c.insertBlock();
  c.insertText(QString::fromUtf8("Deuxième étape"), normal);

  c.insertBlock(left);
  c.insertText("Avant le tableau", normal);
  // After the table, the cursor is inside the first cell; the End move below brings it to the
  // block after the table, where the image line goes.
  QTextTable* table = c.insertTable(2, 2);
  table->cellAt(0, 0).firstCursorPosition().insertText("LCC", normal);
  table->cellAt(0, 1).firstCursorPosition().insertText("62 mm", normal);
  table->cellAt(1, 0).firstCursorPosition().insertText(QString::fromUtf8("Clarté nucale"), normal);
  QTextCursor cell = table->cellAt(1, 1).firstCursorPosition();
  cell.insertText("1,4 mm", normal);
  // A second paragraph in the same cell, so Describe shows two blocks with cell=1,1.
  cell.insertBlock();
  cell.insertText("normal", italic);

  c.movePosition(QTextCursor::End);
  c.insertText("Image : ", normal);
  QImage image(5, 4, QImage::Format_RGB32);
  image.fill(Qt::blue);
  // The image is stored under the name the format refers to; its display size of 50x40 differs
  // from its 5x4 pixels, so a writer that confuses the two is caught.
  doc.addResource(QTextDocument::ImageResource, QUrl("paste:1"), image);
  QTextImageFormat picture;
  picture.setName("paste:1");
  picture.setWidth(50);
  picture.setHeight(40);
  c.insertImage(picture);
  c.insertBlock(left);
  c.insertText("Fin", normal);
}

} // namespace

class RtfWriterTest : public QObject {
  Q_OBJECT

private slots:
  void roundTrip();
  void roundTripEdges_data();
  void roundTripEdges();
  void encoding_data();
  void encoding();
  void libreOfficeOpensIt();
};

void RtfWriterTest::roundTrip() {
  QTextDocument doc;
  BuildLetter(doc);
  const QByteArray rtf = WriteRtf(doc);
  QTextDocument back;
  // isRtf must be set in the reader's result, or the other comparisons would be made against a
  // document the reader did not parse as RTF.
  QVERIFY(ReadRtf(rtf, &back).isRtf);
  QCOMPARE(back.toPlainText(), doc.toPlainText());
  QCOMPARE(Describe(back), Describe(doc));
  // Written again, the document gives the same bytes: nothing drifts.
  QCOMPARE(WriteRtf(back), rtf);
}

void RtfWriterTest::roundTripEdges_data() {
  QTest::addColumn<QString>("html");
  // An empty string still gives a document with one empty block.
  QTest::newRow("empty") << QString();
  QTest::newRow("one empty paragraph after text") << QStringLiteral("<p>a</p><p></p>");
  QTest::newRow("empty paragraphs between") << QStringLiteral("<p>a</p><p></p><p></p><p>b</p>");
  QTest::newRow("table first") << QStringLiteral("<table><tr><td>x</td></tr></table><p>b</p>");
  QTest::newRow("table last") << QStringLiteral(
      "<p>a</p><table><tr><td>x</td><td>y</td></tr></table>");
  // The inner list has a larger indent, which the loop below compares.
  QTest::newRow("nested list") << QStringLiteral("<ul><li>a<ul><li>b</li></ul></li></ul>");
  // Upper-case roman and lower-case letter numbering are separate list styles, separated by a
  // plain paragraph.
  QTest::newRow("roman and letters")
      << QStringLiteral("<ol type=\"I\"><li>a</li></ol><p>x</p><ol type=\"a\"><li>b</li></ol>");
}

void RtfWriterTest::roundTripEdges() {
  QFETCH(QString, html);
  QTextDocument doc;
  doc.setHtml(html);
  QTextDocument back;
  // The reader's result is not checked here; a failed read shows up in the text and block count
  // comparisons.
  ReadRtf(WriteRtf(doc), &back);
  QCOMPARE(back.toPlainText(), doc.toPlainText());
  QCOMPARE(back.blockCount(), doc.blockCount());
  QStringList lists, listsBack;
  // The loop walks both documents block by block and stops at the shorter one, which is why the
  // block counts are compared first.
  for (QTextBlock b = doc.begin(), c = back.begin(); b.isValid() && c.isValid();
       b = b.next(), c = c.next()) {
    QCOMPARE(bool(c.textList()), bool(b.textList()));
    if (b.textList()) {
      QCOMPARE(c.textList()->format().style(), b.textList()->format().style());
      QCOMPARE(c.textList()->format().indent(), b.textList()->format().indent());
    }
    QCOMPARE(bool(QTextCursor(c).currentTable()), bool(QTextCursor(b).currentTable()));
  }
}

void RtfWriterTest::encoding_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QByteArray>("written");
  // The expected bytes include the space that ends the control word before the text and the brace
  // that closes its group, so ASCII is written as is.
  QTest::newRow("ascii") << "Madame" << QByteArray(" Madame}");
  // Characters in Windows-1252 are written as \' followed by the two hex digits of their byte in
  // that code page.
  QTest::newRow("1252 accents") << QString::fromUtf8("né") << QByteArray("n\\'e9");
  QTest::newRow("1252 euro and oe") << QString::fromUtf8("€œ") << QByteArray("\\'80\\'9c");
  QTest::newRow("outside 1252") << QString::fromUtf8("Ω") << QByteArray("\\u937?");
  QTest::newRow("high unicode is negative")
      << QString::fromUtf8("\uF0B7") << QByteArray("\\u-3913?");
  QTest::newRow("braces and backslash") << "{a}\\" << QByteArray("\\{a\\}\\\\");
  // A line separator becomes \line, with a space ending the control word before the next letter.
  QTest::newRow("line break") << QString("a") + QChar(QChar::LineSeparator) + "b"
                              << QByteArray("a\\line b");
}

void RtfWriterTest::encoding() {
  QFETCH(QString, text);
  QFETCH(QByteArray, written);
  QTextDocument doc;
  QTextCursor(&doc).insertText(text);
  const QByteArray rtf = WriteRtf(doc);
  QVERIFY2(rtf.contains(written), rtf.constData());
  // Every character above ASCII must have been escaped, so every byte written is below 0x80.
  for (char byte : rtf)
    QVERIFY(static_cast<unsigned char>(byte) < 0x80);
  QTextDocument back;
  ReadRtf(rtf, &back);
  QCOMPARE(back.toPlainText(), doc.toPlainText());
}

// LibreOffice must open what we write. One conversion (about three seconds).
void RtfWriterTest::libreOfficeOpensIt() {
  // soffice is looked up on the PATH; without it the test is skipped instead of failing.
  if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
    QSKIP("LibreOffice (soffice) is not installed: the check that it opens our RTF is skipped");
  QTextDocument doc;
  BuildLetter(doc);
  QTemporaryDir dir;
  const QString path = dir.path() + "/lettre.rtf";
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(WriteRtf(doc));
  file.close();
  // The helper converts the file to UTF-8 plain text, and the text is searched for strings written
  // by BuildLetter.
  const QString text = QString::fromUtf8(ConvertWithLibreOffice(path, "txt:Text (encoded):UTF8"));
  QVERIFY2(text.contains(QString::fromUtf8("Compte rendu — Gynécologie")), qPrintable(text));
  // Four differently formatted runs must come out as one unbroken line, with the tab and the
  // escaped characters kept.
  QVERIFY(text.contains(QString::fromUtf8("barré surligné 25 € Ω ‰ {accolades} \\ et\ttab")));
  QVERIFY(text.contains(QString::fromUtf8("Première étape")));
  QVERIFY(text.contains(QStringLiteral("LCC")));
  QVERIFY(text.contains(QString::fromUtf8("Clarté nucale")));
  QVERIFY(text.contains(QStringLiteral("Fin")));
  // No \f0 in the text means the converter did not show font control words as text.
  QVERIFY(!text.contains(QStringLiteral("\\f0")));
}

// Runs every test slot of RtfWriterTest with the given command line and returns QTest's exit code.
int RunRtfWriterTests(int argc, char** argv) {
  RtfWriterTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_rtf_writer.moc"
