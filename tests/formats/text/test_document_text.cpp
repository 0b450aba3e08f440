/*
 * Checks ReadDocumentText, which turns a file into plain text according to its kind, and reports
 * success or an error in status. Options choose an external PDF reader program, an OCR callback, a
 * Word converter callback, a PDF time limit and a cancel flag, and ocrPages counts the pages sent
 * to OCR. writePdf draws test PDFs either as text or as a picture only, and withHelper points the
 * options at the PDF reader built with the tests. Each test writes its input into a temporary
 * folder and checks the text, the status, and which callbacks were called.
 */
#include "formats/text/document_text.h"
#include "test_files.h"

#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include "test_main.h"

#include <QTest>

namespace {

// QUORVANE_BINARY_DIR is a build-time path; the helper is expected to be built beside the tests.
const QString kHelper = QStringLiteral(QUORVANE_BINARY_DIR "/quorvane-pdf-reader");

// A one-page PDF: the text drawn as text (a text layer), or drawn into a
// picture first (a scan, no text layer).
void writePdf(const QString& path, const QStringList& lines, bool asScan) {
  QPdfWriter writer(path);
  writer.setPageSize(QPageSize(QPageSize::A4));
  // At 150 dpi an A4 page is about 1240 x 1754 dots (8.27 x 11.69 inches), which is the size of
  // the scan image below.
  writer.setResolution(150);
  QPainter painter(&writer);
  // QVERIFY in this void helper returns from the helper only; the failure is still recorded for
  // the calling test.
  QVERIFY(painter.isActive());
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(25);
  if (asScan) {
    QImage scan(1240, 1754, QImage::Format_RGB32);
    scan.fill(Qt::white);
    QPainter onScan(&scan);
    onScan.setFont(font);
    for (int i = 0; i < lines.size(); ++i)
      onScan.drawText(100, 150 + 40 * i, lines[i]);
    onScan.end();
    // The picture covers the whole page, so the PDF holds an image and no text.
    painter.drawImage(QRect(0, 0, 1240, 1754), scan);
  } else {
    painter.setFont(font);
    for (int i = 0; i < lines.size(); ++i)
      painter.drawText(100, 150 + 40 * i, lines[i]);
  }
  // end() finishes the PDF file; it must succeed before the file is read.
  QVERIFY(painter.end());
}

DocumentTextOptions withHelper() {
  DocumentTextOptions options;
  options.pdfReader = kHelper;
  return options;
}

} // namespace

