/*
 * Drives the viewer window through its harness: each display kind is fed generated files, then
 * checked for the display in front, the caption, the returned error and what is left behind.
 * Helpers in the anonymous namespace build fixtures in memory, among them a self-referencing PDF
 * and a multi-page grey TIFF, and makeFixture picks one by extension. Further tests cover the
 * timed PDF check in a helper program, PDF selection, zoom and resize, image modes and TIFF pages,
 * late metafile logos, mail attachments, the main menu, and the name and sub-folder lists read at
 * creation and written back on close.
 */
#include "viewer_fixture.h"

#include "core/settings/settings_file.h"
#include "core/settings/window_geometry.h"
#include "platform/word/metafile_renderer.h"
#include "ui/richtext/rich_edit.h"
#include "ui/richtext/rich_text_panel.h"
#include "ui/viewer/displays/image_display.h"
#include "ui/viewer/displays/pdf_display.h"
#include "ui/viewer/displays/pdf_text_view.h"
#include "ui/web/safe_text_browser.h"

#include "test_main.h"
#include "test_paths.h"
#include "ui/viewer/displays/document_file.h"
#include "ui/viewer/displays/rich_displays.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QScrollArea>
#include <QTextCursor>

#include <QApplication>
#include <QClipboard>
#include <QMediaPlayer>
#include <QMenu>
#include <QMenuBar>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>

#include <QTest>
#include <QTextBlock>
#include <sys/stat.h>

// Registered so DisplayKind can be a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(DisplayKind)

namespace {
// A PDF whose page tree holds itself: the catalogue's pages node has a kid
// whose own kid is that node again.
QByteArray loopingPdf() {
  // Objects are numbered by position plus one, which the references inside them rely on: 1 is the
  // catalogue, 2 the pages node, 3 its kid.
  const QList<QByteArray> objects{"<</Type/Catalog/Pages 2 0 R>>",
                                  "<</Type/Pages/Kids[3 0 R]/Count 1>>",
                                  "<</Type/Pages/Parent 2 0 R/Kids[2 0 R]/Count 1>>"};
  QByteArray out("%PDF-1.4\n");
  QList<qsizetype> offsets;
  for (int i = 0; i < objects.size(); ++i) {
    // The offset is taken before the object is appended, so it is the byte where its obj line
    // starts; the first is 9, the length of the header line.
    offsets << out.size();
    out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const qsizetype xref = out.size();
  // The table has one more entry than there are objects because entry 0 is the free-list head, so
  // three objects give a subsection header of 0 4.
  out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
  // Each in-use entry is a ten-digit zero-padded offset, generation 00000 and n, keeping every
  // entry the same width.
  for (qsizetype at : offsets)
    out += QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
  // Size repeats the table's entry count and startxref holds the byte offset of the xref keyword
  // taken above.
  out += "trailer\n<</Size " + QByteArray::number(objects.size() + 1) +
         "/Root 1 0 R>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  return out;
}

// How many lines a file holds (0 when it is missing).
int ReadFileLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return 0;
  // Counts newline bytes, so a last line without one is not counted; the counting helper script
  // writes one full line per run.
  return int(file.readAll().count('\n'));
}

// An uncompressed grey TIFF holding one page per size, each page a flat shade.
QByteArray multiPageTiff(const QList<QSize>& pages) {
  // Little-endian TIFF header; the u16 and u32 lambdas write low byte first to match it.
  QByteArray out("II*\0", 4);
  auto u16 = [](QByteArray& b, quint16 v) {
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
  };
  auto u32 = [&u16](QByteArray& b, quint32 v) {
    u16(b, quint16(v & 0xFFFF));
    u16(b, quint16(v >> 16));
  };
  // The first directory starts straight after the eight-byte header.
  u32(out, 8);
  for (int i = 0; i < pages.size(); ++i) {
    const QSize size = pages[i];
    const quint32 pixels = quint32(size.width() * size.height());
    const quint32 ifd = quint32(out.size());
    const quint32 entries = 8;
    // A directory is a two-byte count, eight twelve-byte entries and a four-byte link, with the
    // pixels right after it; for a first 8 × 6 page the directory sits at 8, the pixels at 8 + 2 +
    // 96 + 4 = 110, and with 48 pixels the next directory at 158.
    const quint32 data = ifd + 2 + entries * 12 + 4;
    // An odd pixel count adds one pad byte so the next directory starts on an even offset; the
    // last page links to 0, ending the chain.
    const quint32 next = i + 1 < pages.size() ? data + pixels + (pixels & 1) : 0;
    u16(out, entries);
    const quint32 tags[][3] = {{256, 3, quint32(size.width())},
                               {257, 3, quint32(size.height())},
                               {258, 3, 8},
                               {259, 3, 1},
                               {262, 3, 1},
                               {273, 4, data},
                               {278, 3, quint32(size.height())},
                               {279, 4, pixels}};
    for (const auto& tag : tags) {
      u16(out, quint16(tag[0]));
      u16(out, quint16(tag[1]));
      u32(out, 1);
      // Type 3 values are two bytes, written into the four-byte value field followed by two zero
      // bytes; type 4 values fill the field.
      if (tag[1] == 3) {
        u16(out, quint16(tag[2]));
        u16(out, 0);
      } else {
        u32(out, tag[2]);
      }
    }
    u32(out, next);
    // Each page is one byte value per pixel, 40 plus 60 per page index, so consecutive pages have
    // different shades.
    out.append(QByteArray(int(pixels), char(40 + 60 * i)));
    if (pixels & 1)
      out.append('\0');
  }
  return out;
}

// Object names of the five displays; each show must leave only the expected one visible.
const QStringList kDisplays = {QStringLiteral("Panel_RTF"), QStringLiteral("WebBrowser1"),
                               QStringLiteral("AcroPDF1"), QStringLiteral("Panel_image"),
                               QStringLiteral("JvAnimate1")};

QWidget* child(ViewerWindow& viewer, const QString& name) {
  return viewer.findChild<QWidget*>(name);
}

// Makes the fixture for a file name from its extension.
void makeFixture(ViewerHarness& h, const QString& name) {
  const QString path = h.path(name);
  // The extension is the text after the last dot, lowercased, so lettre.RTF gets the RTF fixture;
  // an extension with no branch, such as htm, writes nothing.
  const QString ext = name.section(QLatin1Char('.'), -1).toLower();
  if (ext == QLatin1String("txt"))
    writeFile(path, "Compte rendu\r\nPatiente : H\xe9l\xe8ne DUPONT\r\n");
  else if (ext == QLatin1String("rtf"))
    writeFile(path, "{\\rtf1\\ansi Lettre du {\\b Docteur} MARTIN\\par}");
  else if (ext == QLatin1String("html"))
    writeFile(path, "<html><body><h1>Résultats</h1><p>Madame DUPONT</p>"
                    "<img src=\"http://example.invalid/track.png\"></body></html>");
  else if (ext == QLatin1String("eml"))
    writeFile(path,
              "From: Dr Martin <martin@example.invalid>\r\nTo: cabinet@example.invalid\r\n"
              "Subject: Compte rendu DUPONT\r\nDate: Tue, 1 Feb 2011 09:03:04 +0100\r\n"
              "Content-Type: text/plain; charset=utf-8\r\n\r\nBonjour, voici le compte rendu.\r\n");
  else if (ext == QLatin1String("pdf"))
    writePdf(path, {{QStringLiteral("Bonjour Madame DUPONT")}});
  else if (ext == QLatin1String("jpg") || ext == QLatin1String("png") ||
           ext == QLatin1String("bmp"))
    stripes(64, 48).save(path);
  else if (ext == QLatin1String("avi"))
    writeFile(path, mjpegAvi(64, 48, 10, 10));
  else if (ext == QLatin1String("tif"))
    writeFile(path, multiPageTiff({QSize(8, 6), QSize(6, 8)}));
}
} // namespace

