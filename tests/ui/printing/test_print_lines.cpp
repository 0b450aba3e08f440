/*
 * Checks PrintLines by printing to A4 PDF files in a temporary folder and reading them back with
 * the pdftotext tool. It reads them once as layout text split into pages of trimmed lines, and
 * once as word boxes to measure vertical positions. The tests cover line order and page filling,
 * the font size taken from the settings file (section Utskrift, key Storlek), blank lines and
 * ampersands, wrapped lines kept whole on one page, and an empty list or a bad size leaving no
 * file. They also cover the viewer's printTo for each display kind. init removes the default
 * settings file before every test, so a size written by one test never reaches the next.
 */
#include "../viewer/viewer_fixture.h"

#include "core/settings/settings_file.h"
#include "core/settings/settings_paths.h"
#include "ui/printing/print_lines.h"

#include "test_main.h"
#include <QFileInfo>
#include <QPdfDocument>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <QTest>
#include <QTextEdit>

namespace {
// The pages of a printed PDF as pdftotext reads them, each a list of lines.
QList<QStringList> pdfPages(const QString& pdf) {
  // Writes the layout text to standard output ("-") and waits up to 30 seconds. If the tool fails
  // or times out, the output is empty: "" splits into one blank page, which is emptied below and
  // dropped, so the result is an empty list.
  QProcess process;
  process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  process.waitForFinished(30000);
  QString text = QString::fromUtf8(process.readAllStandardOutput());
  QList<QStringList> pages;
  // pdftotext ends each page with a form feed, so splitting on it yields one entry per page plus
  // an empty one after the last.
  for (const QString& page : text.split(QLatin1Char('\f'))) {
    QStringList lines = page.split(QLatin1Char('\n'));
    // Trimming removes the margin indentation that -layout adds, so lines compare equal to the
    // strings that were printed.
    for (QString& line : lines)
      line = line.trimmed();
    // Only leading and trailing blank lines go; blank lines inside a page stay, which the viewer
    // test relies on to see its empty middle line.
    while (!lines.isEmpty() && lines.last().isEmpty())
      lines.removeLast();
    while (!lines.isEmpty() && lines.first().isEmpty())
      lines.removeFirst();
    pages << lines;
  }
  // Drops the empty entry after the last form feed; an empty page between two others would stay.
  while (!pages.isEmpty() && pages.last().isEmpty())
    pages.removeLast();
  return pages;
}

// The top of the first word found with the given text, in PDF points.
double wordTop(const QString& pdf, const QString& word) {
  QProcess process;
  // With -bbox the output has one word element per word, with yMin in PDF points from the top of
  // the page, so a lower line has a larger value.
  process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  process.waitForFinished(30000);
  const QString html = QString::fromUtf8(process.readAllStandardOutput());
  // Group 1 is yMin and group 2 the word's text; the pattern expects xMin to come just before
  // yMin.
  const QRegularExpression re(
      QStringLiteral("<word xMin=\"[^\"]*\" yMin=\"([^\"]*)\"[^>]*>([^<]*)</word>"));
  for (auto it = re.globalMatch(html); it.hasNext();) {
    const auto match = it.next();
    if (match.captured(2) == word)
      return match.captured(1).toDouble();
  }
  // -1 when no word matches, so callers compare positions only after finding both words.
  return -1;
}

void toPdf(QPrinter& printer, const QString& path) {
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  printer.setPageSize(QPageSize(QPageSize::A4));
  // setFullPage(false) places the page coordinates inside the printable area, so the printer's
  // margins apply to every test.
  printer.setFullPage(false);
}

QStringList numbered(int count) {
  // Zero-padded labels (Ligne 001 to Ligne 150) are distinct and short enough not to wrap, so
  // order and page counts can be checked by plain list comparison.
  QStringList lines;
  for (int i = 1; i <= count; ++i)
    lines << QStringLiteral("Ligne %1").arg(i, 3, 10, QLatin1Char('0'));
  return lines;
}
} // namespace

