/*
 * Unit tests for the mail renderer. Each slot builds a message, either from a fixture read through
 * testDataPath or from bytes assembled in the test, and passes it to RenderMail. It then checks
 * the resulting MailView: its decoded header fields, its html page, its inline resources keyed by
 * content id, its attachment list and its damaged, tooDeep and tooManyParts flags. Data-driven
 * slots pair a _data function that adds rows with a slot that fetches them. VisibleText turns the
 * page into the text a reader sees, and CheckInOrder asserts that pieces occur in sequence;
 * DecodeMimeText, FormatFileSize, LoadMailFile, ExtractMailAttachment and SafeAttachmentFileName
 * are also checked directly.
 */
#include "formats/mail/mail_view.h"
#include "formats/mail/mime_text.h"
#include "test_paths.h"

#include "test_main.h"
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <QTest>
#include <QTextDocument>

namespace {

// Reads a fixture from the mail folder of the test data; a missing file stops the whole test
// process through qFatal, not only the current slot.
QByteArray Fixture(const QString& name) {
  QFile file(testDataPath(QStringLiteral("mail/") + name));
  if (!file.open(QIODevice::ReadOnly)) {
    qFatal("missing fixture %s", qPrintable(name));
  }
  return file.readAll();
}

// Shortcut from a fixture name to its rendered view; tests that need the raw bytes, or that build
// their own bytes, call RenderMail directly.
MailView Render(const QString& name) {
  return RenderMail(Fixture(name));
}

// What the web view shows of a page, as text.
QString VisibleText(const QString& html) {
  // QTextDocument parses the page and toPlainText drops the tags and turns entities back into
  // characters, so &amp; in the html is & here and block ends become newlines, which
  // tooManyPartsSaysSo relies on.
  QTextDocument document;
  document.setHtml(html);
  return document.toPlainText();
}

// Each expected text appears, after the one before it.
void CheckInOrder(const QString& text, const QStringList& expected) {
  // from moves past the end of each match, so each piece must start after the previous one ends:
  // with text "a b a" and pieces b then a, b is found at 2, from becomes 3, and a is then found at
  // 4. A failed QVERIFY2 ends only this helper; the calling slot goes on running but is already
  // marked failed.
  qsizetype from = 0;
  for (const QString& piece : expected) {
    const qsizetype at = text.indexOf(piece, from);
    QVERIFY2(at >= 0,
             qPrintable(QStringLiteral("« %1 » missing or out of order in:\n%2").arg(piece, text)));
    from = at + piece.size();
  }
}

// Renders seconds since the epoch in the machine's local time zone, so the expected date follows
// whatever zone the test runs in, as the rendered Date header must.
QString LocalTime(qint64 secs) {
  return QDateTime::fromSecsSinceEpoch(secs).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

} // namespace

class TestMailView : public QObject {
  Q_OBJECT

private slots:
  // Qt Test runs each slot once for every row added by the slot of the same name ending in _data.
  void headersAreDecoded_data();
  void headersAreDecoded();
  void alternativeShowsTheHtmlBody();
  void quotedPrintableLatin1TextKeepsLinesAndIsEscaped();
  void inlineImageIsServedByContentId();
  void attachmentsAreListedWithTheirRealSize();
  void truncatedMailShowsWhatCanBeRead();
  void brokenInputNeverCrashes_data();
  void brokenInputNeverCrashes();
  void oversizedInlinePictureIsListedNotKept();
  void overlongBodyShowsItsStart();
  void bodyCharsets_data();
  void bodyCharsets();
  void headerBlockIsEscaped();
  void fileSizes_data();
  void fileSizes();
  void loadMailFileReportsUnreadableFiles();
  void everyInlineTextPartInOrder();
  void forwardedMailShownInside();
  void forwardedMailsNestedBeyondTheCap();
  void damagedOnlyWhenContentLost_data();
  void damagedOnlyWhenContentLost();
  void blankLinesBeforeTheHeaders();
  void tooManyPartsSaysSo();
  void safeAttachmentFileNames_data();
  void safeAttachmentFileNames();
};

// Each row names a fixture, one of the five header fields gathered in headersAreDecoded, and the
// text that field must decode to; the no cc row expects an empty string when the header is absent.
void TestMailView::headersAreDecoded_data() {
  QTest::addColumn<QString>("fixture");
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("expected");

  QTest::newRow("from, Latin-1 encoded word")
      << "alternative.eml"
      << "from" << QString::fromUtf8("Hélène Dupont <helene.dupont@example.fr>");
  QTest::newRow("to") << "alternative.eml"
                      << "to"
                      << "Cabinet <cabinet@example.fr>";
  QTest::newRow("cc, ISO-8859-15 euro sign")
      << "alternative.eml"
      << "cc" << QString::fromUtf8("Service € Facturation <factu@example.fr>");
  QTest::newRow("date, local time") << "alternative.eml"
                                    << "date" << LocalTime(1715671800);
  QTest::newRow("subject, Latin-1 q-encoded") << "qp_latin1.eml"
                                              << "subject" << QString::fromUtf8("Résultats");
  QTest::newRow("subject, UTF-8 base64")
      << "base64_subject.eml"
      << "subject" << QString::fromUtf8("Échographie du 3e trimestre – compte-rendu");
  QTest::newRow("subject, encoded word amid plain words")
      << "inline_image.eml"
      << "subject" << QString::fromUtf8("Image et pièce jointe");
  QTest::newRow("no cc") << "qp_latin1.eml"
                         << "cc"
                         << "";
}

void TestMailView::headersAreDecoded() {
  QFETCH(QString, fixture);
  QFETCH(QString, field);
  QFETCH(QString, expected);
  const MailView view = Render(fixture);
  // Maps the fetched field name onto the view member; a name not in this table would give an empty
  // string through value().
  const QHash<QString, QString> fields{{"from", view.from},
                                       {"to", view.to},
                                       {"cc", view.cc},
                                       {"date", view.date},
                                       {"subject", view.subject}};
  QCOMPARE(fields.value(field), expected);
  QVERIFY(!view.damaged);
  // A non-empty value must also appear in the page, HTML-escaped, so the angle brackets around an
  // address are shown as &lt; and &gt; in the header block.
  if (!expected.isEmpty()) {
    QVERIFY2(view.html.contains(expected.toHtmlEscaped()), qPrintable(view.html));
  }
}

void TestMailView::alternativeShowsTheHtmlBody() {
  const MailView view = Render("alternative.eml");
  // From a multipart/alternative fixture only the HTML alternative is rendered; the text/plain
  // alternative must not appear in the page.
  QVERIFY(view.html.contains("HTML-VERSION <b>gras</b>"));
  QVERIFY(!view.html.contains("TEXT-ONLY-VERSION"));
  // The header block sits inside the sender's body, after its head and style.
  const qsizetype style = view.html.indexOf("<style>");
  const qsizetype body = view.html.indexOf("<body>");
  const qsizetype header = view.html.indexOf(QString::fromUtf8("<b>De&nbsp;:</b>"));
  // The header label must come after the sender's style and body tags and, on the next line,
  // before the sender's own content.
  QVERIFY(style >= 0 && body > style && header > body);
  QVERIFY(header < view.html.indexOf("HTML-VERSION"));
  QVERIFY(view.attachments.isEmpty());
}

void TestMailView::quotedPrintableLatin1TextKeepsLinesAndIsEscaped() {
  const MailView view = Render("qp_latin1.eml");
  // A quoted-printable Latin-1 body keeps its accents after decoding, and each source line ends
  // with <br/>.
  QVERIFY2(view.html.contains(QString::fromUtf8("Résultats de l'échographie du 02/01 :<br/>")),
           qPrintable(view.html));
  // The leading spaces stay, while <, & and double quotes are escaped.
  QVERIFY(view.html.contains("  - col &lt;3 cm &amp; &quot;normal&quot;<br/>"));
  QVERIFY(view.html.contains("Cordialement, <br/>le laboratoire"));
  // pre-wrap keeps runs of spaces visible in the web view.
  QVERIFY(view.html.contains("white-space: pre-wrap"));
}

void TestMailView::inlineImageIsServedByContentId() {
  const MailView view = Render("inline_image.eml");
  // The img tag keeps its cid: reference, and the picture is stored in resources under the
  // Content-ID without its angle brackets.
  QVERIFY(view.html.contains("src=\"cid:cliche@quorvane.test\""));
  QCOMPARE(view.resources.size(), 1);
  const MailResource picture = view.resources.value("cliche@quorvane.test");
  QCOMPARE(picture.mimeType, QString("image/png"));
  QFile png(testDataPath("web/ok.png"));
  QVERIFY(png.open(QIODevice::ReadOnly));
  // The decoded bytes must equal the reference PNG exactly and still load as a 3 by 2 image.
  QCOMPARE(picture.data, png.readAll());
  QCOMPARE(QImage::fromData(picture.data).size(), QSize(3, 2));
}

void TestMailView::attachmentsAreListedWithTheirRealSize() {
  const MailView view = Render("inline_image.eml");
  QCOMPARE(view.attachments.size(), 1);
  // The sender's "size=99999999999" is not believed: the decoded bytes count.
  QCOMPARE(view.attachments[0].name, QString("compte-rendu.pdf"));
  QCOMPARE(view.attachments[0].mimeType, QString("application/pdf"));
  // 1060 decoded bytes are shown as 1,0 Ko: 1060 / 1024 is about 1.04, written with one decimal
  // and a French comma.
  QCOMPARE(view.attachments[0].size, qint64(1060));
  QVERIFY(view.html.contains(QString::fromUtf8("Pièces jointes (1)")));
  QVERIFY(view.html.contains(
      QString::fromUtf8("<a href=\"quorvane-attachment:0\">compte-rendu.pdf</a> — 1,0 Ko</li>")));
  // index is the number carried by the quorvane-attachment: link, here 0 for the only listed file.
  QCOMPARE(view.attachments[0].index, 0);
  // The picture shown in the text is not listed again.
  QVERIFY(!view.html.contains("cliche.png"));
}

void TestMailView::truncatedMailShowsWhatCanBeRead() {
  const QByteArray whole = Fixture("inline_image.eml");
  const QByteArray truncated = Fixture("truncated.eml");
  // truncated.eml must be a prefix of inline_image.eml, so every difference in the result comes
  // from the missing tail.
  QVERIFY(whole.startsWith(truncated));
  const MailView view = RenderMail(truncated);
  QVERIFY(view.damaged);
  QVERIFY(view.html.contains(QString::fromUtf8("Ce message est incomplet ou endommagé")));
  QCOMPARE(view.subject, QString::fromUtf8("Image et pièce jointe"));
  QVERIFY(view.html.contains("Cliche :"));
  QVERIFY(view.resources.contains("cliche@quorvane.test"));
  QCOMPARE(view.attachments.size(), 1);
  // The attachment is cut short, so its size is positive but below the 1060 bytes of the complete
  // file.
  QVERIFY(view.attachments[0].size > 0 && view.attachments[0].size < 1060);
}

// Each row is a malformed input and a string the page must still contain; an empty string only
// demands that a page comes back.
void TestMailView::brokenInputNeverCrashes_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("visible");

