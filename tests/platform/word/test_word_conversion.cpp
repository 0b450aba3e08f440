/*
 * Tests Word-to-RTF conversion through LibreOfficeWordConverter and ConvertWordToRtf. The checks
 * cover RTF file naming, trimming runs of empty header paragraphs, trashing the Word file, a
 * namesake RTF, failures that keep the document, drawing metafiles, and restarting a LibreOffice
 * that was killed. initTestCase makes one converter with its own profile folder, and every test
 * shares it and one temporary folder. Tests that need soffice or unrtf skip when either is
 * missing. makeWordFile has LibreOffice, under a separate profile, produce Word files from
 * letterWithHeader's RTF, and rtfLines reads the converted RTF back as text lines with unrtf.
 * RecordingShellServices records the deletions and moves the items into a folder used as the
 * trash.
 */
#include "core/intake/word_conversion.h"
#include "core/state/app_state.h"
#include "platform/shell/shell_services.h"
#include "platform/word/libreoffice_word_converter.h"
#include "recording_platform.h"

#include "test_main.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QTest>

#include <unistd.h>

namespace {

// A letter whose first page has a header with runs of 2, 5 and 9 empty
// paragraphs after its lines.
QByteArray letterWithHeader() {
  // Each line ends with its own \par, so a run of n empty paragraphs after it gives n+1 paragraph
  // marks in a row; the 2, 5 and 9 below become the 3, 6 and 10 that the expected text refers to.
  QByteArray header = "{\\header \\pard Cabinet du Dr Martin\\par";
  const auto empties = [](int n) { return QByteArray("\\pard\\par").repeated(n); };
  header += empties(2) + "\\pard 12 rue des Lilas\\par" + empties(5) + "\\pard Tel 01 02\\par" +
            empties(9) + "\\pard Fin de l'en-tete\\par}";
  // The header group sits between the font table and a two-paragraph body, which must come through
  // unchanged.
  return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Times New Roman;}}" + header +
         "\\pard Madame,\\par Voici le compte rendu.\\par}";
}