class TestViewer : public QObject {
  Q_OBJECT
private slots:
  // Each row gives the file, the kind asked for, the caption and the one display that must be
  // visible; plain and rich text share a caption and the rich panel, and pages and mails share the
  // browser.
  void eachActionShowsItsDisplay_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<DisplayKind>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("front");
    QTest::newRow("text") << "note.txt" << DisplayKind::PlainText << "TEXTE BRUT"
                          << "Panel_RTF";
    QTest::newRow("rtf") << "lettre.rtf" << DisplayKind::RichText << "TEXTE BRUT"
                         << "Panel_RTF";
    // A Word document comes in already converted by the intake: its RTF.
    QTest::newRow("word") << "lettre.RTF" << DisplayKind::Word << "DOCT"
                          << "Panel_RTF";
    QTest::newRow("html") << "page.html" << DisplayKind::WebPage << "PAGE WEB"
                          << "WebBrowser1";
    QTest::newRow("eml") << "mail.eml" << DisplayKind::WebPage << "PAGE WEB"
                         << "WebBrowser1";
    QTest::newRow("pdf") << "scan.pdf" << DisplayKind::Pdf << "PDF"
                         << "AcroPDF1";
    QTest::newRow("jpg") << "echo.jpg" << DisplayKind::Picture << "IMAGE"
                         << "Panel_image";
    QTest::newRow("png") << "echo.png" << DisplayKind::Picture << "IMAGE"
                         << "Panel_image";
    QTest::newRow("bmp") << "echo.bmp" << DisplayKind::Picture << "IMAGE"
                         << "Panel_image";
    QTest::newRow("avi") << "clip.avi" << DisplayKind::Video << "VIDEO"
                         << "JvAnimate1";
    QTest::newRow("tif") << "fax.tif" << DisplayKind::Picture << "IMAGE"
                         << "Panel_image";
  }
  void eachActionShowsItsDisplay() {
    QFETCH(QString, file);
    QFETCH(DisplayKind, kind);
    QFETCH(QString, caption);
    QFETCH(QString, front);
    ViewerHarness h;
    ViewerWindow& viewer = h.make();
    // Shown before the call so each child's isVisible reflects what showDocument chose.
    viewer.show();
    makeFixture(h, file);
    h.setDocument(file);
    viewer.prepareDisplays();
    const Result result = viewer.showDocument(kind);
    QVERIFY2(result.ok(), qPrintable(result.error()));
    QCOMPARE(viewer.windowTitle(), caption);
    for (const QString& name : kDisplays) {
      QWidget* w = child(viewer, name);
      QVERIFY2(w, qPrintable(name));
      QCOMPARE(w->isVisible(), name == front);
    }
    // The console strip stays hidden whatever the kind.
    QVERIFY(!viewer.memo()->isVisible());
    QVERIFY(h.prompter.errors.isEmpty());
    // Only text displays are read back; the two names together cover the text fixture and the RTF
    // fixture.
    if (front == QLatin1String("Panel_RTF")) {
      const QString text = viewer.richEdit()->toPlainText();
      QVERIFY2(text.contains(QStringLiteral("DUPONT")) || text.contains(QStringLiteral("MARTIN")),
               qPrintable(text));
    }
  }

  void failuresLeaveTheErrorForTheIntake_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes"); // empty: the file is missing
    QTest::addColumn<DisplayKind>("kind");
    QTest::addColumn<QString>("message");
    const QByteArray none;
    QTest::newRow("missing text") << "absent.txt" << none << DisplayKind::PlainText
                                  << "Le fichier spécifié est introuvable.";
    QTest::newRow("missing rtf") << "absent.rtf" << none << DisplayKind::RichText
                                 << "Le fichier spécifié est introuvable.";
    QTest::newRow("missing pdf") << "absent.pdf" << none << DisplayKind::Pdf
                                 << "Le fichier spécifié est introuvable.";
    QTest::newRow("missing image")
        << "absent.jpg" << none << DisplayKind::Picture << "Le fichier spécifié est introuvable.";
    QTest::newRow("missing clip") << "absent.avi" << none << DisplayKind::Video
                                  << "Le fichier spécifié est introuvable.";
    QTest::newRow("missing page") << "absent.htm" << none << DisplayKind::WebPage
                                  << "Le fichier spécifié est introuvable.";
    // The returned error must contain the row's message: undecodable bytes read as an illegible
    // picture, and the oversized PNG is refused with its stated size.
    QTest::newRow("broken picture") << "broken.jpg" << QByteArray("this is no picture at all")
                                    << DisplayKind::Picture << "Image illisible";
    QTest::newRow("bitmap bomb") << "bomb.bmp" << bombBitmap() << DisplayKind::Picture
                                 << "Image illisible";
    QTest::newRow("png bomb") << "bomb.png" << bombPng() << DisplayKind::Picture
                              << "50000 × 50000 points, trop grande";
    // A header with nothing after it must give the PDF display's own error text.
    QTest::newRow("not a pdf") << "broken.pdf" << QByteArray("%PDF-1.4\n% nothing else\n")
                               << DisplayKind::Pdf << PdfDisplay::errorMessage();
  }
  void failuresLeaveTheErrorForTheIntake() {
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(DisplayKind, kind);
    QFETCH(QString, message);
    ViewerHarness h;
    ViewerWindow& viewer = h.make();
    if (!bytes.isEmpty())
      writeFile(h.path(file), bytes);
    h.setDocument(file);
    // The timer bounds the whole call, so a picture that was decoded instead of refused would show
    // up as a slow call.
    QElapsedTimer timer;
    timer.start();
    const Result result = viewer.showDocument(kind);
    QVERIFY(!result.ok());
    QVERIFY2(result.error().contains(message), qPrintable(result.error()));
    QVERIFY(timer.elapsed() < 5000); // refused, not decoded
    // The window was never shown and a failure does not show it.
    QVERIFY(!viewer.isVisible());
  }

  void truncatedPdfIsRefused() {
    ViewerHarness h;
    ViewerWindow& viewer = h.make();
    writePdf(h.path(QStringLiteral("full.pdf")), {{QStringLiteral("Bonjour")}});
    QFile full(h.path(QStringLiteral("full.pdf")));
    QVERIFY(full.open(QIODevice::ReadOnly));
    // Keeps only the first 60 bytes of a valid one-page PDF, and the exact refusal text is
    // required.
    writeFile(h.path(QStringLiteral("cut.pdf")), full.read(60));
    h.setDocument(QStringLiteral("cut.pdf"));
    const Result result = viewer.showDocument(DisplayKind::Pdf);
    QVERIFY(!result.ok());
    QCOMPARE(result.error(), QStringLiteral("Le document PDF n'a pas pu être affiché."));
  }

  // A PDF is opened by the helper program first. One it cannot open in time
  // (a page tree that loops, or a helper that hangs) is refused with a clear
  // message and never opened in the window's process, and the window's
  // events go on while the helper works.
  void pdfThatHoldsItsReaderIsRefused_data() {
    // stuckHelper swaps in a script that outlasts the limit with a bare header as document, so the
    // timeout alone refuses it.
    QTest::addColumn<QByteArray>("pdf");
    QTest::addColumn<bool>("stuckHelper");
    QTest::newRow("page tree that loops") << loopingPdf() << false;
    QTest::newRow("helper that never answers") << QByteArray("%PDF-1.4\n") << true;
  }
  void pdfThatHoldsItsReaderIsRefused() {
    QFETCH(QByteArray, pdf);
    QFETCH(bool, stuckHelper);
    ViewerHarness h;
    ViewerWindow& viewer = h.make();
    QString helper;
    if (stuckHelper) {
      helper = h.path(QStringLiteral("stuck.sh"));
      // exec replaces the shell with sleep, so the process being waited on is the sleeping one and
      // it never answers.
      writeFile(helper, "#!/bin/sh\nexec sleep 60\n");
      // Owner read and execute are enough for the viewer to run the script.
      QFile::setPermissions(helper, QFile::ReadOwner | QFile::ExeOwner);
    }
    // The second argument is the limit in milliseconds; 1500 is what the elapsed-time check below
    // brackets between 1400 and 5000.
    viewer.pdfDisplay()->setOpenCheck(helper, 1500);
    // A good letter first: what it showed must not stay.
    writePdf(h.path(QStringLiteral("bon.pdf")), {{QStringLiteral("Bonjour")}});
    h.setDocument(QStringLiteral("bon.pdf"));
    // With the stuck helper the good letter would time out as well, so it is shown only in the
    // looping case.
    if (!stuckHelper)
      QVERIFY(viewer.showDocument(DisplayKind::Pdf).ok());
    writeFile(h.path(QStringLiteral("piege.pdf")), pdf);
    h.setDocument(QStringLiteral("piege.pdf"));
    int ticks = 0;
    // A 20 ms timer counts ticks during showDocument; at least 10 ticks over at least 1.4 seconds
    // show that events were still delivered while the helper ran.
    QTimer tick;
    connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(20);
    QElapsedTimer timer;
    timer.start();
    const Result result = viewer.showDocument(DisplayKind::Pdf);
    const qint64 took = timer.elapsed();
    QVERIFY(!result.ok());
    // The message names the refused file and calls it damaged.
    QVERIFY2(result.error().contains(QStringLiteral("piege.pdf")) &&
                 result.error().contains(QStringLiteral("endommagé")),
             qPrintable(result.error()));
    QVERIFY2(took >= 1400 && took < 5000, qPrintable(QString::number(took)));
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks))); // the window kept going
    // No page of the earlier good letter remains loaded.
    QCOMPARE(viewer.pdfDisplay()->document()->pageCount(), 0);
    // A resize does not try the refused file again.
    timer.restart();
    viewer.resize(viewer.width() + 20, viewer.height());
    QTest::qWait(50);
    QVERIFY(timer.elapsed() < 1000);
    // The refusal is returned, not prompted, and the resize raised nothing either.
    QCOMPARE(h.prompter.errors, QStringList());
  }

  // The helper's verdict holds for the file it opened: a reload of the same
  // file is not checked again, a changed file is.
  void pdfCheckedOncePerFile() {
    ViewerHarness h;
    ViewerWindow& viewer = h.make();
    const QString counter = h.path(QStringLiteral("runs"));
    const QString helper = h.path(QStringLiteral("counting.sh"));
    // The script appends one line to the counter file per run, then execs the reader named by
    // QUORVANE_PDF_READER with the same arguments, so runs can be counted while the verdict stays
    // the reader's.
    writeFile(helper, "#!/bin/sh\necho run >> '" + counter.toUtf8() + "'\nexec '" +
                          qgetenv("QUORVANE_PDF_READER") + "' \"$@\"\n");
    QFile::setPermissions(helper, QFile::ReadOwner | QFile::ExeOwner);
    viewer.pdfDisplay()->setOpenCheck(helper, 10000);
    writePdf(h.path(QStringLiteral("a.pdf")), {{QStringLiteral("Un")}});
    h.setDocument(QStringLiteral("a.pdf"));
    QVERIFY(viewer.showDocument(DisplayKind::Pdf).ok());
    QVERIFY(viewer.pdfDisplay()->reload(h.path(QStringLiteral("a.pdf"))).ok());
    // showDocument plus a reload of the unchanged file ran the helper only once.
    QCOMPARE(ReadFileLines(counter), 1);
    // Rewriting the file with two pages changes it, so the next reload runs the helper again and
    // shows both pages.
    writePdf(h.path(QStringLiteral("a.pdf")), {{QStringLiteral("Un")}, {QStringLiteral("Deux")}});
    QVERIFY(viewer.pdfDisplay()->reload(h.path(QStringLiteral("a.pdf"))).ok());
    QCOMPARE(ReadFileLines(counter), 2);
    QCOMPARE(viewer.pdfDisplay()->document()->pageCount(), 2);
  }

  void textShowsCharactersAsTheyAre() {
    ViewerHarness h;
    ViewerWindow& viewer = h.make();
    // An RTF stored as .TXT shows its control words; Windows-1252 accents
    // are read as such.
    writeFile(h.path(QStringLiteral("lettre.txt")), "{\\rtf1\\ansi {\\b Gras} \xe9t\xe9}");
    h.setDocument(QStringLiteral("lettre.txt"));
    QVERIFY(viewer.showDocument(DisplayKind::PlainText).ok());
    QCOMPARE(viewer.richEdit()->toPlainText(), QStringLiteral("{\\rtf1\\ansi {\\b Gras} été}"));
    // A plain text stored as .RTF is shown as text by the rich display.
    writeFile(h.path(QStringLiteral("plain.rtf")), "Simple note\r\nsecond line");
    h.setDocument(QStringLiteral("plain.rtf"));
    QVERIFY(viewer.showDocument(DisplayKind::RichText).ok());
    // CRLF line ends come back as single newlines.
    QCOMPARE(viewer.richEdit()->toPlainText(), QStringLiteral("Simple note\nsecond line"));
    // And RTF under .RTF is interpreted.
    writeFile(h.path(QStringLiteral("rich.rtf")),
              "{\\rtf1\\ansi Lettre du {\\b Docteur} MARTIN\\par}");
    h.setDocument(QStringLiteral("rich.rtf"));
    QVERIFY(viewer.showDocument(DisplayKind::RichText).ok());
    QVERIFY(
        viewer.richEdit()->toPlainText().startsWith(QStringLiteral("Lettre du Docteur MARTIN")));
    QTextCursor cursor(viewer.richEdit()->document());
    cursor.setPosition(13); // inside "Docteur"
    // "Lettre du " is ten characters, so the bold word starts at 10 and position 13 reads its
    // third letter.
    QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Bold));
  }

  void pasteKeepsWhatWasPasted() {
    ViewerHarness h;
    ViewerWindow& viewer = h.make();
    // For pasted text the path names a file that does not exist, and showing still succeeds with
    // what the editor already holds.
    h.state.document.source = DocumentSource::PastedText;
    h.state.document.path = h.path(QStringLiteral("moved-away.pdf"));
    viewer.richEdit()->setHtml(QStringLiteral("<b>Collé</b> depuis le logiciel"));
    QVERIFY(viewer.showDocument(DisplayKind::RichText).ok());
    QCOMPARE(viewer.richEdit()->toPlainText(), QStringLiteral("Collé depuis le logiciel"));
    QVERIFY(child(viewer, QStringLiteral("Panel_RTF"))->isVisibleTo(&viewer));
    QCOMPARE(viewer.windowTitle(), QStringLiteral("TEXTE BRUT"));
  }

  void webPagesFetchNothing() {
    ViewerHarness h;
    ViewerWindow& viewer = h.make();
    makeFixture(h, QStringLiteral("page.html"));
    h.setDocument(QStringLiteral("page.html"));
    QVERIFY(viewer.showDocument(DisplayKind::WebPage).ok());
    auto* browser = viewer.findChild<SafeTextBrowser*>(QStringLiteral("WebBrowser1"));
    QVERIFY(browser);
    QVERIFY(browser->toPlainText().contains(QStringLiteral("Madame DUPONT")));
    // The remote picture is refused: asked for, it comes back empty.
    const QVariant remote = browser->loadResource(
        QTextDocument::ImageResource, QUrl(QStringLiteral("http://example.invalid/track.png")));
    // Either an invalid variant or empty bytes counts as the refusal.
    QVERIFY(!remote.isValid() || remote.toByteArray().isEmpty());
  }

  void pdfSelectionIsCopied() {
    ViewerHarness h;
    ViewerWindow& viewer = h.make();
    writePdf(h.path(QStringLiteral("lettre.pdf")),
             {{QStringLiteral("Bonjour Madame DUPONT"), QStringLiteral("née le 12/03/1975")}});
    h.setDocument(QStringLiteral("lettre.pdf"));
    // A large shown window gets the page laid out so the computed press point falls inside the
    // viewport.
    viewer.resize(1000, 800);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QVERIFY(viewer.showDocument(DisplayKind::Pdf).ok());
    QApplication::processEvents();
    PdfTextView* view = viewer.pdfDisplay()->view();
    QPdfDocument* doc = viewer.pdfDisplay()->document();
    const QString all = doc->getAllText(0).text();
    const int start = int(all.indexOf(QStringLiteral("Madame")));
    // The index of the word's last letter: a six-letter word starting at k ends at k + 5.
    const int end = int(all.indexOf(QStringLiteral("DUPONT"))) + 5;
    QVERIFY(start >= 0);
    // Centres of one-character selections give a press point on the first letter and a release
    // point on the last, mapped from page to viewport coordinates.
    const QRectF first = doc->getSelectionAtIndex(0, start, 1).boundingRectangle();
    const QRectF last = doc->getSelectionAtIndex(0, end, 1).boundingRectangle();
    const QPoint from = view->mapFromPage(0, first.center()).toPoint();
    const QPoint to = view->mapFromPage(0, last.center()).toPoint();
    QVERIFY(view->viewport()->rect().contains(from));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    // An intermediate move makes the drag pass through real motion before reaching the end point.
    QTest::mouseMove(view->viewport(), (from + to) / 2);
    QTest::mouseMove(view->viewport(), to);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
    QCOMPARE(view->selectedText(), QStringLiteral("Madame DUPONT"));
    QApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Madame DUPONT"));

    // A press beside the text takes the nearest character: from the left
    // margin to past the line's end selects the whole line.
    const QRectF lineStart = doc->getSelectionAtIndex(0, 0, 1).boundingRectangle();
    // Points 30 units left of the line's first character and 60 right of the last selected letter,
    // both on the text's vertical centre.
    const QPoint margin =
        view->mapFromPage(0, QPointF(lineStart.left() - 30, lineStart.center().y())).toPoint();
    const QPoint beyond =
        view->mapFromPage(0, QPointF(last.right() + 60, last.center().y())).toPoint();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, margin);
    QTest::mouseMove(view->viewport(), beyond);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, beyond);
    // Trimmed because a selection taken past the line's end may carry trailing whitespace.
    QCOMPARE(view->selectedText().trimmed(), QStringLiteral("Bonjour Madame DUPONT"));
  }

  void pdfResizeKeepsThePlace() {
    ViewerHarness h;
    ViewerWindow& viewer = h.make();
    QList<QStringList> pages;
    for (int i = 1; i <= 6; ++i)
      pages << QStringList{QStringLiteral("Page %1").arg(i)};
    writePdf(h.path(QStringLiteral("long.pdf")), pages);
    h.setDocument(QStringLiteral("long.pdf"));
    viewer.resize(900, 700);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QVERIFY(viewer.showDocument(DisplayKind::Pdf).ok());
    QApplication::processEvents();
    PdfTextView* view = viewer.pdfDisplay()->view();
    // Scroll to the middle of the fourth page.
    const QRectF fourth = view->pageRectInViewport(3);
    // Adding the page's top and half its height to the current value brings the middle of the
    // fourth page, index 3, to the viewport's top edge.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() +
                                        int(fourth.top() + fourth.height() / 2));
    QPointF before;
    // pageAt also fills in the page point under the viewport's top-left corner, compared after the
    // resize.
    QCOMPARE(view->pageAt(QPointF(0, 0), &before), 3);
    viewer.resize(1200, 800);
    // Waits until the first page is laid out wider than the fourth was, so the layout for the new
    // size has run.
    QTRY_VERIFY(view->pageRectInViewport(0).width() > fourth.width());
    QApplication::processEvents();
    QPointF after;
    QCOMPARE(view->pageAt(QPointF(0, 0), &after), 3);
    // The same page point must stay at the top edge within 5 units.
    QVERIFY2(qAbs(after.y() - before.y()) < 5,
             qPrintable(QStringLiteral("%1 → %2").arg(before.y()).arg(after.y())));
  }

  void ctrlWheelZooms() {
    ViewerHarness h;
    ViewerWindow& viewer = h.make();
    writePdf(h.path(QStringLiteral("z.pdf")), {{QStringLiteral("Zoom")}});
    h.setDocument(QStringLiteral("z.pdf"));
    viewer.show();
    QVERIFY(viewer.showDocument(DisplayKind::Pdf).ok());
    PdfTextView* view = viewer.pdfDisplay()->view();
    const qreal before = view->pageRectInViewport(0).width();
    // A delta of 240 is two wheel steps of 120 upward with Ctrl held; the page must grow by more
    // than 20 %.
    QWheelEvent wheel(QPointF(50, 50), view->viewport()->mapToGlobal(QPointF(50, 50)), {},
                      QPoint(0, 240), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    QVERIFY(view->pageRectInViewport(0).width() > before * 1.2);
  }

  // A scanned letter is never distorted: fitted at its proportions unless
  // "Etirer" is ticked; at its real size the scroll bars reach all of it.
  void imageModes() {
    ViewerHarness h;
    ViewerWindow& viewer = h.make();
    viewer.resize(900, 700);
    viewer.show();
    // A 1600 × 400 picture is wider than the 900-pixel window, so fitting must shrink it and real
    // size must scroll.
    stripes(1600, 400).save(h.path(QStringLiteral("large.png")));
    h.setDocument(QStringLiteral("large.png"));
    QVERIFY(viewer.showDocument(DisplayKind::Picture).ok());
    QApplication::processEvents();
    ImageDisplay* image = viewer.imageDisplay();
    QStringList items;
    for (QAction* a : image->popup()->actions())
      items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(items,
             (QStringList{"Editer", "-", "Etirer", QString::fromUtf8("Taille réelle (100 %)")}));
    auto* stretch = image->popup()->findChild<QAction*>(QStringLiteral("chk_Stretch"));
    auto* realSize = image->popup()->findChild<QAction*>(QStringLiteral("chk_RealSize"));
    QVERIFY(!stretch->isChecked());
    QCOMPARE(image->imageView()->mode(), ImageView::Mode::Fit);
    const QRect fitted = image->imageView()->pictureRect();
    QVERIFY(fitted.width() <= image->imageView()->width());
    QVERIFY(qAbs(fitted.width() - 4 * fitted.height()) <= 4); // 1600 × 400 keeps its shape
    QVERIFY(image->scrollArea()->horizontalScrollBar()->maximum() == 0);

    stretch->trigger();
    QCOMPARE(image->imageView()->mode(), ImageView::Mode::Stretch);
    // Stretch fills the view's whole rectangle, ignoring the proportions.
    QCOMPARE(image->imageView()->pictureRect(), image->imageView()->rect());
    stretch->trigger();
    QCOMPARE(image->imageView()->mode(), ImageView::Mode::Fit);

    realSize->trigger();
    QApplication::processEvents();
    QCOMPARE(image->imageView()->mode(), ImageView::Mode::RealSize);
    // At real size the view widget itself takes the picture's size, which is what lets the scroll
    // area scroll.
    QCOMPARE(image->imageView()->size(), QSize(1600, 400));
    QVERIFY(image->scrollArea()->horizontalScrollBar()->maximum() > 0);
    stretch->trigger(); // one or the other
    QVERIFY(!realSize->isChecked());

    image->popup()->findChild<QAction*>(QStringLiteral("Editer"))->trigger();
    // Editer hands the document's path to the shell once.
    QCOMPARE(h.shell->opens, QStringList{h.state.document.path});
  }

  // Faxes and scanners send several pages in one TIFF.
  void tiffPageByPage() {
    ViewerHarness h;
    ViewerWindow& viewer = h.make();
    viewer.show();
    // Three pages of different sizes, so each page shown can be told by its size.
    writeFile(h.path(QStringLiteral("fax.tif")),
              multiPageTiff({QSize(30, 20), QSize(20, 40), QSize(10, 10)}));
    h.setDocument(QStringLiteral("fax.tif"));
    QVERIFY(viewer.showDocument(DisplayKind::Picture).ok());
    ImageDisplay* image = viewer.imageDisplay();
    QCOMPARE(image->pageCount(), 3);
    QCOMPARE(image->imageView()->image().size(), QSize(30, 20));
    auto* next = viewer.findChild<QAbstractButton*>(QStringLiteral("PageSuivante"));
    auto* label = viewer.findChild<QLabel*>(QStringLiteral("NumeroPage"));
    QVERIFY(next && next->isVisible());
    // Pages are counted from 1 in the label.
    QCOMPARE(label->text(), QStringLiteral("Page 1 / 3"));
    next->click();
    QCOMPARE(image->imageView()->image().size(), QSize(20, 40));
    next->click();
    QCOMPARE(label->text(), QStringLiteral("Page 3 / 3"));
    QVERIFY(!next->isEnabled());
    // A one-page picture shows no page bar.
    makeFixture(h, QStringLiteral("echo.png"));
    h.setDocument(QStringLiteral("echo.png"));
    QVERIFY(viewer.showDocument(DisplayKind::Picture).ok());
    // Showing a one-page PNG hides the page bar the TIFF had shown.
    QVERIFY(!next->isVisible());
  }

  // Nothing of the previous document stays: bold of a letter does not leak
  // into the next text, nor its caption into a clip.
  void everyDisplayStartsClean() {
    ViewerHarness h;
    ViewerWindow& viewer = h.make();
    viewer.show();
    // The RTF ends inside a bold group that is never closed, so the caret at its end carries bold.
    writeFile(h.path(QStringLiteral("gras.rtf")), "{\\rtf1 debut {\\b GRAS");
    h.setDocument(QStringLiteral("gras.rtf"));
    QVERIFY(viewer.showDocument(DisplayKind::RichText).ok());
    viewer.richEdit()->moveCursor(QTextCursor::End);
    QVERIFY(viewer.richEdit()->currentCharFormat().fontWeight() >= QFont::Bold);
    makeFixture(h, QStringLiteral("note.txt"));
    h.setDocument(QStringLiteral("note.txt"));
    QVERIFY(viewer.showDocument(DisplayKind::PlainText).ok());
    const QTextDocument* text = viewer.richEdit()->document();
    // Each block's format, the format at each block's start and then the editor's current format
    // are checked, since any of them could keep the bold.
    for (QTextBlock b = text->begin(); b.isValid(); b = b.next())
      QVERIFY2(b.charFormat().fontWeight() < QFont::Bold &&
                   QTextCursor(b).charFormat().fontWeight() < QFont::Bold,
               qPrintable(b.text()));
    QVERIFY(viewer.richEdit()->currentCharFormat().fontWeight() < QFont::Bold);
  }

  // A letter's metafile logo: the letter shows at once with a box, the
  // picture replaces the box when the renderer answers, and an answer coming
  // after the secretary moved on touches nothing.
  void metafileLogosArriveLater_data() {
    QTest::addColumn<bool>("movedOn");
    QTest::newRow("still on the letter") << false;
    QTest::newRow("another document shown meanwhile") << true;
  }
  void metafileLogosArriveLater() {
    QFETCH(bool, movedOn);
    // Answers only when told to, as LibreOffice answers later.
    struct DeferredRenderer final : MetafileRenderer {
      QList<QByteArray> asked;
      QList<std::function<void(const QImage&)>> answers;
      void render(const QByteArray& metafile, std::function<void(const QImage&)> done) override {
        asked << metafile;
        answers << std::move(done);
      }
    } renderer;
    ViewerHarness h;
    // The renderer is installed on the platform before the window is made.
    h.platform.metafiles = &renderer;
    ViewerWindow& viewer = h.make();
    // A short metafile header padded with zeros; only its arrival at the renderer is checked.
    const QByteArray wmf = QByteArray::fromHex("010009000003") + QByteArray(12, '\0');
    writeFile(h.path(QStringLiteral("logo.rtf")),
              "{\\rtf1 En-t\\'eate {\\pict\\wmetafile8\\picwgoal1440\\pichgoal720 " + wmf.toHex() +
                  "} Madame DUPONT\\par}");
    h.setDocument(QStringLiteral("logo.rtf"));
    QVERIFY(viewer.showDocument(DisplayKind::RichText).ok());
    QVERIFY(viewer.richEdit()->toPlainText().contains(QStringLiteral("Madame DUPONT")));
    QCOMPARE(renderer.asked.size(), 1);
    // endsWith because what reaches the renderer may carry bytes ahead of the embedded data.
    QVERIFY(renderer.asked[0].endsWith(wmf));
    // QPointer so a replaced document reads as gone rather than dangling.
    QPointer<QTextDocument> letter(viewer.richEdit()->document());
    QString logo;
    // The logo is the image-format fragment; its name keys the document resource holding the box
    // shown meanwhile.
    for (QTextBlock b = letter->begin(); b.isValid(); b = b.next())
      for (auto it = b.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat())
          logo = it.fragment().charFormat().toImageFormat().name();
    QVERIFY(!logo.isEmpty());
    const QImage box = letter->resource(QTextDocument::ImageResource, QUrl(logo)).value<QImage>();

    if (movedOn) {
      makeFixture(h, QStringLiteral("note.txt"));
      h.setDocument(QStringLiteral("note.txt"));
      QVERIFY(viewer.showDocument(DisplayKind::PlainText).ok());
    }
    QImage drawn(96, 48, QImage::Format_RGB32);
    drawn.fill(Qt::red);
    // Calling the stored callback delivers the renderer's late answer.
    renderer.answers[0](drawn);
    if (movedOn) {
      // The late answer must not reach the note's document, which has no such resource.
      QVERIFY(viewer.richEdit()->toPlainText().startsWith(QStringLiteral("Compte rendu")));
      QVERIFY(viewer.richEdit()
                  ->document()
                  ->resource(QTextDocument::ImageResource, QUrl(logo))
                  .value<QImage>()
                  .isNull());
    } else {
      QCOMPARE(viewer.richEdit()->document(), letter.data());
      const QImage shown =
          letter->resource(QTextDocument::ImageResource, QUrl(logo)).value<QImage>();
      QVERIFY(shown != box);
      // The box is replaced by exactly the drawn image.
      QCOMPARE(shown, drawn);
    }
  }

  // The forwarded lab result can be opened, saved and filed on its own.
  void mailAttachmentsOpenSaveAndFile() {
    ViewerHarness h;
    ViewerWindow& viewer = h.make();
    QVERIFY(QFile::copy(testDataPath(QStringLiteral("mail/forwarded.eml")),
                        h.path(QStringLiteral("mail.eml"))));
    h.setDocument(QStringLiteral("mail.eml"));
    QVERIFY(viewer.showDocument(DisplayKind::WebPage).ok());
    HtmlDisplay* web = viewer.webDisplay();
    const QByteArray pdf("%PDF-1.4\n% resultat\n%%EOF\n");
    auto menuItems = [web] {
      QStringList items;
      for (QAction* a : web->attachmentMenu(0)->actions())
        items << a->text();
      return items;
    };
    QCOMPARE(menuItems(), (QStringList{"Ouvrir", QString::fromUtf8("Enregistrer sous…")}));
    // An index with no attachment gives no menu.
    QVERIFY(!web->attachmentMenu(7));

    // Opened from a private copy, never from beside the mail.
    QVERIFY(web->openAttachment(0).ok());
    QCOMPARE(h.shell->opens.size(), 1);
    const QString copy = h.shell->opens[0];
    QCOMPARE(QFileInfo(copy).fileName(), QStringLiteral("resultat.pdf"));
    // The opened copy lies outside the harness folder, and its folder denies group read and other
    // read and write.
    QVERIFY(!copy.startsWith(h.path(QString())));
    QCOMPARE(QFileInfo(QFileInfo(copy).path()).permissions() &
                 (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    QFile opened(copy);
    QVERIFY(opened.open(QIODevice::ReadOnly));
    QCOMPARE(opened.readAll(), pdf);
    // Opened twice, the first copy stays as the desktop program has it.
    QVERIFY(web->openAttachment(0).ok());
    QVERIFY(h.shell->opens[1] != copy);

    const QString target = h.path(QStringLiteral("saved/resultat-dupont.pdf"));
    QDir().mkpath(QFileInfo(target).path());
    // The save dialog takes the next queued answer; the recorded dialog is its title and the
    // proposed path beside the mail, joined by a bar.
    h.prompter.saveAnswers.enqueue(target);
    QVERIFY(web->saveAttachment(0).ok());
    QCOMPARE(h.prompter.saveDialogs, QStringList{QString::fromUtf8("Enregistrer la pièce jointe|") +
                                                 h.path(QStringLiteral("resultat.pdf"))});
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), pdf);
    h.prompter.saveAnswers.enqueue(std::nullopt); // cancelled: nothing written, no error
    QVERIFY(web->saveAttachment(0).ok());

    QStringList filed;
    // The filing item appears in the menu only once a filer is set.
    web->setAttachmentFiler([&filed](const QString& file) { filed << file; });
    QCOMPARE(menuItems().last(), QStringLiteral("Classer dans le dossier du patient"));
    QVERIFY(web->fileAttachment(0).ok());
    QCOMPARE(filed.size(), 1);
    // A copy of its own, keeping the attachment's extension for the filed name.
    QVERIFY2(QFileInfo(filed[0]).fileName().endsWith(QLatin1String(".pdf")), qPrintable(filed[0]));
    // The filed copy is distinct from every copy handed to the shell.
    QVERIFY(!h.shell->opens.contains(filed[0]));
    QFile handed(filed[0]);
    QVERIFY(handed.open(QIODevice::ReadOnly));
    QCOMPARE(handed.readAll(), pdf);
    QVERIFY(h.prompter.errors.isEmpty());
  }

  // A pipe or a device named like a document is refused at once, never read;
  // a huge text is shown in part, with a note.
  void hostileTextFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe") << "fifo";
    QTest::newRow("link to /dev/zero") << "zero";
  }
  void hostileTextFiles() {
    QFETCH(QString, kind);
    ViewerHarness h;
    ViewerWindow& viewer = h.make();
    const QString path = h.path(QStringLiteral("piege.txt"));
    // A read from a fifo blocks while no writer is present and /dev/zero never ends, so both must
    // be refused from the file's type before any read.
    if (kind == QLatin1String("fifo"))
      QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
      QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    h.setDocument(QStringLiteral("piege.txt"));
    // Both text kinds are checked on the same file.
    for (DisplayKind kind : {DisplayKind::PlainText, DisplayKind::RichText}) {
      const Result shown = viewer.showDocument(kind);
      QVERIFY(!shown.ok());
      QVERIFY2(shown.error().contains(QString::fromUtf8("pas un fichier ordinaire")),
               qPrintable(shown.error()));
    }
  }
  void hugeTextIsShownInPart() {
    ViewerHarness h;
    ViewerWindow& viewer = h.make();
    QFile big(h.path(QStringLiteral("journal.txt")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    const QByteArray line = QByteArray(99, 'x') + '\n';
    // Writes 100-byte lines until a megabyte past kMaxShownTextBytes, so the file surely exceeds
    // the limit.
    for (qint64 written = 0; written < kMaxShownTextBytes + 1024 * 1024; written += line.size())
      big.write(line);
    big.close();
    h.setDocument(QStringLiteral("journal.txt"));
    QVERIFY(viewer.showDocument(DisplayKind::PlainText).ok());
    const QString shown = viewer.richEdit()->toPlainText();
    // 1000 characters of slack leave room for the note appended after the cut.
    QVERIFY(shown.size() <= kMaxShownTextBytes + 1000);
    QVERIFY2(shown.endsWith(QString::fromUtf8("Le fichier lui-même est intact.]")),
             qPrintable(shown.right(200)));
  }

  void mainMenuHasEveryItem() {
    ViewerHarness h;
    ViewerWindow& viewer = h.make();
    struct Item {
      const char* name;
      const char* caption;
      QKeySequence key;
      bool enabled;
    };
    // Each item's object name, caption, shortcut and enabled state as the window must build them.
    const Item items[] = {
        {"Show_FrmOptions", "&Localiser le dossier ROOT", {}, false},
        {"Sauve_INDEX", "Reconstruire l'&Index pour ce dossier", {}, false},
        {"Imprimant_setup", "&Configurer l'impression", {}, true},
        {"Imprimer", "&Imprimer", {}, true},
        {"Fermer1", "&Fermer", QKeySequence(Qt::CTRL | Qt::Key_Q), true},
        {"PRENOMS_EDIT", "Editer la liste des &Prénoms", QKeySequence(Qt::CTRL | Qt::Key_P), false},
        {"PREFIXES_EDIT", "Editer la liste de P&réfixes", {}, false},
        {"AFF_ScreenHeight", "&Afficher sur toute la hauteur de l'écran", {}, true},
        {"Get_NOM", "&Nom [F1]", QKeySequence(Qt::Key_F1), false},
        {"Get_PRENOM", "&Prénom [F2]", QKeySequence(Qt::Key_F2), false},
        {"get_DDN", "&Date de Naissance [F3]", QKeySequence(Qt::Key_F3), false},
        {"get_PREFIX", "Préfi&xe", QKeySequence(Qt::Key_F4), false},
    };
    for (const Item& item : items) {
      QAction* action = viewer.findChild<QAction*>(QString::fromLatin1(item.name));
      QVERIFY2(action, item.name);
      QCOMPARE(action->text(), QString::fromUtf8(item.caption));
      QCOMPARE(action->shortcut(), item.key);
      QCOMPARE(action->isEnabled(), item.enabled);
    }
    QStringList top;
    for (QAction* a : viewer.menuBar()->actions())
      top << a->text();
    QCOMPARE(top, (QStringList{"&Fichier", "&Editer", "&Afficher", "&Nom [F1]", "&Prénom [F2]",
                               "&Date de Naissance [F3]", "Préfi&xe"}));
    QCOMPARE(viewer.menuBar()->objectName(), QStringLiteral("MainMenu1"));
    QCOMPARE(child(viewer, QStringLiteral("Panel1"))->width(), 257);
  }

  void settingsAndListsOutliveTheWindow() {
    ViewerHarness h;
    // Folders starting with @ form the sub-folder list in sorted order, @Alpha before @zeta; the
    // folder without @ is left out.
    QDir(h.state.folders.data).mkdir(QStringLiteral("@zeta"));
    QDir(h.state.folders.data).mkdir(QStringLiteral("@Alpha"));
    QDir(h.state.folders.data).mkdir(QStringLiteral("DUPONT Hélène 12-03-1975"));
    writeFile(h.state.folders.conf + QStringLiteral("/PRENOMS.TXT"),
              "H\xe9l\xe8ne\r\nAnne-Sophie\r\n");
    // The hand-edited list is not kept: on close it is rebuilt from the folders.
    writeFile(h.state.folders.conf + QStringLiteral("/SOUS_DOSSIERS.TXT"), "@edited by hand\r\n");
    // The flag saved as true is read at creation, cleared on activation and written back as 0 on
    // close.
    QVERIFY(IniWriteBool(QStringLiteral("OPTIONS"), QStringLiteral("SOUSDOS"), true,
                         h.state.folders.settingsFile)
                .ok());
    QVERIFY(SaveFormPosition(QStringLiteral("Frm_VISUDOC"), QRect(20, 30, 800, 600),
                             h.state.folders.settingsFile)
                .ok());
    ViewerWindow& viewer = h.make();
    QCOMPARE(viewer.firstNames(), (QStringList{"Hélène", "Anne-Sophie"}));
    QCOMPARE(viewer.subFolders(), (QStringList{"@Alpha", "@zeta"}));
    QVERIFY(viewer.subFolderFlag());
    QCOMPARE(viewer.geometry().size(), QSize(800, 600));
    // firstNames gives a reference, so appending here adds a name that close writes back.
    viewer.firstNames() << QStringLiteral("Œuvrard");
    viewer.show();
    viewer.activateWindow();
    QTRY_VERIFY(!viewer.subFolderFlag()); // activation clears it
    // close succeeds only when the lists could be written.
    QVERIFY(viewer.close());
    QVERIFY(!viewer.isVisible());
    QVERIFY(h.prompter.errors.isEmpty());
    QCOMPARE(IniReadString(QStringLiteral("OPTIONS"), QStringLiteral("SOUSDOS"),
                           QStringLiteral("?"), h.state.folders.settingsFile),
             QStringLiteral("0"));
    QFile subs(h.state.folders.conf + QStringLiteral("/SOUS_DOSSIERS.TXT"));
    QVERIFY(subs.open(QIODevice::ReadOnly));
    QCOMPARE(subs.readAll(), QByteArray("@Alpha\r\n@zeta\r\n"));
    QFile names(h.state.folders.conf + QStringLiteral("/PRENOMS.TXT"));
    QVERIFY(names.open(QIODevice::ReadOnly));
    // Œ is outside Windows-1252's Latin-1 half but inside the code page.
    QCOMPARE(names.readAll(), QByteArray("H\xe9l\xe8ne\r\nAnne-Sophie\r\n\x8cuvrard\r\n"));
  }

  void unwritableListKeepsTheWindowOpen() {
    ViewerHarness h;
    ViewerWindow& viewer = h.make();
    viewer.show();
    // The configuration folder became a file: nothing can be written there.
    QDir(h.state.folders.conf).removeRecursively();
    writeFile(h.state.folders.conf, "not a folder");
    // The close is refused because the list cannot be written, and exactly one error reports it.
    QVERIFY(!viewer.close());
    QVERIFY(viewer.isVisible());
    QCOMPARE(h.prompter.errors.size(), 1);
    QVERIFY2(h.prompter.errors.first().startsWith(QStringLiteral("Impossible d'écrire la liste")),
             qPrintable(h.prompter.errors.first()));
  }

  // A data folder copied from another machine spells the list files its own
  // way: they are read and written back under that spelling, never beside
  // it. A first-name file that cannot be read is never overwritten.
  void listFilesWhateverTheirCase_data() {
    QTest::addColumn<bool>("readable");
    QTest::newRow("readable") << true;
    QTest::newRow("unreadable") << false;
  }
  void listFilesWhateverTheirCase() {
    QFETCH(bool, readable);
    ViewerHarness h;
    const QString conf = h.state.folders.conf;
    writeFile(conf + QStringLiteral("/sous_dossiers.txt"), "@old\r\n");
    if (readable)
      writeFile(conf + QStringLiteral("/Prenoms.txt"), "ANNE\r\nMARIE\r\n");
    else
      QVERIFY(QDir(conf).mkdir(QStringLiteral("PRENOMS.TXT"))); // no file can be read there
    ViewerWindow& viewer = h.make();
    // A first-name file that cannot be read gives an empty list.
    QCOMPARE(viewer.firstNames(), readable ? (QStringList{"ANNE", "MARIE"}) : QStringList{});
    viewer.firstNames() << QStringLiteral("ZOE");
    viewer.show();
    // Even in the unreadable case close succeeds with no error, while the folder named like the
    // list is left as it was.
    QVERIFY(viewer.close());
    QVERIFY(h.prompter.errors.isEmpty());
    QStringList files = QDir(conf).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    files.sort();
    // No second file appears under the usual upper-case spelling.
    QCOMPARE(files, readable ? (QStringList{"Prenoms.txt", "sous_dossiers.txt"})
                             : (QStringList{"PRENOMS.TXT", "sous_dossiers.txt"}));
    if (readable) {
      QFile names(conf + QStringLiteral("/Prenoms.txt"));
      QVERIFY(names.open(QIODevice::ReadOnly));
      QCOMPARE(names.readAll(), QByteArray("ANNE\r\nMARIE\r\nZOE\r\n"));
    } else {
      QVERIFY(QFileInfo(conf + QStringLiteral("/PRENOMS.TXT")).isDir());
    }
    QFile subs(conf + QStringLiteral("/sous_dossiers.txt"));
    QVERIFY(subs.open(QIODevice::ReadOnly));
    QCOMPARE(subs.readAll(), QByteArray()); // rebuilt from the data folder, which has no "@" folder
  }

  void keysOfTheWindow() {
    ViewerHarness h;
    ViewerWindow& viewer = h.make();
    viewer.show();
    QVERIFY(QTest::qWaitForWindowActive(&viewer));
    QSignalSpy escapes(&viewer, &ViewerWindow::escapeTyped);
    QSignalSpy ctrlEnter(&viewer, &ViewerWindow::ctrlEnterReleased);
    viewer.richEdit()->setFocus();
    QTest::keyClick(viewer.richEdit(), Qt::Key_Return, Qt::ControlModifier);
    // Ctrl+Return on the editor emits the window's signal once.
    QCOMPARE(ctrlEnter.count(), 1);
    // Esc in the rich text runs the window's Esc handling; the rich text does
    // not take it, so the cancel button closes the window.
    QTest::keyClick(viewer.richEdit(), Qt::Key_Escape);
    QCOMPARE(escapes.count(), 1);
    QVERIFY(!viewer.isVisible());
  }

  void consoleStripFollowsTheCopy() {
    ViewerHarness h;
    ViewerWindow& viewer = h.make();
    viewer.show();
    QVERIFY(!viewer.memo()->isVisible());
    // consoleStart shows the strip and consoleEnd hides it; each consoleLine adds one line.
    viewer.consoleStart();
    viewer.consoleLine(QStringLiteral("'a/x.pdf' -> 'b/x.pdf'"));
    viewer.consoleLine(QStringLiteral("'a/y.pdf' -> 'b/y.pdf'"));
    QVERIFY(viewer.memo()->isVisible());
    viewer.consoleEnd();
    QVERIFY(!viewer.memo()->isVisible());
    viewer.consoleStart();
    viewer.consoleLine(QStringLiteral("'c' -> 'd'"));
    // Lines accumulate from one merge to the next.
    QCOMPARE(viewer.memo()->toPlainText().split(QLatin1Char('\n')).size(), 3);
    QCOMPARE(viewer.memo()->height(), 113);
  }

  void screenHeight() {
    ViewerHarness h;
    ViewerWindow& viewer = h.make();
    viewer.setGeometry(100, 200, 700, 400);
    viewer.show();
    // The action moves the frame to the top of the screen's available area and stretches it to
    // that height while keeping the width; 2 pixels of slack allow for frame rounding.
    viewer.findChild<QAction*>(QStringLiteral("AFF_ScreenHeight"))->trigger();
    const QRect work = viewer.screen()->availableGeometry();
    QCOMPARE(viewer.frameGeometry().top(), work.top());
    QCOMPARE(viewer.width(), 700);
    QVERIFY(qAbs(viewer.frameGeometry().height() - work.height()) <= 2);
  }
};

QUORVANE_TEST_MAIN(TestViewer)
#include "test_viewer.moc"
