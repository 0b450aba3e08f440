/*
 * Drives ReadRtf and its companions (ShowHeadersAndFooters, ReplacePicture,
 * RtfReadResult::firstPageHeader) through QtTest data-driven slots. Each _data slot builds rows of
 * small RTF byte strings with their expected outcome, and its paired slot reads each row into a
 * fresh QTextDocument and checks text, formats, lists, tables or images. FormatAt and BlockWith
 * locate a probe string in the read document, while CheckCharFormat, CharExpect, ImagesOf and the
 * Test* image builders come from rtf_test_support.h. Expected lengths are pixels at 96 per inch,
 * so 15 twips make one pixel.
 */
#include "formats/rtf/rtf_reader.h"
#include "rtf_test_support.h"

#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QTextTable>
#include <QtTest>

namespace {

// The character format at the first character of the given text.
QTextCharFormat FormatAt(QTextDocument& doc, const QString& text) {
  // Searches the plain text, where each block break counts as one character as it does for cursor
  // positions; an absent probe yields a default-constructed format rather than failing here.
  const int at = doc.toPlainText().indexOf(text);
  if (at < 0)
    return QTextCharFormat();
  QTextCursor cursor(&doc);
  // A cursor's charFormat is that of the character before its position, so at + 1 reads the
  // probe's first character; at itself would read the character before the probe.
  cursor.setPosition(at + 1);
  return cursor.charFormat();
}

// Returns the first block in document order whose text contains the given text, or an invalid
// block when none does.
QTextBlock BlockWith(QTextDocument& doc, const QString& text) {
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    if (b.text().contains(text))
      return b;
  return QTextBlock();
}

} // namespace

// Every slot reads into its own local QTextDocument, so rows share no state; only headersKeptApart
// reads twice into one document.
class RtfReaderTest : public QObject {
  Q_OBJECT

private slots:
  void text_data();
  void text();
  void characterFormats_data();
  void characterFormats();
  void paragraphFormats_data();
  void paragraphFormats();
  void lineSpacing_data();
  void lineSpacing();
  void lists_data();
  void lists();
  void tables();
  void pictures_data();
  void pictures();
  void headersKeptApart();
  void headersAndFootersShownAroundTheBody();
  void metafilesWaitForARenderer();
  void notesSayWhatWasLeftOut();
  void libreOfficeFixture();
};

