/*
 * Drops generated documents into the real viewer through DocumentIntake, then files them under a
 * typed identity. Each format row checks the display kind, the text or page shown, the proposed
 * and filed names, the index line and the filed content. A Harness wires a RoadFixture to a
 * LibreOffice-backed Word converter, a trash folder, the prefix dialog, the viewer, its left
 * column and the intake. Letters are produced by LibreOffice from a small RTF. Faxes are drawn
 * with QPainter and written as TIFF.
 */
#include "../ui/filing/road_fixture.h"
#include "test_main.h"

#include "platform/word/libreoffice_word_converter.h"
#include "ui/drop/document_intake.h"
#include "ui/filing/viewer_left_column.h"
#include "ui/viewer/displays/image_display.h"
#include "ui/viewer/viewer_window.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

// Registers DisplayKind as a metatype so it can be a QTest data column.
Q_DECLARE_METATYPE(DisplayKind)

// The kinds a practice receives beyond the classic ones, dropped, shown and
// filed through the real viewer: a .docx and an .odt letter through the
// resident LibreOffice, a fax page as a TIFF.
class TestRoadFormats : public QObject {
  Q_OBJECT

  struct Harness {
    // The fixture is declared first and so is destroyed last, after every object built on its
    // context.
    RoadFixture f;
    std::unique_ptr<ViewerWindow> viewer;
    std::unique_ptr<DocumentIntake> intake;
    LeftColumn* column = nullptr;
    QString trash;

    Harness() {
      LibreOfficeWordConverter::Programs programs = LibreOfficeWordConverter::findPrograms();
      // The converter's profile is placed under the fixture root.
      programs.profile = f.root.path() + QStringLiteral("/lo-profile");
      f.platform.word = std::make_unique<LibreOfficeWordConverter>(programs);
      trash = f.root.path() + QStringLiteral("/TRASH");
      // The trash is a plain folder, so a test can look for the original in it.
      f.shell->useFolderAsTrash(trash);
      // The context receives the dialog and viewer before the column and intake are built from it.
      f.dialog = std::make_unique<PrefixDialog>(f.context);
      f.context.prefixDialog = f.dialog.get();
      viewer = std::make_unique<ViewerWindow>(f.context);
      f.context.viewer = viewer.get();
      column = InstallLeftColumn(*viewer, f.context);
      intake = std::make_unique<DocumentIntake>(f.context);
    }
    // The intake and viewer go first. The context's dialog pointer is cleared before the dialog is
    // destroyed, and the converter goes last.
    ~Harness() {
      intake.reset();
      viewer.reset();
      f.context.prefixDialog = nullptr;
      f.dialog.reset();
      f.platform.word.reset();
    }
  };