  QTest::newRow("empty") << QByteArray() << "";
  // The explicit length 17 keeps the bytes after the leading NUL, where the char* constructor
  // alone would stop.
  QTest::newRow("not a mail") << QByteArray("\x00\x01\x02 just bytes \xff\xfe", 17) << "just bytes";
  QTest::newRow("headers only, cut mid-line")
      << QByteArray("From: a@b.c\r\nSubject: Bonj") << "Bonj";
  // Without a boundary the body cannot be split into parts; the row only expects a page.
  QTest::newRow("multipart without boundary")
      << QByteArray("Content-Type: multipart/mixed\r\n\r\nbody text\r\n") << "";
  // The row expects the readable text ABC despite the damaged base64 and the unknown charset.
  QTest::newRow("bad base64 and unknown charset")
      << QByteArray("Content-Type: text/plain; charset=x-nonsense\r\n"
                    "Content-Transfer-Encoding: base64\r\n\r\nQU!!J*D*\r\n")
      << "ABC";
  QTest::newRow("unterminated encoded word")
      << QByteArray("Subject: =?utf-8?B?w4lj\r\n\r\nx") << "";
  QByteArray nested;
  // Builds 20,000 multipart levels, each part holding the next multipart header; the renderer must
  // still return a page, whatever it shows.
  for (int i = 0; i < 20000; ++i) {
    nested += "Content-Type: multipart/mixed; boundary=\"b" + QByteArray::number(i) +
              "\"\r\n\r\n--b" + QByteArray::number(i) + "\r\n";
  }
  nested += "Content-Type: text/plain\r\n\r\ndeep text\r\n";
  QTest::newRow("20,000 nested multiparts") << nested << "";
}