// Each row gives RTF bytes, the text expected from the body and whether the input should be
// recognised as RTF; input not starting with {\rtf after blanks is expected back as plain text.
void RtfReaderTest::text_data() {
  QTest::addColumn<QByteArray>("rtf");
  QTest::addColumn<QString>("expected");
  QTest::addColumn<bool>("isRtf");

  QTest::newRow("plain") << QByteArray("{\\rtf1\\ansi Bonjour madame}") << "Bonjour madame" << true;
  // The expected string shows \'80 and \'9c as the 1252 positions of € and œ, so the code page
  // must be applied rather than Latin-1.
  QTest::newRow("1252 escapes") << QByteArray("{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'80 \\'9c}")
                                << QString::fromUtf8("café € œ") << true;
  QTest::newRow("raw 1252 bytes") << QByteArray("{\\rtf1\\ansi na\xefve}")
                                  << QString::fromUtf8("naïve") << true;
  QTest::newRow("cp1251") << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}")
                          << QString::fromUtf8("При") << true;
  QTest::newRow("cp1250") << QByteArray("{\\rtf1\\ansi\\ansicpg1250 \\'8a\\'9e\\'b9}")
                          << QString::fromUtf8("Šžą") << true;
  // The same byte \'e1 reads as á under the 1252 code page but as α inside the \f1 group whose
  // font declares charset 161, so a font's charset must override \ansicpg.
  QTest::newRow("font charset wins over ansicpg")
      << QByteArray("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset161 Greek;}}"
                    "\\f0 \\'e1{\\f1 \\'e1}}")
      << QString::fromUtf8("áα") << true;
  QTest::newRow("default font's charset")
      << QByteArray(
             "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fcharset204 Arial Cyr;}}\\'cf}")
      << QString::fromUtf8("П") << true;
  // Bytes in a font with charset 2 are mapped through the Symbol font's layout to real characters,
  // here ≥, μ and ±, rather than decoded as 1252.
  QTest::newRow("symbol font bytes")
      << QByteArray(
             "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}\\f0 x {\\f1 \\'b3 m\\'b1}}")
      << QString::fromUtf8("x ≥ μ±") << true;
  QTest::newRow("symbol font private-use unicode")
      << QByteArray("{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}{\\f1 \\u-3917\\'b3}}")
      << QString::fromUtf8("≥") << true;
  QTest::newRow("unicode with fallback")
      << QByteArray("{\\rtf1 \\u8364?\\u-3913?x}") << QString::fromUtf8("€\uF0B7x") << true;
  QTest::newRow("uc2 skips two") << QByteArray("{\\rtf1\\uc2 \\u937\\'4f\\'4fm}")
                                 << QString::fromUtf8("Ωm") << true;
  QTest::newRow("uc0 skips none") << QByteArray("{\\rtf1\\uc0 \\u937 m}") << QString::fromUtf8("Ωm")
                                  << true;
  QTest::newRow("uc restored at group end")
      << QByteArray("{\\rtf1{\\uc0 \\u937 }\\u937?}") << QString::fromUtf8("ΩΩ") << true;
  // −10179 and −8704 give 0xD83D and 0xDE00, a high and a low surrogate that must be joined into
  // the one character U+1F600.
  QTest::newRow("surrogate pair") << QByteArray("{\\rtf1 \\u-10179?\\u-8704?}")
                                  << QString::fromUtf8("😀") << true;
  // \line becomes U+2028 inside the paragraph rather than a new block, which text() keeps apart
  // from \n by using raw text.
  QTest::newRow("breaks") << QByteArray("{\\rtf1 a\\par b\\line c\\tab d}")
                          << QString::fromUtf8("a\nb\u2028c\td") << true;
  QTest::newRow("escaped symbols") << QByteArray("{\\rtf1 \\{x\\}\\\\ a\\~b\\emdash}")
                                   << QString::fromUtf8("{x}\\ a\u00A0b—") << true;
  // Raw CR and LF in the source are not text; only control words such as \par and \line break
  // lines.
  QTest::newRow("line ends in source ignored") << QByteArray("{\\rtf1 ab\r\ncd}") << "abcd" << true;
  // Only the \fldrslt part is shown; the \fldinst destination holds the field code.
  QTest::newRow("field result shown, instruction not")
      << QByteArray(
             "{\\rtf1 Voir {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt le site}}.}")
      << "Voir le site." << true;
  QTest::newRow("unknown optional destination skipped")
      << QByteArray("{\\rtf1 a{\\*\\foo secret {nested}}b}") << "ab" << true;
  QTest::newRow("unknown control word ignored")
      << QByteArray("{\\rtf1 a\\foo123 b}") << "ab" << true;
  QTest::newRow("tables of the header skipped")
      << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}"
                    "{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author A}}corps}")
      << "corps" << true;
  QTest::newRow("header and footer out of the body")
      << QByteArray("{\\rtf1{\\header En-tete\\par}{\\footerf Pied}Texte}") << "Texte" << true;
  // The \pntext and \listtext groups hold a number or bullet already drawn, so the reader drops
  // them and the list format shows its own marker.
  QTest::newRow("list numbers not doubled")
      << QByteArray("{\\rtf1{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec}un\\par"
                    "{\\listtext \\'95\\tab}\\ls1 deux}")
      << "un\ndeux" << true;
  QTest::newRow("hidden text") << QByteArray("{\\rtf1 a{\\v cache}b}") << "ab" << true;
  // The space after \bin3 ends the control word; the three bytes {, } and backslash after it are
  // data, so the final } closes the document group and only a remains.
  QTest::newRow("binary data outside a picture skipped")
      << QByteArray("{\\rtf1 a\\bin3 {}\\}") << "a" << true;
  // The explicit length 21 keeps the NUL and what follows in the array; reading stops at the brace
  // that closes the outer group.
  QTest::newRow("text after the closing brace ignored")
      << QByteArray("{\\rtf1 fin}\r\n\0garbage", 21) << "fin" << true;
  // A trailing \par leaves an empty last paragraph, which the reader removes instead of ending
  // with an empty line.
  QTest::newRow("last empty paragraph dropped")
      << QByteArray("{\\rtf1 a\\par b\\par }") << "a\nb" << true;
  // The RTF signature only counts at the start, after blanks; in plain text the CRLF becomes a
  // single newline.
  QTest::newRow("not rtf: text") << QByteArray("Compte rendu\r\n{\\rtf1 pas au debut}")
                                 << "Compte rendu\n{\\rtf1 pas au debut}" << false;
  QTest::newRow("not rtf: utf-8") << QByteArray("Résultat") << QString::fromUtf8("Résultat")
                                  << false;
  // 0xE9 alone is not valid UTF-8, so this text is expected decoded as Windows-1252.
  QTest::newRow("not rtf: windows-1252")
      << QByteArray("R\xe9sultat") << QString::fromUtf8("Résultat") << false;
  QTest::newRow("leading blanks before rtf") << QByteArray("\r\n {\\rtf1 ok}") << "ok" << true;
  // \* only marks a destination when it opens a group; here it follows \i0 and must not hide the
  // rest of the group.
  QTest::newRow("star inside a group marks nothing")
      << QByteArray("{\\rtf1 Madame {\\i0\\*\\cs7 DUPONT Marie} n\\'e9e}")
      << QString::fromUtf8("Madame DUPONT Marie née") << true;
  // The \shptxt text is read at the shape's place as its own paragraphs, while the \shprslt result
  // repeating it is skipped, so the text appears once.
  QTest::newRow("shape text in reading order, its stand-in not doubled")
      << QByteArray("{\\rtf1 Avant{\\shp{\\*\\shpinst\\shpleft0{\\sp{\\sn shapeType}{\\sv 202}}"
                    "{\\shptxt \\pard Dr MARTIN\\par 12 rue des Lilas\\par}}"
                    "{\\shprslt{\\*\\do\\dobxcolumn{\\dptxbxtext Dr MARTIN}}}}apres}")
      << "Avant\nDr MARTIN\n12 rue des Lilas\napres" << true;
  QTest::newRow("shape text without a closing paragraph")
      << QByteArray("{\\rtf1 {\\shp{\\*\\shpinst{\\shptxt Cachet}}}Texte}") << "Cachet\nTexte"
      << true;
  // Old drawing objects keep their text box text in \dptxbxtext, which is read as paragraphs
  // between its neighbours.
  QTest::newRow("old drawing object text box")
      << QByteArray("{\\rtf1 A{\\*\\do\\dobxcolumn\\dptxbx{\\dptxbxtext\\pard Adresse\\par}"
                    "\\dpx0\\dpy0}B}")
      << "A\nAdresse\nB" << true;
  QTest::newRow("shape properties other than the picture hidden")
      << QByteArray("{\\rtf1 a{\\shp{\\*\\shpinst{\\sp{\\sn wzName}{\\sv Zone 1}}}}b}") << "ab"
      << true;
  // With an empty result the character comes from the SYMBOL instruction: code 179 in the Symbol
  // font gives ≥.
  QTest::newRow("symbol field, empty result")
      << QByteArray("{\\rtf1 x {\\field{\\*\\fldinst SYMBOL 179 \\\\f \"Symbol\" \\\\s 12}"
                    "{\\fldrslt }} 5}")
      << QString::fromUtf8("x ≥ 5") << true;
  // 61617 is 0xF0B1, the private-use form of Symbol byte 0xB1, giving ±; the instruction sits in a
  // nested group and there is no result group at all.
  QTest::newRow("symbol field, Word's private-use code")
      << QByteArray("{\\rtf1 {\\field{\\*\\fldinst {SYMBOL 61617 \\\\f \"Symbol\"}}}}")
      << QString::fromUtf8("±") << true;
  // In a text font the code is taken as it stands: 181 is µ.
  QTest::newRow("symbol field, text font")
      << QByteArray("{\\rtf1 {\\field{\\*\\fldinst SYMBOL 181 \\\\f \"Arial\"}{\\fldrslt}}g}")
      << QString::fromUtf8("µg") << true;
  // When the result already shows the character, it is kept once rather than added again from the
  // instruction.
  QTest::newRow("symbol field whose result shows it once")
      << QByteArray("{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}{\\field{\\*\\fldinst SYMBOL 177 "
                    "\\\\f \"Symbol\"}{\\fldrslt {\\f1 \\'b1}}}}")
      << QString::fromUtf8("±") << true;
  // A SYMBOL field naming Wingdings adds no character between a and b.
  QTest::newRow("symbol field in a dingbat font left out")
      << QByteArray("{\\rtf1 a{\\field{\\*\\fldinst SYMBOL 252 \\\\f \"Wingdings\"}{\\fldrslt }}b}")
      << "ab" << true;
}

