/*
 * Checks the intake helpers that turn a dropped path or a paste into the current document held in
 * AppState. Covered are classification by extension, the split into name and extension, the texts
 * shown, the time-stamped name of a paste and the blank-paste test. TakeDrop and BeginPaste with
 * FinishPaste write into state.document and the tests read its fields back; a paste takes two
 * calls, and only the second replaces name and extension. The remaining helpers are pure functions
 * checked on values.
 */
#include "core/intake/intake.h"

#include "test_main.h"

#include <QTest>

// Lets DisplayKind be a data-table column.
Q_DECLARE_METATYPE(DisplayKind)

class TestIntake : public QObject {
  Q_OBJECT
private slots:
  void classification_data();
  void classification();
  void dropOfOnePath_data();
  void dropOfOnePath();
  void dropOfSeveralPathsKeepsTheFirst();
  void unknownFormatMessage();
  void pasteName();
  void pasteThenFinish();
  void blankPaste_data();
  void blankPaste();
};

// ClassifyCurrentDocument also stores the extension, upper-cased and with its dot: "/s/a.Hpr"
// gives PlainText and ".HPR", "/s/a." gives a bare ".", "/s.d/noext" gives none since the dot is
// in a folder name, and "a.pdf.txt" is judged by its last suffix only.
void TestIntake::classification_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<DisplayKind>("kind");
  QTest::addColumn<QString>("ext");
  // A local table keeps each case on one line; the path doubles as the row name.
  const struct {
    const char* path;
    DisplayKind kind;
    const char* ext;
  } rows[] = {
      {"/s/a.txt", DisplayKind::PlainText, ".TXT"},
      {"/s/a.INI", DisplayKind::PlainText, ".INI"},
      {"/s/a.hpm", DisplayKind::PlainText, ".HPM"},
      {"/s/a.Hpr", DisplayKind::PlainText, ".HPR"},
      {"/s/a.rtf", DisplayKind::RichText, ".RTF"},
      {"/s/a.doc", DisplayKind::Word, ".DOC"},
      {"/s/a.html", DisplayKind::WebPage, ".HTML"},
      {"/s/a.htm", DisplayKind::WebPage, ".HTM"},
      {"/s/a.eml", DisplayKind::WebPage, ".EML"},
      {"/s/a.Pdf", DisplayKind::Pdf, ".PDF"},
      {"/s/a.jpg", DisplayKind::Picture, ".JPG"},
      {"/s/a.jpeg", DisplayKind::Picture, ".JPEG"},
      {"/s/a.bmp", DisplayKind::Picture, ".BMP"},
      {"/s/a.PnG", DisplayKind::Picture, ".PNG"},
      {"/s/a.avi", DisplayKind::Video, ".AVI"},
      {"/s/a.tif", DisplayKind::Picture, ".TIF"},
      {"/s/a.Tiff", DisplayKind::Picture, ".TIFF"},
      {"/s/a.docx", DisplayKind::Word, ".DOCX"},
      {"/s/a.odt", DisplayKind::Word, ".ODT"},
      {"/s/a.xls", DisplayKind::Unknown, ".XLS"},
      {"/s/noext", DisplayKind::Unknown, ""},
      {"/s.d/noext", DisplayKind::Unknown, ""},
      {"/s/a.", DisplayKind::Unknown, "."},
      {"/s/a.pdf.txt", DisplayKind::PlainText, ".TXT"},
  };
  for (const auto& row : rows)
    QTest::newRow(row.path) << QString::fromUtf8(row.path) << row.kind
                            << QString::fromUtf8(row.ext);
}

// Only path is set beforehand, so the extension field is derived by the call.
void TestIntake::classification() {
  QFETCH(QString, path);
  QFETCH(DisplayKind, kind);
  QFETCH(QString, ext);
  AppState state;
  state.document.path = path;
  QCOMPARE(ClassifyCurrentDocument(state), kind);
  QCOMPARE(state.document.extension, ext);
}

// The name is cut at the last dot and upper-cased: "Compte.Rendu.rtf" gives "COMPTE.RENDU" and
// ".RTF"; in "échographie" the é stays lower-case while the ASCII letters are raised.
void TestIntake::dropOfOnePath_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("ext");
  QTest::addColumn<QString>("shown");
  QTest::newRow("pdf") << "/home/u/scans/lettre.pdf"
                       << "LETTRE"
                       << ".PDF"
                       << "LETTRE.PDF";
  QTest::newRow("two dots") << "/x/Compte.Rendu.rtf"
                            << "COMPTE.RENDU"
                            << ".RTF"
                            << "COMPTE.RENDU.RTF";
  QTest::newRow("accents") << QString::fromUtf8("/x/échographie.jpg")
                           << QString::fromUtf8("éCHOGRAPHIE") << ".JPG"
                           << QString::fromUtf8("éCHOGRAPHIE.JPG");
  QTest::newRow("no extension") << "/x.y/notes"
                                << "NOTES"
                                << ""
                                << "NOTES";
}