class TestDocumentText : public QObject {
  Q_OBJECT
private slots:
  // The text of each kind of file holds the identity line, with its accents.
  void kinds_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");
    // The literal is split after the escape so the next letter is not read as another hex digit of
    // it.
    const QByteArray identity = "Mme DUPONT H\xc3\xa9l\xc3\xa8ne n\xc3\xa9"
                                "e le 01/02/1985";
    // Both text rows expect the same line from different bytes, so the encoding must be found from
    // the content; the CRLF ending must not reach the expected line.
    QTest::newRow("text in Windows-1252")
        << "lettre.txt"
        << QByteArray("Mme DUPONT H\xe9l\xe8ne n\xe9"
                      "e le 01/02/1985\r\n")
        << QStringList{"Mme DUPONT Hélène née le 01/02/1985"} << QStringList{};
    QTest::newRow("text in UTF-8")
        << "lettre.TXT" << identity << QStringList{"Mme DUPONT Hélène née le 01/02/1985"}
        << QStringList{};
    QTest::newRow("HPRIM lab file")
        << "RESULTAT.HPR" << QByteArray("123\r\nDUPONT\r\nHELENE\r\n01/02/1985\r\n****LAB****\r\n")
        << QStringList{"DUPONT\nHELENE\n01/02/1985"} << QStringList{};
    QTest::newRow("INI file") << "fiche.ini" << QByteArray("[PATIENT]\r\nNOM=DUPONT\r\n")
                              << QStringList{"NOM=DUPONT"} << QStringList{};
    // The text of the header group is kept, while control words such as \pard never reach the
    // text.
    QTest::newRow("RTF with its page header")
        << "lettre.rtf"
        << QByteArray("{\\rtf1\\ansi\\ansicpg1252{\\header\\pard Docteur Jean MARTIN\\par}"
                      "\\pard Mme DUPONT H\\'e9l\\'e8ne n\\'e9e le 01/02/1985\\par}")
        << QStringList{"Docteur Jean MARTIN", "Mme DUPONT Hélène née le 01/02/1985"}
        << QStringList{"\\pard", "rtf1"};
    // Tags, the style sheet and entities must all be gone, with named and numeric entities
    // decoded.
    QTest::newRow("HTML without its tags, entities decoded")
        << "page.html"
        << QByteArray("<html><head><style>p{color:red}</style></head><body><p><b>Mme</b> DUPONT "
                      "H&eacute;l&egrave;ne n&#233;e le 01/02/1985</p><img src=\"x.png\" "
                      "alt=\"\"></body></html>")
        << QStringList{"Mme DUPONT Hélène née le 01/02/1985"}
        << QStringList{"<b>", "&eacute;", "color:red"};
    // The encoded-word subject, the quoted-printable body and the second inline text part all
    // appear; no =C3 left proves the body was decoded.
    QTest::newRow("mail: subject, body and a second inline text part")
        << "message.eml"
        << QByteArray(
               "From: Cabinet <c@cabinet.invalid>\r\nSubject: =?UTF-8?Q?R=C3=A9sultats_"
               "DUPONT?=\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; "
               "boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain; charset=UTF-8\r\n"
               "Content-Transfer-Encoding: quoted-printable\r\n\r\nMme DUPONT H=C3=A9l=C3=A8ne "
               "n=C3=A9e le 01/02/1985\r\n--b\r\nContent-Type: text/plain; charset=UTF-8\r\n"
               "Content-Disposition: inline\r\n\r\nDDN : 01.02.85\r\n--b--\r\n")
        << QStringList{"Résultats DUPONT", "Mme DUPONT Hélène née le 01/02/1985", "DDN : 01.02.85"}
        << QStringList{"=C3"};
  }
  void kinds() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    WriteFile(path, content);
    const DocumentText text = ReadDocumentText(path);
    QVERIFY2(text.status.ok(), qPrintable(text.status.error()));
    for (const QString& e : expected)
      QVERIFY2(text.text.contains(e), qPrintable(text.text));
    for (const QString& a : absent)
      QVERIFY2(!text.text.contains(a), qPrintable(text.text));
    // None of these kinds needs OCR, so no page may be counted.
    QCOMPARE(text.ocrPages, 0);
  }

  void pdfTextLayerNeedsNoOcr() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lettre.pdf"));
    writePdf(path,
             {QStringLiteral("Docteur Jean MARTIN, gynécologue"),
              QStringLiteral("Mme DUPONT Hélène née le 01/02/1985")},
             false);
    DocumentTextOptions options = withHelper();
    int calls = 0;
    // The callback only counts; a page with a text layer must never reach it.
    options.recognise = [&](const QImage&) {
      ++calls;
      return QString();
    };
    const DocumentText text = ReadDocumentText(path, options);
    QVERIFY2(text.status.ok(), qPrintable(text.status.error()));
    QVERIFY2(text.text.contains(QStringLiteral("Mme DUPONT Hélène née le 01/02/1985")),
             qPrintable(text.text));
    QCOMPARE(calls, 0);
  }

  // A page without a text layer goes to the OCR as grey pixels at the
  // resolution asked for: an A4 page at 100 dpi is about 827 × 1169.
  void scannedPdfPageGoesToTheOcr() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scan.pdf"));
    writePdf(path, {QStringLiteral("Mme DUPONT Hélène née le 01/02/1985")}, true);
    DocumentTextOptions options = withHelper();
    options.ocrDpi = 100;
    QList<QImage> pages;
    options.recognise = [&](const QImage& page) {
      pages << page;
      return QStringLiteral("texte reconnu");
    };
    const DocumentText text = ReadDocumentText(path, options);
    QVERIFY2(text.status.ok(), qPrintable(text.status.error()));
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages[0].format(), QImage::Format_Grayscale8);
    // At 100 dpi an A4 page is 8.27 x 11.69 inches, giving 827 x 1169 pixels; 2 pixels of slack
    // allow for rounding.
    QVERIFY(qAbs(pages[0].width() - 827) <= 2 && qAbs(pages[0].height() - 1169) <= 2);
    // The page is on white paper, with dark text somewhere on it.
    QCOMPARE(qGray(pages[0].pixel(5, 5)), 255);
    int darkest = 255;
    // Every second pixel is sampled, which is enough to find drawn text.
    for (int y = 0; y < pages[0].height(); y += 2)
      for (int x = 0; x < pages[0].width(); x += 2)
        darkest = std::min(darkest, qGray(pages[0].pixel(x, y)));
    QVERIFY(darkest < 100);
    QCOMPARE(text.ocrPages, 1);
    QVERIFY(text.text.contains(QStringLiteral("texte reconnu")));
  }

  void pictureGoesToTheOcr() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scan.PNG"));
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QVERIFY(picture.save(path));
    // A picture is read without the PDF helper, so default options are enough.
    DocumentTextOptions options;
    QImage seen;
    options.recognise = [&](const QImage& page) {
      seen = page;
      return QStringLiteral("lu");
    };
    const DocumentText text = ReadDocumentText(path, options);
    QVERIFY(text.status.ok());
    QCOMPARE(text.text, QStringLiteral("lu"));
    QCOMPARE(seen.size(), QSize(400, 300));
    QCOMPARE(seen.format(), QImage::Format_Grayscale8);
    // Without OCR a picture has no text, and says so.
    QVERIFY(!ReadDocumentText(path).status.ok());
  }

  // A Word document is converted into a private folder of ours, never beside
  // itself, and nothing is left behind.
  void wordThroughAPrivateRtf() {
    QTemporaryDir dir;
    const QString doc = dir.filePath(QStringLiteral("lettre.doc"));
    WriteFile(doc, "not really Word");
    DocumentTextOptions options;
    QString written;
    // The callback writes an RTF at the target path and succeeds only when given the Word file
    // itself, so a wrong source surfaces as the autre fichier error.
    options.convertWord = [&](const QString& from, const QString& to) {
      written = to;
      WriteFile(to, "{\\rtf1\\ansi Mme DUPONT H\\'e9l\\'e8ne\\par}");
      return from == doc ? Result::success() : Result::failure(QStringLiteral("autre fichier"));
    };
    const DocumentText text = ReadDocumentText(doc, options);
    QVERIFY2(text.status.ok(), qPrintable(text.status.error()));
    QVERIFY(text.text.contains(QStringLiteral("Mme DUPONT Hélène")));
    // The RTF went to another folder, was removed after reading, and the Word file's folder holds
    // only the Word file.
    QVERIFY(QFileInfo(written).absolutePath() != QFileInfo(doc).absolutePath());
    QVERIFY(!QFileInfo::exists(written));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"lettre.doc"});

    // The converter's failure message must come back unchanged as the status error.
    options.convertWord = [](const QString&, const QString&) {
      return Result::failure(QStringLiteral("LibreOffice absent"));
    };
    QCOMPARE(ReadDocumentText(doc, options).status.error(), QStringLiteral("LibreOffice absent"));
  }

  // A PDF whose reader never ends is given up after the time limit, and a
  // cancelled reading stops: the caller is never held.
  void pdfReaderThatNeverEnds() {
    QTemporaryDir dir;
    const QString stuck = dir.filePath(QStringLiteral("stuck-reader"));
    // A shell script that sleeps 60 seconds stands for a reader that never answers; the limit
    // below is 300 ms.
    WriteFile(stuck, "#!/bin/sh\nexec sleep 60\n");
    // Owner read and execute permissions so the script can be run as the reader.
    QFile(stuck).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString pdf = dir.filePath(QStringLiteral("boucle.pdf"));
    // A minimal PDF header so the file is handled as a PDF and sent to the reader.
    WriteFile(pdf, "%PDF-1.4\n");
    DocumentTextOptions options;
    options.pdfReader = stuck;
    options.pdfTimeoutMs = 300;
    const DocumentText late = ReadDocumentText(pdf, options);
    QVERIFY(!late.status.ok());
    QVERIFY2(late.status.error().contains(QStringLiteral("à temps")),
             qPrintable(late.status.error()));

    // The flag is already set and the time limit is 60 seconds, so the cancelled error shows the
    // flag was honoured before the limit.
    std::atomic<bool> cancel{true};
    options.pdfTimeoutMs = 60000;
    options.cancel = &cancel;
    QCOMPARE(ReadDocumentText(pdf, options).status.error(), QStringLiteral("Lecture annulée."));
  }

  void failures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    // An empty name writes nothing, so the path points to a file that does not exist.
    QTest::newRow("missing file") << "" << QByteArray();
    QTest::newRow("not a PDF") << "faux.pdf" << QByteArray("bonjour");
    QTest::newRow("a video has no text") << "clip.avi" << QByteArray("RIFF....AVI ");
  }
  void failures() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("absent.txt"));
    if (!name.isEmpty()) {
      path = dir.filePath(name);
      WriteFile(path, content);
    }
    // The helper is given so the fake PDF reaches the reader and fails on its content.
    const DocumentText text = ReadDocumentText(path, withHelper());
    QVERIFY(!text.status.ok());
    QVERIFY(!text.status.error().isEmpty());
  }
};

// A gui application: fonts for the pages the tests draw.
QUORVANE_TEST_MAIN(TestDocumentText)
#include "test_document_text.moc"