void RtfReaderTest::text() {
  QFETCH(QByteArray, rtf);
  QFETCH(QString, expected);
  QFETCH(bool, isRtf);
  QTextDocument doc;
  // ReadRtf fills doc and returns what it learned about the input; this slot checks only isRtf
  // from it.
  const RtfReadResult result = ReadRtf(rtf, &doc);
  // Raw text keeps line breaks and no-break spaces apart from their look-alikes.
  QCOMPARE(doc.toRawText().replace(QChar::ParagraphSeparator, '\n'), expected);
  QCOMPARE(result.isRtf, isRtf);
}

void RtfReaderTest::characterFormats_data() {
  QTest::addColumn<QByteArray>("rtf");
  QTest::addColumn<QString>("probe");
  QTest::addColumn<CharExpect>("expected");

  // Colour table entry 0 is empty, the automatic colour, so \cf1 is red, \cf2 blue and \cf3
  // yellow; \deff0 makes Arial the default font.
  const QByteArray head =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
      "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;\\red255\\green255\\blue0;}";
  // Each row closes the document group that head opened, so a body holds only text and its control
  // words.
  auto row = [&](const char* name, const char* body, const char* probe, CharExpect e) {
    QTest::newRow(name) << head + body + "}" << QString::fromUtf8(probe) << e;
  };
  row("default", "texte", "texte", CharExpect());
  row("bold", "a {\\b gras} b", "gras", CharExpect().Bold());
  row("bold off by b0", "\\b a \\b0 maigre", "maigre", CharExpect());
  row("italic", "{\\i pench\\'e9}", "pench", CharExpect().Italic());
  row("underline", "{\\ul soul}", "soul", CharExpect().Underline());
  row("double underline is underline", "{\\uldb soul}", "soul", CharExpect().Underline());
  row("ulnone ends underline", "{\\ul a\\ulnone b}", "b", CharExpect());
  row("strike", "{\\strike barre}", "barre", CharExpect().Strike());
  // \fs counts half-points: 36 gives 18 pt.
  row("size", "{\\fs36 grand}", "grand", CharExpect().Points(18));
  row("font", "{\\f1 serif}", "serif", CharExpect().Family("Times New Roman"));
  row("colour", "{\\cf1 rouge}", "rouge", CharExpect().Fg("#ff0000"));
  // \highlight3 and \cb2 index the same colour table as \cf, but set the background instead.
  row("highlight", "{\\highlight3 surligne}", "surligne", CharExpect().Bg("#ffff00"));
  row("cb background", "{\\cb2 fond}", "fond", CharExpect().Bg("#0000ff"));
  // \cf0 selects the automatic colour, so it clears the earlier red rather than picking the empty
  // entry 0.
  row("cf0 is automatic", "{\\cf1\\cf0 auto}", "auto", CharExpect());
  // An index past the table's three colours is ignored, leaving the default foreground.
  row("colour index outside the table", "{\\cf99 hors}", "hors", CharExpect());
  row("group restores", "{\\b\\i\\fs40 x}apres", "apres", CharExpect());
  // \plain clears the bold, italic, underline, size, font and colour set before it.
  row("plain resets", "\\b\\i\\ul\\fs40\\f1\\cf1 a\\plain reset", "reset", CharExpect());
  row("superscript", "m{\\super 2}", "2", CharExpect().Super());
}

void RtfReaderTest::characterFormats() {
  QFETCH(QByteArray, rtf);
  QFETCH(QString, probe);
  QFETCH(CharExpect, expected);
  QTextDocument doc;
  ReadRtf(rtf, &doc);
  // QVERIFY2 prints the read text on failure, so a missing probe shows what was read instead.
  QVERIFY2(doc.toPlainText().contains(probe), qPrintable(doc.toPlainText()));
  CheckCharFormat(FormatAt(doc, probe), expected);
}