  // LibreOffice itself writes the letter in the format under test.
  static QString makeLetter(const QString& folder, const QString& format) {
    // The RTF holds a header line and a body line, which the Word rows later look for in the
    // viewer.
    const QString rtf = folder + QStringLiteral("/lettre.rtf");
    QFile out(rtf);
    if (!out.open(QIODevice::WriteOnly))
      return QString();
    out.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\header Laboratoire BIOMED\\par}"
              "\\pard Madame DUPONT Marie\\par Voici le compte rendu.\\par}");
    out.close();
    QProcess soffice;
    soffice.start(LibreOfficeWordConverter::findPrograms().soffice,
                  {QStringLiteral("--headless"),
                   QStringLiteral("-env:UserInstallation=file://") + folder +
                       QStringLiteral("/maker-profile"),
                   QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"),
                   folder + QStringLiteral("/made"), rtf});
    // The exit status is not checked. If no output was made, the rename fails and the empty return
    // reports it.
    soffice.waitForFinished(120000);
    const QString made = folder + QStringLiteral("/made/lettre.") + format;
    const QString dropped = folder + QStringLiteral("/INBOX/Lettre.") + format;
    QDir().mkpath(folder + QStringLiteral("/INBOX"));
    // The file is renamed into INBOX with a capital L, and the filed name is derived from this
    // name.
    return QFile::rename(made, dropped) ? dropped : QString();
  }

  // A fax page: black text on white.
  static QString makeFax(const QString& folder, const QString& suffix) {
    const QString path = folder + QStringLiteral("/INBOX/Fax.") + suffix;
    QDir().mkpath(folder + QStringLiteral("/INBOX"));
    QImageWriter writer(path, "tiff");
    // These dimensions are compared again after filing, to show the image reached the folder
    // whole.
    QImage page(850, 1100, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawText(80, 120, QStringLiteral("Page 1"));
    painter.end();
    return writer.write(page) ? path : QString();
  }

private slots:
  void droppedShownAndFiled_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<DisplayKind>("kind");
    QTest::addColumn<QString>("filedName");
    // Letters are filed as RTF whatever their source format; faxes keep their own extension, in
    // upper case.
    QTest::newRow("Word 2007 letter") << "docx" << DisplayKind::Word << "LETTRE.RTF";
    QTest::newRow("OpenDocument letter") << "odt" << DisplayKind::Word << "LETTRE.RTF";
    QTest::newRow("fax .tif") << "tif" << DisplayKind::Picture << "FAX.TIF";
    QTest::newRow("fax .tiff") << "tiff" << DisplayKind::Picture << "FAX.TIFF";
  }
  void droppedShownAndFiled() {
    QFETCH(QString, format);
    QFETCH(DisplayKind, kind);
    QFETCH(QString, filedName);
    const bool word = kind == DisplayKind::Word;
    // Only the Word rows need LibreOffice; the TIFF rows still run without it.
    if (word && LibreOfficeWordConverter::findPrograms().soffice.isEmpty())
      QSKIP("LibreOffice is not installed: Word letters cannot be shown here");
    Harness h;
    RoadFixture& f = h.f;
    const QString source =
        word ? makeLetter(f.root.path(), format) : makeFax(f.root.path(), format);
    QVERIFY2(!source.isEmpty(), "the dropped document could not be made");

    h.intake->takeDroppedFiles({source});
    QCOMPARE(h.intake->lastDisplay(), kind);
    QCOMPARE(f.prompter.errors, QStringList());
    QVERIFY(h.viewer->isVisible());
    if (word) {
      const QString text = h.viewer->richEdit()->toPlainText();
      QVERIFY2(text.contains(QStringLiteral("Laboratoire BIOMED")) &&
                   text.contains(QStringLiteral("Voici le compte rendu.")),
               qPrintable(text));
      // The original goes where a .doc goes: the trash, whole.
      QVERIFY(QFile::exists(h.trash + QLatin1Char('/') + QFileInfo(source).fileName()));
    } else {
      QCOMPARE(h.viewer->imageDisplay()->pageCount(), 1);
    }

    h.column->identity()->surnameBox()->setEditText(QStringLiteral("DUPONT"));
    h.column->identity()->firstNameBox()->setEditText(QStringLiteral("MARIE"));
    f.prompter.inputAnswers.enqueue(filedName);
    // The prefix dialog is accepted with Enter, leaving the prefix unchanged.
    f.whenDialogShown(
        [](PrefixDialog& d) { QTest::keyClick(d.prefixBox()->lineEdit(), Qt::Key_Return); });
    h.column->filing()->createFolderAndFile();
    QVERIFY(!f.leftOpen);
    // The name proposed carries what the file holds.
    QVERIFY2(f.prompter.inputs.value(0).endsWith(QLatin1Char('.') + filedName.section('.', 1)),
             qPrintable(f.prompter.inputs.value(0)));
    QCOMPARE(f.prompter.messages, QStringList());
    const QString folder = f.data + QStringLiteral("/DUPONT MARIE");
    const QString filed = folder + QLatin1Char('/') + filedName;
    QVERIFY(QFile::exists(filed));
    QFile index(folder + QStringLiteral("/_INDEX.INI"));
    QVERIFY(index.open(QIODevice::ReadOnly));
    // The index holds a line ending in "=" and the filed name.
    QVERIFY(index.readAll().contains("=" + filedName.toLatin1()));
    QFile content(filed);
    QVERIFY(content.open(QIODevice::ReadOnly));
    // Letters must start with an RTF header, and faxes must decode at the size drawn.
    if (word)
      QCOMPARE(content.read(5), QByteArray("{\\rtf"));
    else
      QCOMPARE(QImage(filed).size(), QSize(850, 1100));
  }
};

QUORVANE_TEST_MAIN(TestRoadFormats)
#include "test_road_formats.moc"