class TestPrintLines : public QObject {
  Q_OBJECT
  QTemporaryDir m_dir;

private slots:
  // Every check reads the PDFs back through pdftotext, so without it the whole class is skipped.
  void initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
      QSKIP("pdftotext is not installed");
  }
  // Removing the default settings file undoes any Storlek written by an earlier test.
  void init() { QFile::remove(DefaultIniPath()); }

  // 150 short lines must span at least three A4 pages, and the pages joined must give back the
  // input exactly, so no line is lost, repeated or reordered at a page break.
  void linesInOrderAcrossPages() {
    QPrinter printer;
    const QString pdf = m_dir.filePath(QStringLiteral("order.pdf"));
    toPdf(printer, pdf);
    const QStringList lines = numbered(150);
    QVERIFY(PrintLines(printer, lines).ok());
    const QList<QStringList> pages = pdfPages(pdf);
    QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
    QStringList all;
    for (const QStringList& page : pages)
      all += page;
    QCOMPARE(all, lines);
    // Every page but the last is full to the same count.
    for (qsizetype p = 1; p + 1 < pages.size(); ++p)
      QCOMPARE(pages[p].size(), pages[0].size());
  }

  // The same 120 lines are printed before and after Storlek is set to 22. The large-size first
  // page must hold under two thirds as many lines: for example, 60 lines a page before and 30
  // after gives 30 * 3 / 2 = 45 < 60.
  void fontComesFromTheSharedSettings() {
    const QString small = m_dir.filePath(QStringLiteral("small.pdf"));
    const QString big = m_dir.filePath(QStringLiteral("big.pdf"));
    QPrinter first;
    toPdf(first, small);
    QVERIFY(PrintLines(first, numbered(120)).ok());
    QVERIFY(IniWriteString(QStringLiteral("Utskrift"), QStringLiteral("Storlek"),
                           QStringLiteral("22"), DefaultIniPath())
                .ok());
    QPrinter second;
    toPdf(second, big);
    QVERIFY(PrintLines(second, numbered(120)).ok());
    const int perPageSmall = int(pdfPages(small).first().size());
    const int perPageBig = int(pdfPages(big).first().size());
    QVERIFY2(perPageBig * 3 / 2 < perPageSmall,
             qPrintable(QStringLiteral("%1 vs %2").arg(perPageBig).arg(perPageSmall)));
  }

  // First measures the pitch, the distance between the tops of two consecutive printed lines, in a
  // separate PDF.
  void blankLinesAndAmpersands() {
    QPrinter pitchPrinter;
    const QString pitchPdf = m_dir.filePath(QStringLiteral("pitch.pdf"));
    toPdf(pitchPrinter, pitchPdf);
    QVERIFY(PrintLines(pitchPrinter, {QStringLiteral("haut"), QStringLiteral("bas")}).ok());
    const double pitch =
        wordTop(pitchPdf, QStringLiteral("bas")) - wordTop(pitchPdf, QStringLiteral("haut"));
    QVERIFY(pitch > 0);

    QPrinter printer;
    const QString pdf = m_dir.filePath(QStringLiteral("amp.pdf"));
    toPdf(printer, pdf);
    // The ampersand must print as itself, and the tab must not cut the line: its last entry starts
    // and ends with the words on each side.
    QVERIFY(PrintLines(printer, {QStringLiteral("Dupont & Fils"), QString(), QString(),
                                 QStringLiteral("après\tles blancs")})
                .ok());
    const QList<QStringList> pages = pdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages.first().first(), QStringLiteral("Dupont & Fils"));
    QVERIFY(pages.first().last().startsWith(QStringLiteral("après")));
    QVERIFY(pages.first().last().endsWith(QStringLiteral("les blancs")));
    // Two empty lines take two lines' height.
    const double gap =
        wordTop(pdf, QStringLiteral("après")) - wordTop(pdf, QStringLiteral("Dupont"));
    // From Dupont's line to après is three pitches: its own line plus the two blank ones. A
    // quarter pitch of slack absorbs rounding: with a 14 pt pitch, the gap must lie between 38.5
    // and 45.5.
    QVERIFY2(qAbs(gap - 3 * pitch) < pitch / 4,
             qPrintable(QStringLiteral("%1 vs %2").arg(gap).arg(pitch)));
  }

  // A probe run of 200 lines learns how many lines fill a page at the current settings, so the
  // test holds whatever the font size or margins.
  void aWrappedLineIsNeverSplitAcrossPages() {
    QPrinter probe;
    const QString probePdf = m_dir.filePath(QStringLiteral("probe.pdf"));
    toPdf(probe, probePdf);
    QVERIFY(PrintLines(probe, numbered(200)).ok());
    const int perPage = int(pdfPages(probePdf).first().size());

    QPrinter printer;
    const QString pdf = m_dir.filePath(QStringLiteral("wrap.pdf"));
    toPdf(printer, pdf);
    // Fill all but two lines of a page, then a paragraph that wraps into more.
    QStringList lines = numbered(perPage - 2);
    QStringList words;
    for (int i = 0; i < 120; ++i)
      words << QStringLiteral("mot%1").arg(i);
    // 120 words between DEBUT and FIN make one input line meant to wrap into more printed lines
    // than the two left on the page.
    lines << QStringLiteral("DEBUT ") + words.join(QLatin1Char(' ')) + QStringLiteral(" FIN");
    QVERIFY(PrintLines(printer, lines).ok());
    const QList<QStringList> pages = pdfPages(pdf);
    // The paragraph does not fit the free space, so it moves whole: page 1 ends with the last
    // numbered line (index perPage - 3), and page 2 holds DEBUT through FIN.
    QCOMPARE(pages.size(), 2);
    QCOMPARE(pages[0].last(), lines[perPage - 3]);
    QVERIFY(pages[1].first().startsWith(QStringLiteral("DEBUT")));
    QVERIFY(pages[1].last().endsWith(QStringLiteral("FIN")));
  }

  void nothingToPrintStartsNoJob() {
    QPrinter printer;
    const QString pdf = m_dir.filePath(QStringLiteral("empty.pdf"));
    toPdf(printer, pdf);
    // An empty list still succeeds, but no job starts, so the PDF file is never created.
    QVERIFY(PrintLines(printer, {}).ok());
    QVERIFY(!QFileInfo::exists(pdf));
  }

  void badSizeIsReportedBeforeTheJob() {
    // "11pt" is not a plain integer. PrintLines must return the French error message before the
    // printer writes anything, so no file exists afterwards.
    QVERIFY(IniWriteString(QStringLiteral("Utskrift"), QStringLiteral("Storlek"),
                           QStringLiteral("11pt"), DefaultIniPath())
                .ok());
    QPrinter printer;
    const QString pdf = m_dir.filePath(QStringLiteral("bad.pdf"));
    toPdf(printer, pdf);
    const Result result = PrintLines(printer, {QStringLiteral("texte")});
    QCOMPARE(result.error(), QStringLiteral("'11pt' n'est pas une valeur entière correcte"));
    QVERIFY(!QFileInfo::exists(pdf));
  }

  // Pasted text shown as rich text prints line by line; the empty middle line comes back as an
  // empty entry because pdfPages keeps inner blank lines.
  void viewerPrintsItsDisplayedLines() {
    ViewerHarness h;
    ViewerWindow& viewer = h.make();
    h.state.document.source = DocumentSource::PastedText;
    QVERIFY(viewer.showDocument(DisplayKind::RichText).ok());
    viewer.richEdit()->setPlainText(QStringLiteral("Compte rendu\n\nPatiente DUPONT & fille"));
    QPrinter printer;
    const QString pdf = m_dir.filePath(QStringLiteral("viewer.pdf"));
    toPdf(printer, pdf);
    QVERIFY(viewer.printTo(printer).ok());
    const QList<QStringList> pages = pdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages.first(), (QStringList{"Compte rendu", "", "Patiente DUPONT & fille"}));
  }

  // Whatever was shown before, the document shown is what is printed: every
  // page of a PDF, the picture, the web page; a clip says it cannot be.
  void viewerPrintsWhatItShows_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("pdf") << "pdf";
    QTest::newRow("picture") << "picture";
    QTest::newRow("web page") << "web";
    QTest::newRow("clip") << "video";
  }
  // A pasted letter is shown first, then a document of the row's kind replaces it. The print must
  // hold only the second document.
  void viewerPrintsWhatItShows() {
    QFETCH(QString, kind);
    ViewerHarness h;
    ViewerWindow& viewer = h.make();
    // Another patient's letter was shown first.
    h.state.document.source = DocumentSource::PastedText;
    QVERIFY(viewer.showDocument(DisplayKind::RichText).ok());
    viewer.richEdit()->setPlainText(QStringLiteral("Lettre pour Mme AUTREPATIENTE"));

    DisplayKind display = DisplayKind::Unknown;
    if (kind == QLatin1String("pdf")) {
      writePdf(h.path(QStringLiteral("scan.pdf")), {{QStringLiteral("Page un")},
                                                    {QStringLiteral("Page deux")},
                                                    {QStringLiteral("Page trois")}});
      h.setDocument(QStringLiteral("scan.pdf"));
      display = DisplayKind::Pdf;
    } else if (kind == QLatin1String("picture")) {
      QVERIFY(stripes(400, 300).save(h.path(QStringLiteral("echo.png"))));
      h.setDocument(QStringLiteral("echo.png"));
      display = DisplayKind::Picture;
    } else if (kind == QLatin1String("web")) {
      writeFile(h.path(QStringLiteral("page.html")),
                "<html><body><p>Resultats du laboratoire</p></body></html>");
      h.setDocument(QStringLiteral("page.html"));
      display = DisplayKind::WebPage;
    } else {
      writeFile(h.path(QStringLiteral("clip.avi")), mjpegAvi(64, 48, 3, 5));
      h.setDocument(QStringLiteral("clip.avi"));
      display = DisplayKind::Video;
    }
    const Result shown = viewer.showDocument(display);
    QVERIFY2(shown.ok(), qPrintable(shown.error()));

    QPrinter printer;
    const QString out = m_dir.filePath(QStringLiteral("shown-%1.pdf").arg(kind));
    toPdf(printer, out);
    const Result printed = viewer.printTo(printer);
    // For the clip, printTo fails with the French message, the prompter records it as an error,
    // and no file is written.
    if (kind == QLatin1String("video")) {
      QCOMPARE(printed.error(), QStringLiteral("Une vidéo ne peut pas être imprimée."));
      QCOMPARE(h.prompter.errors, QStringList{printed.error()});
      QVERIFY(!QFileInfo::exists(out));
      // The menu command says so before any print dialog opens.
      viewer.printDocument();
      QCOMPARE(h.prompter.messages, QStringList{printed.error()});
      return;
    }
    QVERIFY2(printed.ok(), qPrintable(printed.error()));
    const QList<QStringList> text = pdfPages(out);
    // Every page is searched for the first patient's name, so no text left in the rich display
    // reaches the print.
    for (const QStringList& page : text)
      QVERIFY(!page.join(' ').contains(QStringLiteral("AUTREPATIENTE")));
    QPdfDocument result;
    // Loading through QPdfDocument checks the output is a readable PDF before pages are counted
    // and rendered.
    QCOMPARE(result.load(out), QPdfDocument::Error::None);
    // The web page is checked by its text alone; its page count and pixels are not compared.
    if (kind == QLatin1String("web")) {
      QVERIFY(text.value(0).join(' ').contains(QStringLiteral("Resultats du laboratoire")));
      return;
    }
    // Each of the scan's three pages prints as its own sheet; the picture makes one.
    QCOMPARE(result.pageCount(), kind == QLatin1String("pdf") ? 3 : 1);
    // The sheet carries the page's ink or the picture's colours.
    const QImage sheet = result.render(0, QSize(210, 297));
    int marked = 0;
    int red = 0;
    for (int y = 0; y < sheet.height(); ++y)
      for (int x = 0; x < sheet.width(); ++x) {
        const QColor c = sheet.pixelColor(x, y);
        // Lightness under 128 counts as ink. Red over 200 with green and blue under 60 counts as
        // the picture's red.
        marked += c.lightness() < 128 ? 1 : 0;
        red += (c.red() > 200 && c.green() < 60 && c.blue() < 60) ? 1 : 0;
      }
    // For the PDF any ink suffices. The picture must leave more than 1000 red pixels among the 210
    // × 297 = 62,370 rendered, so its colours reached the print.
    if (kind == QLatin1String("pdf"))
      QVERIFY(marked > 0);
    else
      QVERIFY(red > 1000);
  }
};

QUORVANE_TEST_MAIN(TestPrintLines)
#include "test_print_lines.moc"