void RtfReaderTest::paragraphFormats_data() {
  QTest::addColumn<QByteArray>("rtf");
  QTest::addColumn<int>("alignment");
  QTest::addColumn<double>("left");
  QTest::addColumn<double>("indent");
  QTest::addColumn<double>("top");
  QTest::addColumn<double>("bottom");

  // A document without \par still yields one paragraph; left, indent, top and bottom are the
  // block's margins in pixels.
  QTest::newRow("left") << QByteArray("{\\rtf1\\ql p}") << int(Qt::AlignLeft) << 0.0 << 0.0 << 0.0
                        << 0.0;
  QTest::newRow("centre") << QByteArray("{\\rtf1\\qc p\\par}") << int(Qt::AlignHCenter) << 0.0
                          << 0.0 << 0.0 << 0.0;
  QTest::newRow("right") << QByteArray("{\\rtf1\\qr p}") << int(Qt::AlignRight) << 0.0 << 0.0 << 0.0
                         << 0.0;
  QTest::newRow("justified") << QByteArray("{\\rtf1\\qj p}") << int(Qt::AlignJustify) << 0.0 << 0.0
                             << 0.0 << 0.0;
  // \pard returns the p paragraph to default alignment and indent, which the x paragraph's \qc and
  // \li720 would otherwise carry over.
  QTest::newRow("pard resets") << QByteArray("{\\rtf1\\qc\\li720 x\\par\\pard p}")
                               << int(Qt::AlignLeft) << 0.0 << 0.0 << 0.0 << 0.0;
  // Paragraph properties stay in force after \par until \pard, so the second paragraph is still
  // right-aligned.
  QTest::newRow("properties carry to the next paragraph")
      << QByteArray("{\\rtf1\\qr x\\par p}") << int(Qt::AlignRight) << 0.0 << 0.0 << 0.0 << 0.0;
  // 15 twips to the pixel at 96 per inch.
  QTest::newRow("indents and spacing") << QByteArray("{\\rtf1\\li1440\\fi-360\\sb240\\sa120 p}")
                                       << int(Qt::AlignLeft) << 96.0 << -24.0 << 16.0 << 8.0;
}

void RtfReaderTest::paragraphFormats() {
  QFETCH(QByteArray, rtf);
  QFETCH(int, alignment);
  QFETCH(double, left);
  QFETCH(double, indent);
  QFETCH(double, top);
  QFETCH(double, bottom);
  QTextDocument doc;
  ReadRtf(rtf, &doc);
  // The block holding p is checked, which in two rows skips the x paragraph before it.
  const QTextBlockFormat f = BlockWith(doc, "p").blockFormat();
  // Only the horizontal bits are compared, since the alignment may also carry vertical flags.
  QCOMPARE(int(f.alignment() & Qt::AlignHorizontal_Mask), alignment);
  // For the indents row, \li1440 gives 96 px, \fi-360 a first-line indent of −24 px, \sb240 16 px
  // above and \sa120 8 px below.
  QCOMPARE(f.leftMargin(), left);
  QCOMPARE(f.textIndent(), indent);
  QCOMPARE(f.topMargin(), top);
  QCOMPARE(f.bottomMargin(), bottom);
}

void RtfReaderTest::lineSpacing_data() {
  QTest::addColumn<QByteArray>("rtf");
  QTest::addColumn<int>("type");
  QTest::addColumn<double>("height");
  QTest::newRow("single") << QByteArray("{\\rtf1 p}") << int(QTextBlockFormat::SingleHeight) << 0.0;
  // \sl276 with \slmult1 is a multiple of single spacing in 240ths: 276 / 240 = 1.15, stored as
  // 115 percent.
  QTest::newRow("1.15 lines, as Word sets") << QByteArray("{\\rtf1\\sl276\\slmult1 p}")
                                            << int(QTextBlockFormat::ProportionalHeight) << 115.0;
  // A positive \sl with \slmult0 is a minimum height: 360 twips is 18 pt, 24 px.
  QTest::newRow("at least 18 pt") << QByteArray("{\\rtf1\\sl360\\slmult0 p}")
                                  << int(QTextBlockFormat::MinimumHeight) << 24.0;
  // A negative \sl means exactly that height: 240 twips is 12 pt, 16 px.
  QTest::newRow("exactly 12 pt") << QByteArray("{\\rtf1\\sl-240 p}")
                                 << int(QTextBlockFormat::FixedHeight) << 16.0;
}

void RtfReaderTest::lineSpacing() {
  QFETCH(QByteArray, rtf);
  QFETCH(int, type);
  QFETCH(double, height);
  QTextDocument doc;
  ReadRtf(rtf, &doc);
  QCOMPARE(doc.begin().blockFormat().lineHeightType(), type);
  QCOMPARE(doc.begin().blockFormat().lineHeight(), height);
}