// The source starts as PastedText to show a drop switches it to DroppedFile.
void TestIntake::dropOfOnePath() {
  QFETCH(QString, path);
  QFETCH(QString, name);
  QFETCH(QString, ext);
  QFETCH(QString, shown);
  AppState state;
  state.document.source = DocumentSource::PastedText;
  const DropIntake intake = TakeDrop(state, {path});
  QCOMPARE(state.document.source, DocumentSource::DroppedFile);
  QCOMPARE(state.document.droppedCount, 1);
  QCOMPARE(state.document.path, path);
  QCOMPARE(state.document.name, name);
  QCOMPARE(state.document.extension, ext);
  // The status line and the balloon text both show name plus extension.
  QCOMPARE(intake.statusText, shown);
  QCOMPARE(intake.balloonTitle, QStringLiteral("Chargement en cours ..."));
  QCOMPARE(intake.balloonText, shown);
}

// Only the first of three paths becomes the document, but droppedCount still records all three.
void TestIntake::dropOfSeveralPathsKeepsTheFirst() {
  AppState state;
  // A path far beyond 255 characters is held whole, never cut.
  const QString longPath =
      QStringLiteral("/tmp/") + QString(300, QLatin1Char('d')) + QStringLiteral("/scan.pdf");
  TakeDrop(state, {longPath, QStringLiteral("/b.txt"), QStringLiteral("/c.rtf")});
  QCOMPARE(state.document.droppedCount, 3);
  QCOMPARE(state.document.path, longPath);
  QCOMPARE(state.document.name, QStringLiteral("SCAN"));
  // The count message is checked on its own, for the same count.
  QCOMPARE(DroppedCountMessage(3), QString::fromUtf8("3 fichiers déposés"));
}

// With an empty extension the heading keeps both spaces around the missing extension; "\r\r"
// separates it from the list of accepted kinds.
void TestIntake::unknownFormatMessage() {
  QCOMPARE(UnknownFormatMessage(QString()),
           QString::fromUtf8("Format  Inconnu\r\r=> Déposez du TXT,INI,HPM,HPR,RTF,DOC,DOCX,ODT,"
                             "HTML,HTM,EML,PDF,JPG,JPEG,BMP,PNG,TIF,TIFF,AVI"));
  // A known extension is placed between "Format" and "Inconnu".
  QVERIFY(UnknownFormatMessage(QStringLiteral(".XLS"))
              .startsWith(QStringLiteral("Format .XLS Inconnu\r\r")));
  // Every kind the intake takes is named, and nothing else.
  for (const QString& kind : AcceptedKindsText().split(','))
    QVERIFY2(ClassifyExtension(QLatin1Char('.') + kind) != DisplayKind::Unknown, qPrintable(kind));
}

// The name is the paste time as year-month-day_hour-minute-second, zero-padded on a 24-hour clock,
// followed by ".RTF".
void TestIntake::pasteName() {
  QCOMPARE(PastedDocumentName(QDateTime(QDate(2010, 3, 16), QTime(14, 5, 7))),
           QStringLiteral("2010-03-16_14-05-07.RTF"));
  QCOMPARE(PastedDocumentName(QDateTime(QDate(2011, 2, 1), QTime(9, 3, 4))),
           QStringLiteral("2011-02-01_09-03-04.RTF"));
  // 24-hour clock late in the day.
  QCOMPARE(PastedDocumentName(QDateTime(QDate(2011, 2, 1), QTime(23, 59, 59))),
           QStringLiteral("2011-02-01_23-59-59.RTF"));
}

// Starts from a dropped PDF so the test can show which fields a paste replaces and which it keeps.
void TestIntake::pasteThenFinish() {
  AppState state;
  state.document.path = QStringLiteral("/x/lettre.pdf");
  state.document.name = QStringLiteral("LETTRE");
  state.document.extension = QStringLiteral(".PDF");
  BeginPaste(state, QDateTime(QDate(2011, 2, 1), QTime(9, 3, 4)));
  QCOMPARE(state.document.source, DocumentSource::PastedText);
  QCOMPARE(state.document.newName, QStringLiteral("2011-02-01_09-03-04.RTF"));
  // Until the paste proves non-empty the previous names stay.
  QCOMPARE(state.document.name, QStringLiteral("LETTRE"));
  FinishPaste(state);
  // FinishPaste splits newName into name and extension, while path still names the last dropped
  // file.
  QCOMPARE(state.document.name, QStringLiteral("2011-02-01_09-03-04"));
  QCOMPARE(state.document.extension, QStringLiteral(".RTF"));
  QCOMPARE(state.document.path, QStringLiteral("/x/lettre.pdf"));
}

void TestIntake::blankPaste_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("blank");
  QTest::newRow("empty") << "" << true;
  QTest::newRow("spaces and breaks") << "  \r\n\t \n" << true;
  QTest::newRow("word") << "  Mme DUPONT\n" << false;
  // A no-break space counts as text here, though QChar::isSpace would class it as a space.
  QTest::newRow("nbsp is text") << QString(QChar(0xA0)) << false;
}

// IsBlankPaste decides from the text alone.
void TestIntake::blankPaste() {
  QFETCH(QString, text);
  QFETCH(bool, blank);
  QCOMPARE(IsBlankPaste(text), blank);
}

QUORVANE_GUILESS_TEST_MAIN(TestIntake)
#include "test_intake.moc"