void TestMailView::brokenInputNeverCrashes() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, visible);
  const MailView view = RenderMail(bytes);
  // Every render, even of empty input, has a header table, so "<table" is the sign that a page
  // came back.
  QVERIFY(view.html.contains("<table"));
  QVERIFY2(view.html.contains(visible), qPrintable(view.html.left(2000)));
}

void TestMailView::oversizedInlinePictureIsListedNotKept() {
  // One kilobyte over the inline cap, counted on the decoded bytes, since the base64 form added
  // below is larger still.
  const QByteArray big((MailLimits::kMaxInlinePartBytes + 1024), 'x');
  QByteArray mail = "Content-Type: multipart/related; boundary=\"R\"\r\n\r\n--R\r\n"
                    "Content-Type: text/html\r\n\r\n<img src=\"cid:big\">\r\n--R\r\n"
                    "Content-Type: image/png\r\nContent-ID: <big>\r\n"
                    "Content-Transfer-Encoding: base64\r\n\r\n";
  mail += big.toBase64() + "\r\n--R--\r\n";
  const MailView view = RenderMail(mail);
  // Too big to keep as a resource, the picture is listed as an attachment with its full decoded
  // size instead.
  QVERIFY(view.resources.isEmpty());
  QCOMPARE(view.attachments.size(), 1);
  QCOMPARE(view.attachments[0].size, qint64(big.size()));
}