void RtfReaderTest::lists_data() {
  QTest::addColumn<QByteArray>("rtf");
  QTest::addColumn<int>("style");
  QTest::addColumn<int>("items");

  // List 7 has a bullet level and a second level lettered in lower case, list 8 one decimal level;
  // the override table maps \ls1 to list 7 and \ls2 to list 8, which is how paragraphs reach a
  // definition.
  const QByteArray table =
      "{\\*\\listtable{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}}"
      "{\\listlevel\\levelnfc4{\\leveltext\\'02\\'01);}}\\listid7}"
      "{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}\\listid8}}"
      "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}{\\listoverride\\listid8\\ls2}}";
  // The \listtext groups carry the bullet already drawn and must not become text; the \pard before
  // fin leaves the list.
  QTest::newRow("list table bullets")
      << "{\\rtf1" + table +
             "\\pard\\ls1{\\listtext \\'95\\tab}un\\par{\\listtext \\'95\\tab}deux\\par\\pard fin}"
      << int(QTextListFormat::ListDisc) << 2;
  QTest::newRow("list table numbers")
      << "{\\rtf1" + table +
             "\\pard\\ls2{\\listtext 1.\\tab}un\\par\\ls2{\\listtext 2.\\tab}deux\\par"
             "\\ls2{\\listtext 3.\\tab}trois}"
      << int(QTextListFormat::ListDecimal) << 3;
  // \ilvl1 selects list 7's second level, whose format is lower-case letters.
  QTest::newRow("second level letters")
      << "{\\rtf1" + table + "\\pard\\ls1\\ilvl1{\\listtext a)\\tab}un}"
      << int(QTextListFormat::ListLowerAlpha) << 1;
  // WordPad writes \pn paragraphs: \pnlvlblt marks a bullet level, given by the Symbol byte in
  // \pntxtb.
  QTest::newRow("wordpad bullets")
      << QByteArray(
             "{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}"
             "{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}un\\par"
             "{\\pntext\\f1\\'B7\\tab}deux\\par\\pard fin}")
      << int(QTextListFormat::ListDisc) << 2;
  // \pnlvlbody with \pndec is a numbered level; the second paragraph has only \pntext and still
  // continues the same list.
  QTest::newRow("old-style numbers")
      << QByteArray(
             "{\\rtf1{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxta .}}un\\par"
             "{\\pntext 2.\\tab}deux}")
      << int(QTextListFormat::ListDecimal) << 2;
  // With no \pntext at all, the \pn description alone makes the paragraph a list item.
  QTest::newRow("old-style upper roman") << QByteArray("{\\rtf1{\\*\\pn\\pnlvlbody\\pnucrm}un}")
                                         << int(QTextListFormat::ListUpperRoman) << 1;
}

void RtfReaderTest::lists() {
  QFETCH(QByteArray, rtf);
  QFETCH(int, style);
  QFETCH(int, items);
  QTextDocument doc;
  ReadRtf(rtf, &doc);
  const QTextBlock first = BlockWith(doc, "un");
  QVERIFY(first.isValid());
  QTextList* list = first.textList();
  QVERIFY(list);
  QCOMPARE(int(list->format().style()), style);
  QCOMPARE(list->count(), items);
  // The first item must read exactly un, which shows the marker from \listtext or \pntext was not
  // copied into it.
  QCOMPARE(first.text(), QStringLiteral("un"));
  // Where a row has a paragraph after \pard, that paragraph must sit outside the list.
  const QTextBlock end = BlockWith(doc, "fin");
  if (end.isValid())
    QVERIFY(!end.textList());
}

void RtfReaderTest::tables() {
  // The first row's second cell holds two paragraphs, the second row has an empty cell, and the
  // third row a third \cellx, so the table needs three columns.
  const QByteArray rtf =
      "{\\rtf1 Avant\\par"
      "\\trowd\\cellx2000\\cellx5000\\pard\\intbl A1\\cell\\pard\\intbl B1\\par suite\\cell\\row"
      "\\trowd\\cellx2000\\cellx5000\\pard\\intbl A2\\cell\\cell\\row"
      "\\trowd\\cellx2000\\cellx5000\\cellx6000\\pard\\intbl A3\\cell B3\\cell C3\\cell\\row"
      "\\pard Apres\\par}";
  QTextDocument doc;
  ReadRtf(rtf, &doc);
  // The table is found among the root frame's child frames rather than at a fixed position.
  QTextTable* table = nullptr;
  for (QTextFrame* frame : doc.rootFrame()->childFrames())
    if ((table = qobject_cast<QTextTable*>(frame)))
      break;
  QVERIFY(table);
  QCOMPARE(table->rows(), 3);
  QCOMPARE(table->columns(), 3);
  // Selects from a cell's first to last cursor position; selectedText joins paragraphs with
  // U+2029, hence the separator expected inside B1's cell.
  auto cellText = [&](int r, int c) {
    QTextCursor cursor = table->cellAt(r, c).firstCursorPosition();
    cursor.setPosition(table->cellAt(r, c).lastCursorPosition().position(),
                       QTextCursor::KeepAnchor);
    return cursor.selectedText();
  };
  QCOMPARE(cellText(0, 0), QStringLiteral("A1"));
  QCOMPARE(cellText(0, 1), QString("B1") + QChar(QChar::ParagraphSeparator) + "suite");
  QCOMPARE(cellText(1, 0), QStringLiteral("A2"));
  QCOMPARE(cellText(1, 1), QString());
  QCOMPARE(cellText(2, 2), QStringLiteral("C3"));
  // The table sits between the two paragraphs, with no empty line before it.
  QCOMPARE(doc.begin().text(), QStringLiteral("Avant"));
  QVERIFY(QTextCursor(doc.begin().next()).currentTable() == table);
  const QTextBlock after = BlockWith(doc, "Apres");
  QVERIFY(after.isValid());
  QVERIFY(!QTextCursor(after).currentTable());
  // Column widths follow \cellx, in pixels at 96 per inch.
  const QList<QTextLength> widths = table->format().columnWidthConstraints();
  QVERIFY(widths.size() >= 2);
  // The first \cellx at 2000 twips gives 2000 / 15 px; the second column runs from 2000 to 5000, a
  // width of 3000 twips.
  QCOMPARE(widths[0].rawValue(), 2000 / 15.0);
  QCOMPARE(widths[1].rawValue(), 3000 / 15.0);
}

