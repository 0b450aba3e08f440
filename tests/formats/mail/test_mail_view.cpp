#include "formats/mail/mail_view.h"
#include "formats/mail/mime_text.h"
#include "test_paths.h"

#include "test_main.h"
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <QTest>

namespace {

QByteArray Fixture(const QString& name) {
  QFile file(testDataPath(QStringLiteral("mail/") + name));
  if (!file.open(QIODevice::ReadOnly)) {
    qFatal("missing fixture %s", qPrintable(name));
  }
  return file.readAll();
}

MailView Render(const QString& name) {
  return RenderMail(Fixture(name));
}

QString LocalTime(qint64 secs) {
  return QDateTime::fromSecsSinceEpoch(secs).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

} // namespace

class TestMailView : public QObject {
  Q_OBJECT

private slots:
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
};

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
  const QHash<QString, QString> fields{{"from", view.from},
                                       {"to", view.to},
                                       {"cc", view.cc},
                                       {"date", view.date},
                                       {"subject", view.subject}};
  QCOMPARE(fields.value(field), expected);
  QVERIFY(!view.damaged);
  if (!expected.isEmpty()) {
    QVERIFY2(view.html.contains(expected.toHtmlEscaped()), qPrintable(view.html));
  }
}

void TestMailView::alternativeShowsTheHtmlBody() {
  const MailView view = Render("alternative.eml");
  QVERIFY(view.html.contains("HTML-VERSION <b>gras</b>"));
  QVERIFY(!view.html.contains("TEXT-ONLY-VERSION"));
  // The header block sits inside the sender's body, after its head and style.
  const qsizetype style = view.html.indexOf("<style>");
  const qsizetype body = view.html.indexOf("<body>");
  const qsizetype header = view.html.indexOf(QString::fromUtf8("<b>De&nbsp;:</b>"));
  QVERIFY(style >= 0 && body > style && header > body);
  QVERIFY(header < view.html.indexOf("HTML-VERSION"));
  QVERIFY(view.attachments.isEmpty());
}

void TestMailView::quotedPrintableLatin1TextKeepsLinesAndIsEscaped() {
  const MailView view = Render("qp_latin1.eml");
  QVERIFY2(view.html.contains(QString::fromUtf8("Résultats de l'échographie du 02/01 :<br/>")),
           qPrintable(view.html));
  QVERIFY(view.html.contains("  - col &lt;3 cm &amp; &quot;normal&quot;<br/>"));
  QVERIFY(view.html.contains("Cordialement, <br/>le laboratoire"));
  QVERIFY(view.html.contains("white-space: pre-wrap"));
}

void TestMailView::inlineImageIsServedByContentId() {
  const MailView view = Render("inline_image.eml");
  QVERIFY(view.html.contains("src=\"cid:cliche@quorvane.test\""));
  QCOMPARE(view.resources.size(), 1);
  const MailResource picture = view.resources.value("cliche@quorvane.test");
  QCOMPARE(picture.mimeType, QString("image/png"));
  QFile png(testDataPath("web/ok.png"));
  QVERIFY(png.open(QIODevice::ReadOnly));
  QCOMPARE(picture.data, png.readAll());
  QCOMPARE(QImage::fromData(picture.data).size(), QSize(3, 2));
}

void TestMailView::attachmentsAreListedWithTheirRealSize() {
  const MailView view = Render("inline_image.eml");
  QCOMPARE(view.attachments.size(), 1);
  // The sender's "size=99999999999" is not believed: the decoded bytes count.
  QCOMPARE(view.attachments[0].name, QString("compte-rendu.pdf"));
  QCOMPARE(view.attachments[0].mimeType, QString("application/pdf"));
  QCOMPARE(view.attachments[0].size, qint64(1060));
  QVERIFY(view.html.contains(QString::fromUtf8("Pièces jointes (1)")));
  QVERIFY(view.html.contains(QString::fromUtf8("<li>compte-rendu.pdf — 1,0 Ko</li>")));
  // The picture shown in the text is not listed again.
  QVERIFY(!view.html.contains("cliche.png"));
}

void TestMailView::truncatedMailShowsWhatCanBeRead() {
  const QByteArray whole = Fixture("inline_image.eml");
  const QByteArray truncated = Fixture("truncated.eml");
  QVERIFY(whole.startsWith(truncated));
  const MailView view = RenderMail(truncated);
  QVERIFY(view.damaged);
  QVERIFY(view.html.contains(QString::fromUtf8("Ce message est incomplet ou endommagé")));
  QCOMPARE(view.subject, QString::fromUtf8("Image et pièce jointe"));
  QVERIFY(view.html.contains("Cliche :"));
  QVERIFY(view.resources.contains("cliche@quorvane.test"));
  QCOMPARE(view.attachments.size(), 1);
  QVERIFY(view.attachments[0].size > 0 && view.attachments[0].size < 1060);
}