void TestMailView::overlongBodyShowsItsStart() {
  // The body is the cap plus the two markers, so it is 10 bytes over: "DEBUT " is 6 bytes and "
  // FIN" is 4.
  QByteArray text = "DEBUT ";
  text += QByteArray(MailLimits::kMaxBodyBytes, 'a');
  text += " FIN";
  const QByteArray mail = "Content-Type: text/plain; charset=utf-8\r\n"
                          "Content-Transfer-Encoding: base64\r\n\r\n" +
                          text.toBase64() + "\r\n";
  const MailView view = RenderMail(mail);
  QVERIFY(view.html.contains("DEBUT aaaa"));
  // The tail past the cap is dropped, and a notice tells the reader the message is too long.
  QVERIFY(!view.html.contains("FIN"));
  QVERIFY(view.html.contains(QString::fromUtf8("message trop long")));
}

void TestMailView::bodyCharsets_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QByteArray>("charset");
  QTest::addColumn<QString>("expected");

  QTest::newRow("utf-8") << QByteArray("\xc3\xa9t\xc3\xa9") << QByteArray("UTF-8")
                         << QString::fromUtf8("été");
  // Labelled Latin-1 but holding Windows-1252 bytes: 0x93, 0x94 and 0x80 must become curly quotes
  // and the euro sign.
  QTest::newRow("latin-1 label, cp1252 quotes")
      << QByteArray("\x93oui\x94 \x80") << QByteArray("iso-8859-1") << QString::fromUtf8("“oui” €");
  QTest::newRow("iso-8859-15 euro")
      << QByteArray("\xa4") << QByteArray("ISO-8859-15") << QString::fromUtf8("€");
  QTest::newRow("koi8-r") << QByteArray("\xf0\xd2\xc9\xd7\xc5\xd4") << QByteArray("koi8-r")
                          << QString::fromUtf8("Привет");
  QTest::newRow("no charset, valid utf-8")
      << QByteArray("\xc3\xa0") << QByteArray() << QString::fromUtf8("à");
  // Without a charset, bytes that are not valid UTF-8 are read as a single-byte set, so 0xE0 and
  // 0xF4 give à and ô.
  QTest::newRow("no charset, not utf-8")
      << QByteArray("\xe0 bient\xf4t") << QByteArray() << QString::fromUtf8("à bientôt");
  // A declared UTF-8 body that does not validate is decoded the same way, so caf\xe9 still reads
  // café, as does an unknown label below.
  QTest::newRow("says utf-8, is latin-1")
      << QByteArray("caf\xe9") << QByteArray("utf-8") << QString::fromUtf8("café");
  QTest::newRow("unknown charset")
      << QByteArray("caf\xe9") << QByteArray("nonsense-42") << QString::fromUtf8("café");
}