void RtfReaderTest::pictures_data() {
  QTest::addColumn<QByteArray>("rtf");
  QTest::addColumn<int>("images");
  QTest::addColumn<double>("width");

  // The same 4 by 3 picture is wrapped in each of the ways RTF stores pictures, and the expected
  // width is in pixels.
  const QByteArray png = TestPng(4, 3);
  const QByteArray jpeg = TestJpeg(4, 3);
  // \picwgoal600 is 600 twips, 40 px, overriding the picture's own 4 px; the newline before the
  // hex is ignored.
  QTest::newRow("png hex")
      << "{\\rtf1 a{\\pict\\pngblip\\picw4\\pich3\\picwgoal600\\pichgoal450\n" + png.toHex() + "}b}"
      << 1 << 40.0;
  // Without a goal size the picture keeps its own width of 4 px.
  QTest::newRow("jpeg hex, no goal size")
      << "{\\rtf1 a{\\pict\\jpegblip " + jpeg.toHex() + "}b}" << 1 << 4.0;
  // \bin with the PNG's length makes the reader take the raw bytes that follow instead of hex.
  QTest::newRow("png as binary") << "{\\rtf1 a{\\pict\\pngblip\\bin" +
                                        QByteArray::number(png.size()) + " " + png + "}b}"
                                 << 1 << 4.0;
  // \picscalex50 scales the goal width: 600 twips is 40 px, and 50 percent of that gives 20.
  QTest::newRow("scaled") << "{\\rtf1 a{\\pict\\pngblip\\picscalex50\\picwgoal600 " + png.toHex() +
                                 "}b}"
                          << 1 << 20.0;
  // The \shppict picture is used, and the metafile in \nonshppict is not added as a second image.
  QTest::newRow("shppict with nonshppict fallback")
      << "{\\rtf1 a{\\*\\shppict{\\pict\\pngblip " + png.toHex() +
             "}}{\\nonshppict{\\pict\\wmetafile8 0102}}b}"
      << 1 << 4.0;
  // Mac picture data gives no image, but reading goes on with b.
  QTest::newRow("mac picture skipped")
      << QByteArray("{\\rtf1 a{\\pict\\macpict 0100090000}b}") << 0 << 0.0;
  // A bitmap without its file header, as WordPad writes it.
  const QByteArray bmp = EncodeImage(4, 3, "BMP");
  // bmp.mid(14) drops the BMP file header, leaving the bitmap as WordPad stores it; \picwgoal60 is
  // 4 px, the picture's own width.
  QTest::newRow("device-independent bitmap")
      << "{\\rtf1 a{\\pict\\dibitmap0\\picwgoal60\\pichgoal45 " + bmp.mid(14).toHex() + "}b}" << 1
      << 4.0;
  // The shape's pib property and its \shprslt result both carry the picture, yet only one image
  // may reach the document.
  QTest::newRow("floating picture placed once")
      << "{\\rtf1 a{\\shp{\\*\\shpinst\\shpleft100{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}"
         "{\\sv {\\pict\\pngblip " +
             png.toHex() + "}}}}{\\shprslt{\\*\\do\\dobxcolumn}{\\pict\\pngblip " + png.toHex() +
             "}}}b}"
      << 1 << 4.0;
  // Truncated PNG data fails to decode and leaves no image behind.
  QTest::newRow("broken png skipped")
      << QByteArray("{\\rtf1 a{\\pict\\pngblip 89504e470d0a1a0a00}b}") << 0 << 0.0;
}

void RtfReaderTest::pictures() {
  QFETCH(QByteArray, rtf);
  QFETCH(int, images);
  QFETCH(double, width);
  QTextDocument doc;
  ReadRtf(rtf, &doc);
  const QList<QTextImageFormat> found = ImagesOf(doc);
  QCOMPARE(found.size(), images);
  // Each image is one object replacement character; removing them must leave exactly the text
  // around the picture.
  QCOMPARE(doc.toPlainText().remove(QChar::ObjectReplacementCharacter), QStringLiteral("ab"));
  if (images == 0)
    return;
  QCOMPARE(found[0].width(), width);
  // The image format's name is the URL under which the decoded picture was stored as a document
  // resource.
  const QVariant resource = doc.resource(QTextDocument::ImageResource, QUrl(found[0].name()));
  const QImage image = resource.value<QImage>();
  // Goal sizes change only the shown width; the stored picture keeps its 4 by 3 pixels.
  QCOMPARE(image.size(), QSize(4, 3));
}

void RtfReaderTest::headersKeptApart() {
  // \titlepg makes \headerf the first page's header, as firstPageHeader shows below.
  const QByteArray rtf = "{\\rtf1\\titlepg{\\header\\pard\\qc Chaque page\\par}"
                         "{\\headerf\\pard {\\b Dr Martin}\\par Gyn\\'e9cologue\\par}"
                         "{\\footer Pied}Corps}";
  QTextDocument doc;
  const RtfReadResult result = ReadRtf(rtf, &doc);
  // Header and footer groups stay out of the body and are returned in source order, each with its
  // kind.
  QCOMPARE(doc.toPlainText(), QStringLiteral("Corps"));
  QCOMPARE(result.headersFooters.size(), 3);
  QCOMPARE(result.headersFooters[0].kind, RtfHeaderKind::Header);
  QCOMPARE(result.headersFooters[1].kind, RtfHeaderKind::HeaderFirst);
  QCOMPARE(result.headersFooters[2].kind, RtfHeaderKind::Footer);
  QVERIFY(result.titlePage);
  // The first page shows \headerf, with its formats, ready to insert.
  const QTextDocumentFragment first = result.firstPageHeader();
  QCOMPARE(first.toPlainText(), QString::fromUtf8("Dr Martin\nGynécologue"));
  // Inserting the fragment into another document shows that the bold run inside \headerf survives.
  QTextDocument target;
  QTextCursor(&target).insertFragment(first);
  QVERIFY(FormatAt(target, "Dr Martin").fontWeight() >= QFont::Bold);

  // Without \titlepg the ordinary header is the first page's.
  QByteArray plain = rtf;
  // ReadRtf is called again on the same doc; only the returned result is checked.
  plain.replace("\\titlepg", "");
  const RtfReadResult second = ReadRtf(plain, &doc);
  QCOMPARE(second.firstPageHeader().toPlainText(), QStringLiteral("Chaque page"));
}