void TestMailView::brokenInputNeverCrashes_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("visible");

  QTest::newRow("empty") << QByteArray() << "";
  QTest::newRow("not a mail") << QByteArray("\x00\x01\x02 just bytes \xff\xfe", 17) << "just bytes";
  QTest::newRow("headers only, cut mid-line")
      << QByteArray("From: a@b.c\r\nSubject: Bonj") << "Bonj";
  QTest::newRow("multipart without boundary")
      << QByteArray("Content-Type: multipart/mixed\r\n\r\nbody text\r\n") << "";
  QTest::newRow("bad base64 and unknown charset")
      << QByteArray("Content-Type: text/plain; charset=x-nonsense\r\n"
                    "Content-Transfer-Encoding: base64\r\n\r\nQU!!J*D*\r\n")
      << "ABC";
  QTest::newRow("unterminated encoded word")
      << QByteArray("Subject: =?utf-8?B?w4lj\r\n\r\nx") << "";
  QByteArray nested;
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
  QVERIFY(view.html.contains("<table"));
  QVERIFY2(view.html.contains(visible), qPrintable(view.html.left(2000)));
}

void TestMailView::oversizedInlinePictureIsListedNotKept() {
  const QByteArray big((MailLimits::kMaxInlinePartBytes + 1024), 'x');
  QByteArray mail = "Content-Type: multipart/related; boundary=\"R\"\r\n\r\n--R\r\n"
                    "Content-Type: text/html\r\n\r\n<img src=\"cid:big\">\r\n--R\r\n"
                    "Content-Type: image/png\r\nContent-ID: <big>\r\n"
                    "Content-Transfer-Encoding: base64\r\n\r\n";
  mail += big.toBase64() + "\r\n--R--\r\n";
  const MailView view = RenderMail(mail);
  QVERIFY(view.resources.isEmpty());
  QCOMPARE(view.attachments.size(), 1);
  QCOMPARE(view.attachments[0].size, qint64(big.size()));
}

void TestMailView::overlongBodyShowsItsStart() {
  QByteArray text = "DEBUT ";
  text += QByteArray(MailLimits::kMaxBodyBytes, 'a');
  text += " FIN";
  const QByteArray mail = "Content-Type: text/plain; charset=utf-8\r\n"
                          "Content-Transfer-Encoding: base64\r\n\r\n" +
                          text.toBase64() + "\r\n";
  const MailView view = RenderMail(mail);
  QVERIFY(view.html.contains("DEBUT aaaa"));
  QVERIFY(!view.html.contains("FIN"));
  QVERIFY(view.html.contains(QString::fromUtf8("message trop long")));
}

void TestMailView::bodyCharsets_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QByteArray>("charset");
  QTest::addColumn<QString>("expected");

  QTest::newRow("utf-8") << QByteArray("\xc3\xa9t\xc3\xa9") << QByteArray("UTF-8")
                         << QString::fromUtf8("été");
  QTest::newRow("latin-1 label, cp1252 quotes")
      << QByteArray("\x93oui\x94 \x80") << QByteArray("iso-8859-1") << QString::fromUtf8("“oui” €");
  QTest::newRow("iso-8859-15 euro")
      << QByteArray("\xa4") << QByteArray("ISO-8859-15") << QString::fromUtf8("€");
  QTest::newRow("koi8-r") << QByteArray("\xf0\xd2\xc9\xd7\xc5\xd4") << QByteArray("koi8-r")
                          << QString::fromUtf8("Привет");
  QTest::newRow("no charset, valid utf-8")
      << QByteArray("\xc3\xa0") << QByteArray() << QString::fromUtf8("à");
  QTest::newRow("no charset, not utf-8")
      << QByteArray("\xe0 bient\xf4t") << QByteArray() << QString::fromUtf8("à bientôt");
  QTest::newRow("says utf-8, is latin-1")
      << QByteArray("caf\xe9") << QByteArray("utf-8") << QString::fromUtf8("café");
  QTest::newRow("unknown charset")
      << QByteArray("caf\xe9") << QByteArray("nonsense-42") << QString::fromUtf8("café");
}

void TestMailView::bodyCharsets() {
  QFETCH(QByteArray, bytes);
  QFETCH(QByteArray, charset);
  QFETCH(QString, expected);
  QCOMPARE(DecodeMimeText(bytes, charset), expected);
}

void TestMailView::headerBlockIsEscaped() {
  const MailView view =
      RenderMail("From: <script>@x.fr\r\nSubject: <img src=\"http://x/y\"> & co\r\n"
                 "\r\nbody\r\n");
  QCOMPARE(view.subject, QString("<img src=\"http://x/y\"> & co"));
  QVERIFY(view.html.contains("&lt;img src=&quot;http://x/y&quot;&gt; &amp; co"));
  QVERIFY(!view.html.contains("<img"));
}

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
  QVERIFY(LoadMailFile(testDataPath("mail/alternative.eml"), view).ok());
  QCOMPARE(view.subject, QString("Rendez-vous"));

  QTemporaryDir dir;
  const Result missing = LoadMailFile(dir.filePath("absent.eml"), view);
  QVERIFY(!missing.ok());
  QVERIFY(missing.error().contains("Impossible d'ouvrir le message"));
  const Result folder = LoadMailFile(dir.path(), view);
  QVERIFY(!folder.ok());
}

QUORVANE_GUILESS_TEST_MAIN(TestMailView)
#include "test_mail_view.moc"