void TestMailView::bodyCharsets() {
  QFETCH(QByteArray, bytes);
  QFETCH(QByteArray, charset);
  QFETCH(QString, expected);
  // Checks DecodeMimeText directly, without building a mail around the bytes.
  QCOMPARE(DecodeMimeText(bytes, charset), expected);
}

void TestMailView::headerBlockIsEscaped() {
  // Header values carrying markup: the view keeps the raw subject, and the page must hold it only
  // as escaped text, with no img tag anywhere.
  const MailView view =
      RenderMail("From: <script>@x.fr\r\nSubject: <img src=\"http://x/y\"> & co\r\n"
                 "\r\nbody\r\n");
  QCOMPARE(view.subject, QString("<img src=\"http://x/y\"> & co"));
  QVERIFY(view.html.contains("&lt;img src=&quot;http://x/y&quot;&gt; &amp; co"));
  QVERIFY(!view.html.contains("<img"));
}

// 1 is singular, 1023 stays in bytes, 1536 / 1024 gives 1,5 Ko, and 3 MiB plus 400 KiB is about
// 3.39 MiB, shown as 3,4 Mo.
void TestMailView::fileSizes_data() {
  QTest::addColumn<qint64>("bytes");
  QTest::addColumn<QString>("expected");
  QTest::newRow("one") << qint64(1) << "1 octet";
  QTest::newRow("bytes") << qint64(1023) << "1023 octets";
  QTest::newRow("kilo") << qint64(1536) << "1,5 Ko";
  QTest::newRow("mega") << qint64(3 * 1024 * 1024 + 400 * 1024) << "3,4 Mo";
}

void TestMailView::fileSizes() {
  QFETCH(qint64, bytes);
  QFETCH(QString, expected);
  QCOMPARE(FormatFileSize(bytes), expected);
}

void TestMailView::loadMailFileReportsUnreadableFiles() {
  MailView view;
  // LoadMailFile fills the view passed to it and returns a Result; a readable fixture gives ok and
  // its subject.
  QVERIFY(LoadMailFile(testDataPath("mail/alternative.eml"), view).ok());
  QCOMPARE(view.subject, QString("Rendez-vous"));

  QTemporaryDir dir;
  const Result missing = LoadMailFile(dir.filePath("absent.eml"), view);
  QVERIFY(!missing.ok());
  QVERIFY(missing.error().contains("Impossible d'ouvrir le message"));
  // A directory path fails too, though no particular message is checked for it.
  const Result folder = LoadMailFile(dir.path(), view);
  QVERIFY(!folder.ok());
}

// Phones send text, photo, text; gateways add notices as further text parts.
void TestMailView::everyInlineTextPartInOrder() {
  const MailView view = Render("text_picture_text.eml");
  // In the raw page the two text parts and the picture keep the sender's order, the picture being
  // referenced under the id quorvane-inline-1.
  CheckInOrder(view.html,
               {"Bonjour, voici la page du carnet.", "<img src=\"cid:quorvane-inline-1\"",
                QString::fromUtf8("Envoyé de mon iPhone")});
  // In the visible text, Photo du carnet comes before both text parts.
  CheckInOrder(VisibleText(view.html), {"Photo du carnet", "Bonjour, voici la page du carnet.",
                                        QString::fromUtf8("Envoyé de mon iPhone")});
  QCOMPARE(view.resources.value("quorvane-inline-1").mimeType, QString("image/png"));
  QVERIFY(view.attachments.isEmpty());
  QVERIFY(!view.damaged);
}