// The identity a lab record puts in its header must be seen: above the
// body, set apart, with its pictures; the footer below.
void RtfReaderTest::headersAndFootersShownAroundTheBody() {
  // The header holds a 4 by 3 picture and the body a 2 by 2 one, so their sizes tell which picture
  // each image shows.
  const QByteArray png = TestPng(4, 3);
  const QByteArray rtf = "{\\rtf1{\\header\\pard Patiente : DUPONT Marie\\par{\\pict\\pngblip " +
                         png.toHex() + "}\\par}{\\footer\\pard Laboratoire Bio\\par}" +
                         "{\\pict\\jpegblip " + TestJpeg(2, 2).toHex() + "}Glyc\\'e9mie 0,9}";
  QTextDocument doc;
  const RtfReadResult result = ReadRtf(rtf, &doc);
  // ShowHeadersAndFooters puts the header above the body and the footer below, each after a French
  // label, En-tête or Pied de page.
  ShowHeadersAndFooters(&doc, result);
  // Pictures leave object characters that are removed here, so a line holding only a picture reads
  // as empty.
  const QStringList lines = doc.toPlainText().remove(QChar::ObjectReplacementCharacter).split('\n');
  const QStringList expected{QString::fromUtf8("En-tête"),
                             "Patiente : DUPONT Marie",
                             "",
                             QString::fromUtf8("Glycémie 0,9"),
                             "Pied de page",
                             "Laboratoire Bio",
                             ""};
  // Comparison starts at the header label, so whatever precedes it is not checked.
  QCOMPARE(lines.mid(lines.indexOf(QString::fromUtf8("En-tête"))), expected);
  // The header's picture is its own, not the body's picture of the same rank.
  const QList<QTextImageFormat> images = ImagesOf(doc);
  QCOMPARE(images.size(), 2);
  QCOMPARE(
      doc.resource(QTextDocument::ImageResource, QUrl(images[0].name())).value<QImage>().size(),
      QSize(4, 3));
  QCOMPARE(
      doc.resource(QTextDocument::ImageResource, QUrl(images[1].name())).value<QImage>().size(),
      QSize(2, 2));
  // Set apart: each sits in a shaded frame of its own.
  QTextCursor inHeader(&doc);
  inHeader.setPosition(doc.toPlainText().indexOf("DUPONT"));
  // A cursor inside the header lies in a child frame with a background brush, while body text
  // stays in the root frame.
  QVERIFY(inHeader.currentFrame() != doc.rootFrame());
  QVERIFY(inHeader.currentFrame()->frameFormat().background().style() != Qt::NoBrush);
  QTextCursor inBody(&doc);
  inBody.setPosition(doc.toPlainText().indexOf("Glyc"));
  QCOMPARE(inBody.currentFrame(), doc.rootFrame());

  // A document without them is left as it was.
  QTextDocument bare;
  // A header holding only an empty paragraph adds nothing, so the document keeps just its body.
  ShowHeadersAndFooters(&bare, ReadRtf("{\\rtf1{\\header \\par}Corps}", &bare));
  QCOMPARE(bare.toPlainText(), QStringLiteral("Corps"));
}

// Letterhead logos are often Windows metafiles, which Qt cannot draw: the
// reader keeps each, ready for a renderer, behind a box of its size.
void RtfReaderTest::metafilesWaitForARenderer() {
  // The reader stores these bytes rather than drawing them, so short headers padded with zero
  // bytes suffice.
  const QByteArray wmf = QByteArray::fromHex("010009000003") + QByteArray(12, '\0');
  const QByteArray emf = QByteArray::fromHex("0100000058000000") + QByteArray(16, '\0');
  // The WMF's \picwgoal1440 and \pichgoal720 give 96 by 48 px; the EMF has only \picw2540, 25.4 mm
  // or one inch, hence 96 px.
  const QByteArray rtf =
      "{\\rtf1 a{\\pict\\wmetafile8\\picw5080\\pich2540\\picwgoal1440\\pichgoal720 " + wmf.toHex() +
      "}b{\\pict\\emfblip\\picw2540\\pich2540 " + emf.toHex() + "}c}";
  QTextDocument doc;
  const RtfReadResult result = ReadRtf(rtf, &doc);
  QCOMPARE(doc.toPlainText().remove(QChar::ObjectReplacementCharacter), QStringLiteral("abc"));
  const QList<QTextImageFormat> images = ImagesOf(doc);
  QCOMPARE(images.size(), 2);
  // Each metafile is also listed in the result, in document order, tied to its placeholder image
  // by resource name.
  QCOMPARE(result.metafiles.size(), 2);
  // The goal size wins; without it the metafile's own size (1/100 mm).
  QCOMPARE(images[0].width(), 96.0);
  QCOMPARE(images[0].height(), 48.0);
  QCOMPARE(images[1].width(), 96.0);
  QCOMPARE(result.metafiles[0].kind, RtfMetafile::Kind::Wmf);
  QCOMPARE(result.metafiles[0].resourceName, images[0].name());
  // A placeable header saying 2 by 1 inches is put before the WMF's own.
  const QByteArray& placed = result.metafiles[0].data;
  // The stored WMF gains a 22-byte prefix, after which the original bytes follow unchanged.
  QVERIFY(placed.startsWith(QByteArray::fromHex("d7cdc69a")));
  QCOMPARE(placed.mid(22), wmf);
  // Bytes 10–11 and 12–13 are little-endian 16-bit values: \picw5080, 50.8 mm or 2 inches, is
  // stored as 2880, and \pich2540, 1 inch, as 1440.
  QCOMPARE(quint8(placed[10]) | quint8(placed[11]) << 8, 2880);
  QCOMPARE(quint8(placed[12]) | quint8(placed[13]) << 8, 1440);
  QCOMPARE(result.metafiles[1].kind, RtfMetafile::Kind::Emf);
  // EMF data gets no such header and is kept byte for byte.
  QCOMPARE(result.metafiles[1].data, emf);

  QImage rendered(20, 10, QImage::Format_RGB32);
  rendered.fill(Qt::red);
  // Once the metafile has been rendered elsewhere, ReplacePicture swaps the resource behind the
  // same name, so the placeholder shows the rendered image.
  ReplacePicture(&doc, images[0].name(), rendered);
  QCOMPARE(doc.resource(QTextDocument::ImageResource, QUrl(images[0].name())).value<QImage>(),
           rendered);
}