// The lines of an RTF's text, as unrtf reads it.
QStringList rtfLines(const QString& path) {
  // unrtf --text prints a header that ends in a dashed rule, and the text follows it. If no rule
  // is found, indexOf gives -1 and mid(0) keeps every line. Trailing empty lines are dropped, so
  // the comparison ignores how the output ends.
  QProcess unrtf;
  unrtf.start(QStringLiteral("unrtf"), {QStringLiteral("--text"), path});
  unrtf.waitForFinished(30000);
  const QString out = QString::fromUtf8(unrtf.readAllStandardOutput());
  QStringList lines = out.split(QLatin1Char('\n'));
  const qsizetype rule = lines.indexOf(QStringLiteral("-----------------"));
  lines = lines.mid(rule + 1);
  while (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

// A Windows metafile with a placeable header: a red rectangle with a black
// border over the whole picture, which is `inches` wide and half as high.
QByteArray redRectangleWmf(int unitsPerInch, int right, int bottom) {
  QByteArray records;
  // Appends v as a 16-bit little-endian word, low byte first.
  auto word = [](QByteArray& b, int v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
  };
  // A record's size counts 16-bit words: 3 for its own header (a 32-bit size, then the function)
  // plus one per parameter, stored low word first. SetWindowOrg, with two parameters, is 5 words,
  // or 10 bytes.
  auto record = [&](int function, QList<int> params) {
    const int size = 3 + int(params.size());
    word(records, size & 0xFFFF);
    word(records, size >> 16);
    word(records, function);
    for (int p : params)
      word(records, p);
  };
  record(0x020B, {0, 0});                 // SetWindowOrg
  record(0x020C, {bottom, right});        // SetWindowExt
  record(0x02FC, {0, 0x00FF, 0x0000, 0}); // CreateBrushIndirect: solid red
  record(0x012D, {0});                    // SelectObject
  record(0x041B, {bottom, right, 0, 0});  // Rectangle
  record(0x0000, {});                     // end
  QByteArray header;
  // The 9-word header is 18 bytes. The records are 5+5+7+4+7+3 = 31 words, or 62 bytes, so
  // totalWords = (18+62)/2 = 40.
  const int totalWords = (18 + int(records.size())) / 2;
  for (int v : {1, 9, 0x0300, totalWords & 0xFFFF, totalWords >> 16, 1, 7, 0, 0})
    word(header, v);
  QByteArray placeable;
  // right, bottom and unitsPerInch set the picture's size. The checksum is the XOR of these ten
  // words and is appended as an eleventh.
  const int words[] = {0xCDD7, 0x9AC6, 0, 0, 0, right, bottom, unitsPerInch, 0, 0};
  int checksum = 0;
  for (int w : words) {
    word(placeable, w);
    checksum ^= w;
  }
  word(placeable, checksum);
  return placeable + header + records;
}

} // namespace

class TestWordConversion : public QObject {
  Q_OBJECT
private:
  // One folder serves every test, so each test works in its own subfolder and its own trash
  // folder.
  QTemporaryDir m_dir;
  std::unique_ptr<LibreOfficeWordConverter> m_converter;

  // Both programs are required: soffice to convert, and unrtf to read the result back.
  bool haveLibreOffice() const {
    return LibreOfficeWordConverter::findPrograms().soffice.size() > 0 &&
           !QStandardPaths::findExecutable(QStringLiteral("unrtf")).isEmpty();
  }

  // LibreOffice itself makes the Word files the tests convert.
  QString makeWordFile(const QString& name, const QString& format) {
    // Each call rewrites source.rtf and converts it into "made". A separate maker-profile keeps
    // this LibreOffice apart from the converter's own profile.
    const QString rtf = m_dir.filePath(QStringLiteral("source.rtf"));
    QFile file(rtf);
    file.open(QIODevice::WriteOnly);
    file.write(letterWithHeader());
    file.close();
    const QString out = m_dir.filePath(QStringLiteral("made"));
    QProcess soffice;
    soffice.start(
        LibreOfficeWordConverter::findPrograms().soffice,
        {QStringLiteral("--headless"),
         QStringLiteral("-env:UserInstallation=file://") + m_dir.filePath("maker-profile"),
         QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), out, rtf});
    soffice.waitForFinished(120000);
    const QString made = out + QStringLiteral("/source.") + format;
    const QString target = m_dir.filePath(name);
    QDir().mkpath(QFileInfo(target).path());
    // The target is removed first because QFile::rename does not overwrite. A failed rename, for
    // example when LibreOffice made nothing, gives an empty path.
    QFile::remove(target);
    if (!QFile::rename(made, target))
      return QString();
    return target;
  }

private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    LibreOfficeWordConverter::Programs programs = LibreOfficeWordConverter::findPrograms();
    // Giving the converter a profile inside the test folder lets restartsADeadLibreOffice find its
    // process by this path.
    programs.profile = m_dir.filePath(QStringLiteral("profile"));
    m_converter = std::make_unique<LibreOfficeWordConverter>(programs);
  }

  void rtfPath_data() {
    QTest::addColumn<QString>("doc");
    QTest::addColumn<QString>("rtf");
    // Only the last suffix of the file name is replaced, always by upper-case ".RTF". A dot in a
    // folder name is ignored, and a name without a suffix gets ".RTF" appended.
    QTest::newRow("lower case") << "/scans/lettre.doc"
                                << "/scans/lettre.RTF";
    QTest::newRow("upper case") << "/scans/LETTRE.DOC"
                                << "/scans/LETTRE.RTF";
    QTest::newRow("several dots") << "/scans/a.b.doc"
                                  << "/scans/a.b.RTF";
    QTest::newRow("root folder") << "/lettre.doc"
                                 << "/lettre.RTF";
    QTest::newRow("dotted folder") << "/scans.2024/lettre"
                                   << "/scans.2024/lettre.RTF";
  }
  void rtfPath() {
    QFETCH(QString, doc);
    QFETCH(QString, rtf);
    QCOMPARE(RtfPathFor(doc), rtf);
  }

  // The road of a Word letter: converted beside itself, header on top, the
  // Word file in the trash, the state naming the RTF.
  // A .doc keeps its extension for the filing, as Word opens RTF under that
  // name; a .docx or .odt holding RTF would not open, so it is filed as .RTF.
  void convertsAndMovesTheHeader_data() {
    // format is what LibreOffice produces, suffix is what the file name carries, and
    // filedExtension is the extension expected after filing. docx content under a .doc name still
    // files as ".DOC".
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("filedExtension");
    QTest::newRow("Word 97") << "doc"
                             << "doc"
                             << ".DOC";
    QTest::newRow("Word 2007 under .doc") << "docx"
                                          << "doc"
                                          << ".DOC";
    QTest::newRow("Word 2007") << "docx"
                               << "docx"
                               << ".RTF";
    QTest::newRow("OpenDocument") << "odt"
                                  << "odt"
                                  << ".RTF";
  }
  void convertsAndMovesTheHeader() {
    if (!haveLibreOffice())
      QSKIP("LibreOffice or unrtf is not installed: the conversion cannot be checked here");
    QFETCH(QString, format);
    QFETCH(QString, suffix);
    QFETCH(QString, filedExtension);
    // For example, the docx-under-.doc row makes scans/doc/Lettre.docx.doc, whose RTF is
    // Lettre.docx.RTF, since only the last suffix is replaced.
    const QString doc =
        makeWordFile(QStringLiteral("scans/%2/Lettre.%1.%2").arg(format, suffix), format);
    QVERIFY2(!doc.isEmpty(), "LibreOffice did not make the Word file");

    AppState state;
    state.document.path = doc;
    state.document.name = QStringLiteral("LETTRE");
    state.document.extension = QLatin1Char('.') + suffix.toUpper();
    RecordingShellServices trash;
    // A trash folder per format and suffix keeps rows from seeing each other's deletions.
    trash.useFolderAsTrash(m_dir.filePath(QStringLiteral("trash-") + format + suffix));
    QElapsedTimer timer;
    timer.start();
    // ConvertWordToRtf updates state.document in place: the path becomes the RTF, the name stays,
    // and the extension follows the row.
    const Result result = ConvertWordToRtf(state.document, *m_converter, trash);
    qInfo("conversion of a one-page letter (%s): %lld ms", qPrintable(format), timer.elapsed());
    QVERIFY2(result.ok(), qPrintable(result.error()));

    const QString rtf =
        m_dir.filePath(QStringLiteral("scans/%2/Lettre.%1.RTF").arg(format, suffix));
    QCOMPARE(state.document.path, rtf);
    QCOMPARE(state.document.name, QStringLiteral("LETTRE"));
    QCOMPARE(state.document.extension, filedExtension);
    // Only the Word file goes to the trash, and it is no longer in its folder.
    QCOMPARE(trash.deletions, QStringList{doc});
    QVERIFY(!QFileInfo::exists(doc));

    // Runs of 3 and 6 marks end single; the run of 10 keeps one empty line.
    const QStringList expected{QStringLiteral(" "),
                               QStringLiteral("Cabinet du Dr Martin"),
                               QStringLiteral("12 rue des Lilas"),
                               QStringLiteral("Tel 01 02"),
                               QString(),
                               QStringLiteral("Fin de l'en-tete"),
                               QStringLiteral("Madame,"),
                               QStringLiteral("Voici le compte rendu.")};
    // The whole text is compared: runs of 3 and 6 marks leave no empty line, and the run of 10
    // leaves one empty line.
    QCOMPARE(rtfLines(rtf), expected);
  }

  // A file already named like the output is another document: it goes to
  // the trash, not lost under the new RTF.
  void keepsAnExistingNamesake() {
    if (!haveLibreOffice())
      QSKIP("LibreOffice or unrtf is not installed: the conversion cannot be checked here");
    // An RTF with the output's name already exists before the conversion and holds a different
    // letter.
    const QString doc = makeWordFile(QStringLiteral("namesake/Compte.doc"), QStringLiteral("doc"));
    QVERIFY(!doc.isEmpty());
    const QString rtf = m_dir.filePath(QStringLiteral("namesake/Compte.RTF"));
    QFile old(rtf);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("{\\rtf1 another letter}");
    old.close();

    AppState state;
    state.document.path = doc;
    RecordingShellServices trash;
    trash.useFolderAsTrash(m_dir.filePath(QStringLiteral("trash-namesake")));
    const Result result = ConvertWordToRtf(state.document, *m_converter, trash);
    QVERIFY2(result.ok(), qPrintable(result.error()));
    // The existing RTF is trashed before the Word file, and its content survives in the trash
    // under its own name.
    QCOMPARE(trash.deletions, (QStringList{rtf, doc}));
    QFile kept(m_dir.filePath(QStringLiteral("trash-namesake/Compte.RTF")));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("{\\rtf1 another letter}"));
  }

  // Whatever fails, the Word document stays where it was and document.path names it.
  void failuresKeepTheDocument_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("withLibreOffice");
    QTest::addColumn<QString>("message");
    // Rows give the file's bytes, whether the real converter is used, and a fragment of the
    // expected error. The first two rows share the same 8-byte opening, followed by 600 zero bytes
    // or 600 0x7f bytes.
    QTest::newRow("LibreOffice missing")
        << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0') << false
        << "n'est pas installé";
    QTest::newRow("broken Word file")
        << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\x7f') << true
        << "Conversion du document Word impossible";
    QTest::newRow("not a Word file")
        << QByteArray("Bonjour, ceci est un texte.\r\n") << true << "n'est pas un document Word";
    // An empty file is refused just like plain text.
    QTest::newRow("empty file") << QByteArray() << true << "n'est pas un document Word";
  }
  void failuresKeepTheDocument() {
    QFETCH(QByteArray, content);
    QFETCH(bool, withLibreOffice);
    QFETCH(QString, message);
    if (withLibreOffice && !haveLibreOffice())
      QSKIP("LibreOffice is not installed: this failure needs it");
    const QString doc = m_dir.filePath(QStringLiteral("fail/%1.doc").arg(QTest::currentDataTag()));
    QDir().mkpath(QFileInfo(doc).path());
    QFile file(doc);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    // A converter with empty program paths and its own profile answers the "LibreOffice missing"
    // row.
    LibreOfficeWordConverter missing({QString(), QString(), m_dir.filePath("none")});
    WordConverter& converter = withLibreOffice ? static_cast<WordConverter&>(*m_converter)
                                               : static_cast<WordConverter&>(missing);
    AppState state;
    state.document.path = doc;
    RecordingShellServices trash;
    trash.useFolderAsTrash(m_dir.filePath(QStringLiteral("trash-fail")));
    const Result result = ConvertWordToRtf(state.document, converter, trash);
    QVERIFY(!result.ok());
    QVERIFY2(result.error().contains(message), qPrintable(result.error()));
    // After any failure, the path still names the Word file, the file is still there, no RTF
    // exists, and nothing went to the trash.
    QCOMPARE(state.document.path, doc);
    QVERIFY(QFileInfo::exists(doc));
    QVERIFY(!QFileInfo::exists(RtfPathFor(doc)));
    QVERIFY(trash.deletions.isEmpty());
  }

  void readOnlyFolderKeepsTheDocument() {
    // Folder permissions do not stop root, so the write failure cannot happen and the test skips.
    if (geteuid() == 0)
      QSKIP("running as root: a read-only folder does not stop root, so this case cannot occur");
    const QString folder = m_dir.filePath(QStringLiteral("locked"));
    QDir().mkpath(folder);
    const QString doc = folder + QStringLiteral("/Lettre.doc");
    QFile file(doc);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    file.close();
    // Read and execute only: no RTF can be created next to the document.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    AppState state;
    state.document.path = doc;
    RecordingShellServices trash;
    trash.useFolderAsTrash(m_dir.filePath(QStringLiteral("trash-locked")));
    const Result result = ConvertWordToRtf(state.document, *m_converter, trash);
    // Write permission comes back before any check, so a failing check still leaves a folder that
    // m_dir can delete.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!result.ok());
    QVERIFY2(result.error().contains(QStringLiteral("protégé en écriture")),
             qPrintable(result.error()));
    QCOMPARE(state.document.path, doc);
    QVERIFY(QFileInfo::exists(doc));
  }

  // The resident LibreOffice draws the Windows metafiles of letters, in the
  // background: a letterhead logo comes back as a picture of its size; what
  // is no metafile, or announces a picture metres wide, comes back empty.
  void drawsMetafiles_data() {
    QTest::addColumn<QByteArray>("metafile");
    QTest::addColumn<QSize>("size");
    // 1440 units at 1440 per inch is one inch, by 720 units, half an inch; the expected image is
    // 96 by 48 pixels. The non-metafile row and the row with 30000 units at one per inch both
    // expect a null image.
    QTest::newRow("logo one inch wide") << redRectangleWmf(1440, 1440, 720) << QSize(96, 48);
    QTest::newRow("not a metafile") << QByteArray("bonjour, ceci n'est pas une image") << QSize();
    QTest::newRow("metres wide") << redRectangleWmf(1, 30000, 15000) << QSize();
  }
  void drawsMetafiles() {
    if (!haveLibreOffice())
      QSKIP("LibreOffice is not installed: metafiles cannot be drawn here");
    QFETCH(QByteArray, metafile);
    QFETCH(QSize, size);
    std::optional<QImage> drawn;
    bool answeredAtOnce = true;
    QElapsedTimer timer;
    timer.start();
    // The callback stores the image. Whether it ran before render returned is recorded at once;
    // the test requires that it did not, then processes events for up to 120 s waiting for it.
    m_converter->render(metafile, [&drawn](const QImage& image) { drawn = image; });
    answeredAtOnce = drawn.has_value();
    QTRY_VERIFY_WITH_TIMEOUT(drawn.has_value(), 120000);
    qInfo("metafile drawn in %lld ms (LibreOffice %s)", timer.elapsed(), QTest::currentDataTag());
    QVERIFY(!answeredAtOnce);
    // The image is null exactly when the row expects no size.
    QCOMPARE(drawn->isNull(), !size.isValid());
    if (size.isValid()) {
      QCOMPARE(drawn->size(), size);
      // The centre pixel must be mostly red: the black border only touches the edges.
      const QColor middle = drawn->pixelColor(size.width() / 2, size.height() / 2);
      QVERIFY2(middle.red() > 200 && middle.green() < 60 && middle.blue() < 60,
               qPrintable(middle.name()));
    }
  }

  // A resident LibreOffice that died is started again by the next conversion.
  void restartsADeadLibreOffice() {
    if (!haveLibreOffice())
      QSKIP("LibreOffice or unrtf is not installed: the conversion cannot be checked here");
    const QString doc = makeWordFile(QStringLiteral("restart/Lettre.doc"), QStringLiteral("doc"));
    QVERIFY(!doc.isEmpty());
    // pkill -f matches the converter's profile path on the command line, so only that LibreOffice
    // is killed; the 500 ms wait lets it exit first.
    QProcess::execute(QStringLiteral("pkill"),
                      {QStringLiteral("-f"), QStringLiteral("UserInstallation=file://") +
                                                 m_dir.filePath(QStringLiteral("profile"))});
    QTest::qWait(500);
    AppState state;
    state.document.path = doc;
    RecordingShellServices trash;
    trash.useFolderAsTrash(m_dir.filePath(QStringLiteral("trash-restart")));
    // The same converter object must notice the dead process and start a new one; a successful
    // result and an existing RTF prove that it did.
    const Result result = ConvertWordToRtf(state.document, *m_converter, trash);
    QVERIFY2(result.ok(), qPrintable(result.error()));
    QVERIFY(QFileInfo::exists(RtfPathFor(doc)));
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestWordConversion)
#include "test_word_conversion.moc"