// A forwarded lab result: its text and its PDF are the point of the mail.
void TestMailView::forwardedMailShownInside() {
  const MailView view = Render("forwarded.eml");
  // The outer subject and text come first, then the forwarded-message banner with the inner
  // sender, subject and text, then the attachment list.
  CheckInOrder(VisibleText(view.html),
               {"TR: ", QString::fromUtf8("Je vous transfère les résultats de Mme DUPONT."),
                QString::fromUtf8("Message transféré"), "Laboratoire Bio <labo@example.fr>",
                QString::fromUtf8("Résultats DUPONT Marie"),
                QString::fromUtf8("Veuillez trouver les résultats ci-joints."),
                QString::fromUtf8("Pièces jointes (1)"), "resultat.pdf"});
  // The enclosed message is rendered as content, and no file named message.eml is listed.
  QVERIFY(!view.html.contains("message.eml"));
  QCOMPARE(view.attachments.size(), 1);
  QCOMPARE(view.attachments[0].name, QString("resultat.pdf"));
  // forwardedSubject ties the PDF to the inner message it was found in.
  QCOMPARE(view.attachments[0].forwardedSubject, QString::fromUtf8("Résultats DUPONT Marie"));
  QByteArray pdf;
  // Given the raw mail and the listed index, ExtractMailAttachment yields the decoded PDF bytes.
  QVERIFY(ExtractMailAttachment(Fixture("forwarded.eml"), view.attachments[0].index, &pdf).ok());
  QCOMPARE(pdf, QByteArray("%PDF-1.4\n% resultat\n%%EOF\n"));
  // Index 1 does not exist in this mail: the call fails and clears the output, although it held
  // the PDF before.
  const Result absent = ExtractMailAttachment(Fixture("forwarded.eml"), 1, &pdf);
  QVERIFY(!absent.ok());
  QVERIFY(pdf.isEmpty());
}

void TestMailView::forwardedMailsNestedBeyondTheCap() {
  // Nests three levels past the cap; the mail is built inside out, so level 0 is the outermost
  // message and the deepest level holds the text.
  const int levels = MailLimits::kMaxForwardDepth + 3;
  QByteArray mail = "Subject: niveau " + QByteArray::number(levels) +
                    "\r\nContent-Type: text/plain\r\n\r\ntexte le plus profond\r\n";
  for (int level = levels - 1; level >= 0; --level)
    mail = "Subject: niveau " + QByteArray::number(level) +
           "\r\nContent-Type: message/rfc822\r\n\r\n" + mail;
  const MailView view = RenderMail(mail);
  const QString text = VisibleText(view.html);
  // Subjects are shown down to level kMaxForwardDepth, while the deepest text is not.
  QVERIFY2(text.contains(QStringLiteral("niveau %1").arg(MailLimits::kMaxForwardDepth)),
           qPrintable(text));
  QVERIFY(!text.contains("texte le plus profond"));
  QVERIFY(view.tooDeep);
  QVERIFY(text.contains(QString::fromUtf8("imbriquées trop profondément")));
  // What is not shown can still be opened.
  QCOMPARE(view.attachments.size(), 1);
  // The part not rendered is offered as a single message/rfc822 attachment.
  QCOMPARE(view.attachments[0].mimeType, QString("message/rfc822"));
}

// damaged must follow lost content, not mere incomplete syntax; each row gives the bytes, the
// expected flag and a text that must still show.
void TestMailView::damagedOnlyWhenContentLost_data() {
  QTest::addColumn<QByteArray>("mail");
  QTest::addColumn<bool>("damaged");
  QTest::addColumn<QString>("visible");
  QTest::newRow("whole") << Fixture("inline_image.eml") << false << "Cliche :";
  const QByteArray open = Fixture("no_closing_boundary.eml");
  // The final boundary is missing but every part is complete, so nothing counts as damaged.
  QTest::newRow("closing boundary missing, nothing lost") << open << false << "courrier.pdf";
  // Dropping the last 6 bytes cuts inside a line, which counts as lost content.
  QTest::newRow("cut inside a line") << open.left(open.size() - 6) << true << "Premier texte.";
  // A line end appended to the truncated fixture still leaves its base64 incomplete, so the mail
  // is damaged even though it ends cleanly.
  QTest::newRow("cut inside base64, at a line end") << Fixture("truncated.eml") + "\r\n"
                                                    << true << "Cliche :";
  QTest::newRow("cut inside a text part")
      << QByteArray("Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n"
                    "Content-Type: text/plain\r\n\r\nune ligne enti")
      << true << "une ligne enti";
}