void RtfReaderTest::notesSayWhatWasLeftOut() {
  // 300 nested groups are more than the reader accepts, which sets tooDeep while the text before
  // and after the nest is still read.
  QByteArray deep = "{\\rtf1 debut";
  for (int i = 0; i < 300; ++i)
    deep += "{x";
  deep += QByteArray(300, '}') + " fin}";
  QTextDocument doc;
  const RtfReadResult result = ReadRtf(deep, &doc);
  QVERIFY(result.tooDeep);
  // ShowHeadersAndFooters also writes a French note about the over-deep nesting into the document.
  ShowHeadersAndFooters(&doc, result);
  QVERIFY2(doc.toPlainText().contains(QString::fromUtf8("imbriquée trop profondément")),
           qPrintable(doc.toPlainText()));
  QVERIFY(doc.toPlainText().startsWith("debut"));
  QVERIFY(doc.toPlainText().contains("fin"));
}

// A letter with a header, lists, a table, a picture and accented text, made
// by LibreOffice from tests/data/rtf/letter.fodt. When LibreOffice is here
// the RTF is made afresh, so that a newer LibreOffice is checked too.
void RtfReaderTest::libreOfficeFixture() {
  // ConvertWithLibreOffice gives an empty array when no conversion was made, and the stored
  // fixture is read instead.
  QByteArray rtf = ConvertWithLibreOffice(testDataPath("rtf/letter.fodt"), "rtf");
  if (rtf.isEmpty())
    rtf = ReadFixture("rtf/letter_libreoffice.rtf");
  QVERIFY(!rtf.isEmpty());
  QTextDocument doc;
  const RtfReadResult result = ReadRtf(rtf, &doc);
  QVERIFY(result.isRtf);
  const QString text = doc.toPlainText();
  QVERIFY2(text.startsWith(
               QString::fromUtf8("Compte rendu d'échographie\nPatiente : Mme Éléonore Dubœuf")),
           qPrintable(text));
  QVERIFY(text.contains(QString::fromUtf8("coût 25 €.")));
  // The header text must not leak into the body; it is reached only through firstPageHeader.
  QVERIFY(!text.contains(QStringLiteral("en-tête")));
  QCOMPARE(result.firstPageHeader().toPlainText(),
           QString::fromUtf8("Cabinet du Dr Périer — en-tête"));

  QCOMPARE(int(BlockWith(doc, "Compte rendu").blockFormat().alignment() & Qt::AlignHorizontal_Mask),
           int(Qt::AlignHCenter));
  QVERIFY(FormatAt(doc, "Mme").fontWeight() >= QFont::Bold);
  // The italic run keeps its colour and its 12 pt size through LibreOffice's style and colour
  // tables.
  CheckCharFormat(FormatAt(doc, QString::fromUtf8("très")),
                  CharExpect().Italic().Fg("#c00000").Points(12));

  QTextList* bullets = BlockWith(doc, QString::fromUtf8("Col utérin")).textList();
  QVERIFY(bullets);
  QCOMPARE(bullets->format().style(), QTextListFormat::ListDisc);
  QCOMPARE(bullets->count(), 2);
  QTextList* numbers = BlockWith(doc, QString::fromUtf8("Première")).textList();
  QVERIFY(numbers);
  QCOMPARE(numbers->format().style(), QTextListFormat::ListDecimal);
  // itemText gives the marker the list draws, so the second numbered item must read 2.
  QCOMPARE(numbers->itemText(BlockWith(doc, QString::fromUtf8("Deuxième"))), QStringLiteral("2."));

  QTextTable* table = QTextCursor(BlockWith(doc, "LCC")).currentTable();
  QVERIFY(table);
  QCOMPARE(table->rows(), 2);
  QCOMPARE(table->columns(), 2);
  // The Image paragraph after the table must not be inside it.
  QVERIFY(!QTextCursor(BlockWith(doc, "Image")).currentTable());

  const QList<QTextImageFormat> images = ImagesOf(doc);
  QCOMPARE(images.size(), 1);
  // 2 cm is 2 / 2.54 inch, about 75.6 px; two pixels of slack allow for rounding in LibreOffice's
  // twips.
  QVERIFY(qAbs(images[0].width() - 2 / 2.54 * 96) < 2); // 2 cm wide
  QVERIFY(text.endsWith(QString::fromUtf8("Signé : Dr Périer")));
}

// Returns QTest's failure result, which main adds to those of the other two classes.
int RunRtfReaderTests(int argc, char** argv) {
  RtfReaderTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_rtf_reader.moc"