void TestMailView::damagedOnlyWhenContentLost() {
  QFETCH(QByteArray, mail);
  QFETCH(bool, damaged);
  QFETCH(QString, visible);
  const MailView view = RenderMail(mail);
  QCOMPARE(view.damaged, damaged);
  const QString text = VisibleText(view.html);
  // The notice in the page must match the flag both ways, present exactly when damaged is set.
  QCOMPARE(text.contains(QString::fromUtf8("Ce message est incomplet ou endommagé")), damaged);
  QVERIFY2(text.contains(visible), qPrintable(text));
}

void TestMailView::blankLinesBeforeTheHeaders() {
  // The fixture has blank lines before its headers; they must still be read as headers and must
  // not appear in the body text.
  const MailView view = Render("leading_blank_line.eml");
  QCOMPARE(view.subject, QString::fromUtf8("Après une ligne vide"));
  QCOMPARE(view.from, QString("passerelle@example.fr"));
  const QString text = VisibleText(view.html);
  QVERIFY(text.contains("Le texte du message."));
  QVERIFY2(!text.contains("Content-Type"), qPrintable(text));
}

void TestMailView::tooManyPartsSaysSo() {
  // Adds kMaxParts + 100 small text parts, so rendering stops partway.
  QByteArray mail = "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n";
  for (int i = 0; i < MailLimits::kMaxParts + 100; ++i)
    mail += "--b\r\nContent-Type: text/plain\r\n\r\npartie " + QByteArray::number(i) + "\r\n";
  mail += "--b--\r\n";
  const MailView view = RenderMail(mail);
  QVERIFY(view.tooManyParts);
  const QString text = VisibleText(view.html);
  // The trailing newline keeps partie 10 from also matching partie 100 and the like.
  QVERIFY(text.contains("partie 10\n"));
  // A part 50 past the cap must be absent, and a notice must say the rest is not shown.
  QVERIFY(!text.contains(QStringLiteral("partie %1\n").arg(MailLimits::kMaxParts + 50)));
  QVERIFY2(text.contains(QString::fromUtf8("parties : la suite n'est pas affichée")),
           qPrintable(text.right(300)));
}

// Sender-supplied names keep only their last path component, lose a leading dot and have control
// or reserved characters replaced by _; a name left empty or equal to .. becomes the fallback.
void TestMailView::safeAttachmentFileNames_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("safe");
  QTest::newRow("ordinary") << QString::fromUtf8("résultat.pdf")
                            << QString::fromUtf8("résultat.pdf");
  QTest::newRow("folders of a Unix path") << "../../etc/passwd"
                                          << "passwd";
  QTest::newRow("folders of a Windows path") << "C:\\Scans\\lettre.pdf"
                                             << "lettre.pdf";
  QTest::newRow("dot dot") << ".."
                           << "piece-jointe";
  QTest::newRow("hidden file") << ".bashrc"
                               << "bashrc";
  QTest::newRow("control and reserved characters") << "a\nb:c?.pdf"
                                                   << "a_b_c_.pdf";
  QTest::newRow("empty") << ""
                         << "piece-jointe";
}

void TestMailView::safeAttachmentFileNames() {
  QFETCH(QString, name);
  QFETCH(QString, safe);
  // The second argument is the fallback name used when nothing usable remains.
  QCOMPARE(SafeAttachmentFileName(name, QStringLiteral("piece-jointe")), safe);
}

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QUORVANE_TEST_MAIN(TestMailView)
#include "test_mail_view.moc"
