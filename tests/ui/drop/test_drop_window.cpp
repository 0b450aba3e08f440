/*
 * Widget tests of the drop window. Each test gets a Fixture that wires a viewer, a drop window and
 * an options dialog into one AppContext, with a scripted prompter, a manual clock set to a fixed
 * moment and the recording platform doubles. The intake's display runner is replaced by a lambda
 * that records the DisplayKind asked for, so tests see which display was chosen without rendering.
 * init loads the configuration and clears the clipboard before each test, cleanup destroys the
 * fixture, and assertions read the prompter's lists, the doubles' records, AppState and window
 * visibility.
 */
#include "core/clock/clock.h"
#include "core/settings/settings_file.h"
#include "core/settings/settings_paths.h"
#include "recording_platform.h"
#include "scripted_prompter.h"
#include "ui/app_context.h"
#include "ui/drop/document_intake.h"
#include "ui/drop/drop_window.h"
#include "ui/options/options_dialog.h"
#include "ui/prompter/gui_prompter.h"
#include "ui/tray/tray_icon.h"
#include "ui/viewer/viewer_window.h"

#include "test_main.h"
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <QTest>
#include <QTextEdit>

#include <memory>

// Registers DisplayKind with the meta-type system so it can be a QTest data column and be compared
// inside QList in QCOMPARE.
Q_DECLARE_METATYPE(DisplayKind)

namespace {
// The windows of one test, wired as the program wires them, with the viewer's
// displays replaced by a recorder so the test sees which one was chosen.
struct Fixture {
  // The tray's availability decides the drop window's window type and what closing it does, as
  // closeHidesToTheTray and closeWithoutTrayMinimises check.
  explicit Fixture(TrayIcon::Availability availability)
      : clock(QDateTime(QDate(2011, 2, 1), QTime(9, 3, 4))), tray(availability) {
    // Each window is stored into context as soon as it is made, and each constructor receives that
    // context as filled so far.
    context.viewer = new ViewerWindow(context);
    context.dropWindow = new DropWindow(context, tray);
    context.options = new OptionsDialog(context);
    // Each request appends its kind to displays; a non-empty displayError turns it into a failure
    // with that text, so tests can check the error path too.
    context.dropWindow->intake().setDisplayRunner([this](DisplayKind kind) {
      displays << kind;
      return displayError.isEmpty() ? Result::success() : Result::failure(displayError);
    });
  }
  // Windows are deleted in reverse order of creation, in the destructor body, so they are gone
  // before context, tray, prompter and the other members they refer to are destroyed.
  ~Fixture() {
    delete context.options;
    delete context.dropWindow;
    delete context.viewer;
  }
  DropWindow& form() { return *context.dropWindow; }

  AppState state;
  ScriptedPrompter prompter;
  // A fixed time makes the generated name of a pasted note predictable.
  ManualClock clock;
  RecordingPlatform platform = MakeRecordingPlatform();
  // Declared after state, prompter, clock and platform because members are initialised in
  // declaration order and context holds references to all four.
  AppContext context{state, prompter, clock, platform.services};
  // Initialised before the constructor body runs, so the DropWindow made there can take it.
  TrayIcon tray;
  // Every kind the runner was asked for, in order; empty means nothing was shown.
  QList<DisplayKind> displays;
  QString displayError;
};

// Writes a one-byte file named name in dir and returns its path; when the file cannot be opened
// the path is returned all the same.
QString writeFile(const QTemporaryDir& dir, const QString& name) {
  const QString path = dir.filePath(name);
  QFile file(path);
  if (file.open(QIODevice::WriteOnly))
    file.write("x");
  return path;
}
} // namespace

class TestDropWindow : public QObject {
  Q_OBJECT
private slots:
  void init();
  void cleanup();
  void viewAndMenus();
  void dropOfOneFile_data();
  void dropOfOneFile();
  void dropOfThreeFilesQueuesThem();
  void dropEventOnTheWindow();
  void unknownFormatShowsTheMessage_data();
  void unknownFormatShowsTheMessage();
  void displayErrorKeepsTheViewerHidden();
  void wordDocumentIsConvertedBeforeItIsShown_data();
  void wordDocumentIsConvertedBeforeItIsShown();
  void pasteOfPlainText();
  void pasteOfHtmlKeepsItsFormatting();
  void pasteOfRtfIsTheRichest();
  void pasteOfEmptyText_data();
  void pasteOfEmptyText();
  void doubleClickPastes();
  void pastedNoteIsNeverDroppedSilently();
  void closeHidesToTheTray();
  void closeWithoutTrayMinimises();
  void failedSaveStillHidesTheWindow();
  void stepsBehindTheProgramsOwnWindowInUse();
  void noticeAvoidsTheWindowInUse_data();
  void noticeAvoidsTheWindowInUse();
  void boxesGoBackToTheWindowInUse();
  void keys_data();
  void keys();
  void startAtLogin();
  void autorunMarkFollowsTheEntryAtEachLoad();
  void scannerErrorIsShown();
  void reinitDeletesTheSettingsAndEnds();

private:
  // Rebuilt by init before every test function, so no window or state carries over between them.
  std::unique_ptr<Fixture> f;
  // One folder for the whole test object: files written into it stay until the object is
  // destroyed, so tests use distinct names.
  QTemporaryDir dir;
};

// Kept as a free function so closeWithoutTrayMinimises can reload after rebuilding the fixture; a
// failing QVERIFY2 records the failure and returns from this helper only.
void loadSettings(DropWindow& form, AppState&) {
  const Result loaded = form.loadConfiguration();
  QVERIFY2(loaded.ok(), qPrintable(loaded.error()));
}

void TestDropWindow::init() {
  f = std::make_unique<Fixture>(TrayIcon::Availability::Available);
  loadSettings(f->form(), f->state);
  // Cleared so a copy left by an earlier test or by the desktop is not read as text to paste.
  QGuiApplication::clipboard()->clear();
}

void TestDropWindow::cleanup() {
  f.reset();
}

void TestDropWindow::viewAndMenus() {
  DropWindow& form = f->form();
  QCOMPARE(form.windowTitle(), QStringLiteral("Quorvane"));
  QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
  // The window type is masked out of the flags because hints such as WindowStaysOnTopHint share
  // the same value.
  QVERIFY((form.windowFlags() & Qt::WindowType_Mask) == Qt::Tool);
  QVERIFY(form.acceptDrops());
  auto* label = form.findChild<QLabel*>(QStringLiteral("JvGradientHeaderPanel1Label"));
  QVERIFY(label);
  QCOMPARE(label->text(), QString::fromUtf8("Déposez un document"));
  QVERIFY(form.findChild<QWidget*>(QStringLiteral("Image1")));
  QVERIFY(form.findChild<QWidget*>(QStringLiteral("StatusBar1")));

  auto* popup = form.findChild<QMenu*>(QStringLiteral("Popup_form"));
  QVERIFY(popup);
  QStringList names;
  // Separators are listed as "-" so order and grouping of the menu are compared in one list.
  for (QAction* a : popup->actions())
    names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
  QCOMPARE(names,
           QStringList({"Coller1", "-", "OuvrirleScanSnapORGANISER1", "-", "AnnulerClassement1",
                        "ClassementsDuJour1", "-", "Options2", "-", "mnuFermer"}));
  // The paste action is the menu's default, the one a menu draws in bold.
  QCOMPARE(popup->defaultAction()->objectName(), QStringLiteral("Coller1"));
  // Index 4 counts separators: Coller1, -, the scanner item, -, then AnnulerClassement1.
  QCOMPARE(popup->actions().at(4)->text(),
           QStringLiteral("&Annuler le dernier classement\tCtrl+Z"));
  // Index 7 is Options2, which carries the options submenu checked next.
  QMenu* options = popup->actions().at(7)->menu();
  QVERIFY(options);
  QCOMPARE(popup->actions().at(7)->text(), QStringLiteral("&Options"));
  names.clear();
  for (QAction* a : options->actions())
    names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
  QCOMPARE(names, QStringList({"Options1", "-", "mode_autorun", "chk_Explore", "-", "RInitialiser1",
                               "Restaurerlesparamtresdeconfiguration1",
                               "Sauvegarderlesparamtresdeconfiguration1"}));
  // Opening the folder after filing is on once the configuration has been loaded.
  QVERIFY(form.openFolderAfterFiling());

  QMenu* trayMenu = f->tray.menu();
  QCOMPARE(trayMenu->objectName(), QStringLiteral("Popup_Tray"));
  names.clear();
  // Tray entries are compared as objectName=text so both the names and the captions with their
  // shortcuts are checked.
  for (QAction* a : trayMenu->actions())
    names << (a->isSeparator() ? QStringLiteral("-")
                               : a->objectName() + QLatin1Char('=') + a->text());
  QCOMPARE(
      names,
      QStringList({"mnuAGRANDIR=Agrandir\tF6", "-",
                   QString::fromUtf8("Fermertouteslesfentresouvertesdossierssurlebureau1="
                                     "Fermer toutes les fenêtres ouvertes\tCtrl+Y"),
                   "-", "AnnulerClassement1=&Annuler le dernier classement\tCtrl+Z",
                   "ClassementsDuJour1=Classements du &jour", "-", "Fermer1=&Quitter\tCtrl+Q"}));
  // After init the tray text is "+"; hiding the window turns it to "...", as the close tests show.
  QCOMPARE(f->tray.text(), QStringLiteral("+"));
}

void TestDropWindow::dropOfOneFile_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<DisplayKind>("kind");
  QTest::addColumn<QString>("status");
  QTest::addColumn<QString>("name");
  // status is the file name upper-cased; name drops only the last extension, e.g. Compte.Rendu.rtf
  // gives COMPTE.RENDU.
  QTest::newRow("pdf") << "lettre.pdf" << DisplayKind::Pdf << "LETTRE.PDF"
                       << "LETTRE";
  QTest::newRow("mixed case") << "Echo.JpEg" << DisplayKind::Picture << "ECHO.JPEG"
                              << "ECHO";
  QTest::newRow("two dots") << "Compte.Rendu.rtf" << DisplayKind::RichText << "COMPTE.RENDU.RTF"
                            << "COMPTE.RENDU";
  // A mail file is shown through the web-page display.
  QTest::newRow("mail") << "courrier.eml" << DisplayKind::WebPage << "COURRIER.EML"
                        << "COURRIER";
}

void TestDropWindow::dropOfOneFile() {
  QFETCH(QString, file);
  QFETCH(DisplayKind, kind);
  QFETCH(QString, status);
  QFETCH(QString, name);
  const QString path = writeFile(dir, file);
  // A clipboard text and a pasted source set beforehand show that the drop replaces the source and
  // empties the clipboard.
  QGuiApplication::clipboard()->setText(QStringLiteral("DUPONT"));
  f->state.document.source = DocumentSource::PastedText;

  f->form().takeDroppedFiles({path});

  QCOMPARE(f->state.document.source, DocumentSource::DroppedFile);
  QCOMPARE(f->state.document.path, path);
  QCOMPARE(f->state.document.name, name);
  QCOMPARE(f->form().statusText(), status);
  QCOMPARE(f->prompter.balloons.size(), 1);
  QCOMPARE(f->prompter.balloons[0].title, QStringLiteral("Chargement en cours ..."));
  QCOMPARE(f->prompter.balloons[0].text, status);
  // The loading balloon carries the upper-cased file name and lasts ten seconds.
  QCOMPARE(f->prompter.balloons[0].seconds, 10);
  // Exactly one display, of the kind the extension selects.
  QCOMPARE(f->displays, QList<DisplayKind>({kind}));
  QCOMPARE(f->form().intake().lastDisplay(), kind);
  QVERIFY(f->context.viewer->isVisible());
  QVERIFY(f->prompter.messages.isEmpty());
  // The clipboard is emptied so an old copy is not taken for the patient.
  QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
  QCOMPARE(f->context.viewer->documentCaption(), name);
}

// The first is shown at once, the others wait their turn (the queue's own
// test walks them); the count is a balloon, no box stops the work.
void TestDropWindow::dropOfThreeFilesQueuesThem() {
  const QStringList paths = {writeFile(dir, "a.txt"), writeFile(dir, "b.pdf"),
                             writeFile(dir, "c.avi")};
  // Three files in one drop; none of them has to be readable as its format.
  f->form().takeDroppedFiles(paths);
  QVERIFY(f->prompter.messages.isEmpty());
  QCOMPARE(f->prompter.balloons.value(0).title, QString::fromUtf8("3 fichiers déposés"));
  QCOMPARE(f->state.document.path, paths[0]);
  QCOMPARE(f->displays, QList<DisplayKind>({DisplayKind::PlainText}));
  // Position 1 of 3: only the first file has been taken so far.
  QCOMPARE(f->form().intake().queue().position(), 1);
  QCOMPARE(f->form().intake().queue().total(), 3);
}

void TestDropWindow::dropEventOnTheWindow() {
  const QString path = writeFile(dir, "scan.png");
  QMimeData mime;
  // One local file and one web address: the drag is accepted for the file and the address is left
  // out of the count.
  mime.setUrls({QUrl::fromLocalFile(path), QUrl(QStringLiteral("https://example.org/x.pdf"))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&f->form(), &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&f->form(), &drop);
  // QTRY_COMPARE keeps processing events until the path is set or it times out, so a drop handled
  // after sendEvent returns still passes.
  QTRY_COMPARE(f->state.document.path, path);
  QCOMPARE(f->state.document.droppedCount, 1); // the web address is no file
  QCOMPARE(f->displays, QList<DisplayKind>({DisplayKind::Picture}));

  QMimeData webOnly;
  webOnly.setUrls({QUrl(QStringLiteral("https://example.org/x.pdf"))});
  QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &webOnly, Qt::LeftButton, Qt::NoModifier);
  // The event is marked refused beforehand, so it stays refused only if the window does not accept
  // a drag with no local file.
  refused.setAccepted(false);
  QApplication::sendEvent(&f->form(), &refused);
  QVERIFY(!refused.isAccepted());
}

void TestDropWindow::unknownFormatShowsTheMessage_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("message");
  // The list of accepted formats, after two carriage returns, ends every message.
  const QString list =
      QString::fromUtf8("\r\r=> Déposez du TXT,INI,HPM,HPR,RTF,DOC,DOCX,ODT,HTML,HTM,EML,PDF,JPG,"
                        "JPEG,BMP,PNG,TIF,TIFF,AVI");
  // With no extension the message keeps two spaces where the extension would sit.
  QTest::newRow("no extension") << "notes" << QStringLiteral("Format  Inconnu") + list;
  QTest::newRow("xls") << "compta.xls" << QStringLiteral("Format .XLS Inconnu") + list;
  // The extension is upper-cased in the message: .Odp becomes .ODP.
  QTest::newRow("odp") << "cours.Odp" << QStringLiteral("Format .ODP Inconnu") + list;
}

void TestDropWindow::unknownFormatShowsTheMessage() {
  QFETCH(QString, file);
  QFETCH(QString, message);
  const QString path = writeFile(dir, file);
  f->form().takeDroppedFiles({path});
  QCOMPARE(f->prompter.messages, QStringList({message}));
  QVERIFY(f->displays.isEmpty());
  QCOMPARE(f->form().intake().lastDisplay(), DisplayKind::Unknown);
  QVERIFY(!f->context.viewer->isVisible());
  // The path is recorded even though nothing is shown.
  QCOMPARE(f->state.document.path, path); // the document stays set
}

void TestDropWindow::displayErrorKeepsTheViewerHidden() {
  // A failing runner: its text goes to the error list unchanged, the viewer stays hidden, and the
  // name is still taken from the file.
  f->displayError = QStringLiteral("Image illisible");
  f->form().takeDroppedFiles({writeFile(dir, "cassee.jpg")});
  QCOMPARE(f->prompter.errors, QStringList({QStringLiteral("Image illisible")}));
  QVERIFY(!f->context.viewer->isVisible());
  QCOMPARE(f->state.document.name, QStringLiteral("CASSEE"));
}

// A Word document becomes the RTF written beside it before the viewer shows
// anything; the Word file goes to the trash. When the conversion fails,
// nothing is shown and the document stays the Word file.
void TestDropWindow::wordDocumentIsConvertedBeforeItIsShown_data() {
  QTest::addColumn<QString>("failure"); // what the converter answers; empty: it converts
  QTest::newRow("converted") << QString();
  QTest::newRow("converter fails")
      << QStringLiteral("La conversion des documents Word n'est pas disponible");
}

void TestDropWindow::wordDocumentIsConvertedBeforeItIsShown() {
  QFETCH(QString, failure);
  RecordingWordConverter& word = *f->platform.word;
  // Written to the RTF path only when the conversion succeeds.
  word.rtfContent = "{\\rtf1\\ansi Lettre\\par}";
  if (!failure.isEmpty())
    word.result = Result::failure(failure);
  QTemporaryDir inbox;
  const QString doc = inbox.filePath(QStringLiteral("Lettre.doc"));
  QFile file(doc);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)); // a Word 97 file's head
  file.close();
  // The converter is expected to be asked for an RTF beside the doc, with the same base name and
  // an upper-case .RTF.
  const QString rtf = inbox.filePath(QStringLiteral("Lettre.RTF"));

  f->form().takeDroppedFiles({doc});

  // Exactly one conversion, whether it succeeds or fails.
  QCOMPARE(word.conversions, (QList<QStringList>{{doc, rtf}}));
  if (failure.isEmpty()) {
    QCOMPARE(f->displays, QList<DisplayKind>{DisplayKind::Word});
    QCOMPARE(f->state.document.path, rtf);
    QCOMPARE(f->state.document.extension, QStringLiteral(".DOC")); // offered when filing
    // The Word file goes through moveToTrash, which the double records in deletions.
    QCOMPARE(f->platform.shell->deletions, QStringList{doc});
    QVERIFY(f->prompter.errors.isEmpty());
    QVERIFY(f->context.viewer->isVisible());
  } else {
    QVERIFY(f->displays.isEmpty());
    QCOMPARE(f->state.document.path, doc);
    QVERIFY(f->platform.shell->deletions.isEmpty());
    QCOMPARE(f->prompter.errors, QStringList{failure});
    QVERIFY(!f->context.viewer->isVisible());
  }
}

void TestDropWindow::pasteOfPlainText() {
  // A path set beforehand shows that a paste leaves the dropped document's path untouched.
  f->state.document.path = QStringLiteral("/tmp/lettre.pdf");
  QGuiApplication::clipboard()->setText(QStringLiteral("Mme DUPONT Marie\nCompte rendu"));
  f->form().pasteClipboard();
  QCOMPARE(f->state.document.source, DocumentSource::PastedText);
  // The new name is the fixture clock's moment written as year-month-day_hour-minute-second plus
  // .RTF; name and extension below are split from it.
  QCOMPARE(f->state.document.newName, QStringLiteral("2011-02-01_09-03-04.RTF"));
  QCOMPARE(f->context.viewer->windowTitle(), QStringLiteral("2011-02-01_09-03-04.RTF"));
  QCOMPARE(f->context.viewer->richEdit()->toPlainText(),
           QStringLiteral("Mme DUPONT Marie\nCompte rendu"));
  QCOMPARE(f->displays, QList<DisplayKind>({DisplayKind::RichText}));
  QVERIFY(f->context.viewer->isVisible());
  QCOMPARE(f->state.document.name, QStringLiteral("2011-02-01_09-03-04"));
  QCOMPARE(f->state.document.extension, QStringLiteral(".RTF"));
  QCOMPARE(f->state.document.path, QStringLiteral("/tmp/lettre.pdf"));
  // A paste that has text shows no balloon.
  QVERIFY(f->prompter.balloons.isEmpty());
  // A paste leaves the clipboard alone.
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Mme DUPONT Marie\nCompte rendu"));
}

void TestDropWindow::pasteOfHtmlKeepsItsFormatting() {
  // setMimeData takes ownership of the QMimeData, so it is made with new and not deleted here.
  auto* mime = new QMimeData;
  mime->setHtml(QStringLiteral("<p>Compte <b>rendu</b></p>"));
  mime->setText(QStringLiteral("Compte rendu"));
  QGuiApplication::clipboard()->setMimeData(mime);
  f->form().pasteClipboard();
  QTextEdit* edit = f->context.viewer->richEdit();
  QCOMPARE(edit->toPlainText(), QStringLiteral("Compte rendu"));
  QTextCursor cursor(edit->document());
  cursor.setPosition(9); // inside "rendu"
  QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Bold));
}

// A word processor offers RTF, HTML and text of one copy: the RTF is taken.
void TestDropWindow::pasteOfRtfIsTheRichest() {
  auto* mime = new QMimeData;
  // RTF, HTML and plain text of one copy; the escaped byte in the RTF must come out as the
  // accented letter of the expected text.
  mime->setData(QStringLiteral("text/rtf"),
                QByteArray("{\\rtf1\\ansi\\ansicpg1252 R\\'e9sultat {\\i normal}\\par}"));
  mime->setHtml(QStringLiteral("<p>version HTML</p>"));
  mime->setText(QStringLiteral("version texte"));
  QGuiApplication::clipboard()->setMimeData(mime);
  f->form().pasteClipboard();
  QTextEdit* edit = f->context.viewer->richEdit();
  // Only the RTF's words appear: the HTML and the plain versions are ignored when RTF is offered.
  QCOMPARE(edit->toPlainText(), QStringLiteral("Résultat normal"));
  QTextCursor cursor(edit->document());
  cursor.setPosition(11); // inside "normal"
  QVERIFY(cursor.charFormat().fontItalic());
}

void TestDropWindow::pasteOfEmptyText_data() {
  QTest::addColumn<QString>("clip");
  // The null row keeps the clipboard as init cleared it; the other holds only spaces, tabs and
  // line breaks, which count as empty.
  QTest::newRow("nothing") << QString();
  QTest::newRow("blanks") << QStringLiteral("  \r\n \t\n");
}

void TestDropWindow::pasteOfEmptyText() {
  QFETCH(QString, clip);
  // Only a non-empty text is put on the clipboard.
  if (!clip.isEmpty())
    QGuiApplication::clipboard()->setText(clip);
  // A former document set by hand, which the empty paste must leave current.
  f->state.document.name = QStringLiteral("LETTRE");
  f->state.document.extension = QStringLiteral(".PDF");
  f->form().pasteClipboard();
  // One balloon says the clipboard is empty; no box stops the work.
  QCOMPARE(f->prompter.balloons.size(), 1);
  QCOMPARE(f->prompter.balloons[0].title, QStringLiteral("Le Presse Papier est vide !"));
  QCOMPARE(f->prompter.balloons[0].text,
           QString::fromUtf8("Utilisez CTRL+C pour placer du texte dans le presse papier\r"
                             "Ou déposez un document sur Quorvane"));
  QCOMPARE(f->prompter.balloons[0].seconds, 10);
  // An empty clipboard replaces nothing: the former document stays current.
  QCOMPARE(f->state.document.source, DocumentSource::DroppedFile);
  QCOMPARE(f->state.document.newName, QString());
  QCOMPARE(f->state.document.name, QStringLiteral("LETTRE"));
  QCOMPARE(f->state.document.extension, QStringLiteral(".PDF"));
  QVERIFY(f->displays.isEmpty());
  QVERIFY(!f->context.viewer->isVisible());
}

// A pasted note not yet filed: Escape, an empty paste and a drop each keep
// it unless the user says otherwise; closing gives it back to the clipboard.
void TestDropWindow::pastedNoteIsNeverDroppedSilently() {
  ViewerWindow* viewer = f->context.viewer;
  QGuiApplication::clipboard()->setText(QStringLiteral("Note du Dr Martin"));
  f->form().pasteClipboard();
  QVERIFY(viewer->isVisible());
  QGuiApplication::clipboard()->clear(); // as the identity capture leaves it

  // "default" takes whatever safe answer the viewer offers; the viewer must then stay open with
  // its text.
  f->prompter.askAnswers.enqueue(QStringLiteral("default"));
  QTest::keyClick(viewer, Qt::Key_Escape);
  QCOMPARE(f->prompter.questions.size(), 1);
  // The first answer offered on Escape is to keep the pasted text.
  QCOMPARE(f->prompter.questionAnswers[0].value(0), QStringLiteral("Garder le texte collé"));
  QVERIFY(viewer->isVisible());
  QCOMPARE(viewer->richEdit()->toPlainText(), QStringLiteral("Note du Dr Martin"));

  f->form().pasteClipboard(); // the clipboard is empty: nothing is replaced
  QCOMPARE(viewer->richEdit()->toPlainText(), QStringLiteral("Note du Dr Martin"));
  // Still one question: an empty paste does not ask about the note.
  QCOMPARE(f->prompter.questions.size(), 1);

  // Keeping the note by its label refuses the drop: the source stays pasted and the dropped file
  // stays on disk.
  f->prompter.askAnswers.enqueue(QStringLiteral("Garder le texte collé"));
  const QString dropped = writeFile(dir, QStringLiteral("lettre.pdf"));
  f->form().takeDroppedFiles({dropped});
  QCOMPARE(f->prompter.questions.size(), 2);
  QCOMPARE(f->state.document.source, DocumentSource::PastedText);
  QCOMPARE(viewer->richEdit()->toPlainText(), QStringLiteral("Note du Dr Martin"));
  QVERIFY(QFile::exists(dropped));

  // This answer closes the viewer and puts the note back on the clipboard, checked just after.
  f->prompter.askAnswers.enqueue(
      QStringLiteral("Fermer (le texte est remis dans le presse-papiers)"));
  viewer->close();
  QVERIFY(!viewer->isVisible());
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Note du Dr Martin"));
  // Every question so far had a scripted answer; unexpected lists any that had none.
  QVERIFY2(f->prompter.unexpected.isEmpty(), qPrintable(f->prompter.unexpected.join('|')));

  // Once filed, a note closes without a question.
  f->form().pasteClipboard();
  QVERIFY(viewer->isVisible());
  // Marked filed by hand; the count staying at three shows closing asked nothing.
  f->state.document.filed = true;
  viewer->close();
  QVERIFY(!viewer->isVisible());
  QCOMPARE(f->prompter.questions.size(), 3);
}

void TestDropWindow::doubleClickPastes() {
  QGuiApplication::clipboard()->setText(QStringLiteral("Note"));
  f->form().show();
  QVERIFY(QTest::qWaitForWindowExposed(&f->form()));
  // The double-click is aimed at the header panel, which pastes the clipboard.
  QWidget* header = f->form().findChild<QWidget*>(QStringLiteral("JvGradientHeaderPanel1"));
  QVERIFY(header);
  QTest::mouseDClick(header, Qt::LeftButton);
  QCOMPARE(f->state.document.source, DocumentSource::PastedText);
  QCOMPARE(f->displays, QList<DisplayKind>({DisplayKind::RichText}));
}

void TestDropWindow::closeHidesToTheTray() {
  DropWindow& form = f->form();
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  // A changed root folder shows that closing writes the settings file.
  f->state.folders.root = QStringLiteral("/tmp/autre");
  // close returns false because the close is refused, yet the window is hidden.
  QVERIFY(!form.close()); // refused: the window lives on
  QVERIFY(!form.isVisible());
  QCOMPARE(f->tray.text(), QStringLiteral("..."));
  QCOMPARE(IniReadString("DOSSIERS", "ROOT", QString(), f->state.folders.settingsFile),
           QStringLiteral("/tmp/autre"));
  QVERIFY(f->prompter.errors.isEmpty());

  // "Agrandir" shows the window and leaves the text; a click sets "+".
  f->tray.menu()->actions().at(0)->trigger();
  QVERIFY(form.isVisible());
  QCOMPARE(f->tray.text(), QStringLiteral("..."));
  form.hide();
  // A tray click shows the window and, unlike the menu, sets the text back to "+".
  emit f->tray.clicked();
  QVERIFY(form.isVisible());
  QCOMPARE(f->tray.text(), QStringLiteral("+"));
}

void TestDropWindow::closeWithoutTrayMinimises() {
  // The old fixture is destroyed first, so its windows are gone before the new ones are made.
  f.reset();
  f = std::make_unique<Fixture>(TrayIcon::Availability::Unavailable);
  loadSettings(f->form(), f->state);
  DropWindow& form = f->form();
  // Without a tray the drop window is an ordinary window instead of a Tool window.
  QVERIFY((form.windowFlags() & Qt::WindowType_Mask) == Qt::Window);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  // Closing minimises: the window stays visible, since there is no tray to return to.
  form.close();
  QVERIFY(form.isVisible());
  QVERIFY(form.isMinimized());
  QCOMPARE(f->tray.text(), QStringLiteral("..."));

  // Balloons still reach the user, as a popup beside the window.
  f->tray.showBalloon(QString(70, QLatin1Char('T')), QString(300, QLatin1Char('x')), 10);
  QVERIFY(f->tray.balloonPopup());
  QVERIFY(f->tray.balloonPopup()->isVisible());
  QCOMPARE(f->tray.lastBalloonTitle().size(), 63);
  QCOMPARE(f->tray.lastBalloonText().size(), 255);
}

// A save that fails is said once and the window still goes to the tray:
// an always-on-top window must never be stuck on the screen.
void TestDropWindow::failedSaveStillHidesTheWindow() {
  DropWindow& form = f->form();
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  // A settings file under folders that do not exist, so the save on close fails.
  f->state.folders.settingsFile = dir.filePath(QStringLiteral("absent/sub/q.INI"));
  form.close();
  QVERIFY(!form.isVisible());
  QCOMPARE(f->prompter.errors.size(), 1);
  QVERIFY2(f->prompter.errors[0].startsWith(QString::fromUtf8("Impossible d'écrire dans")),
           qPrintable(f->prompter.errors[0]));
  // The tray text still turns to "..." as after a successful close.
  QCOMPARE(f->tray.text(), QStringLiteral("..."));
}

// The drop window stays above other programs, but steps behind the viewer
// (or a dialog) while the secretary works in it: the viewer's status bar and
// a dialog's buttons are never under it.
void TestDropWindow::stepsBehindTheProgramsOwnWindowInUse() {
  DropWindow& form = f->form();
  form.show();
  form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  // QTRY_VERIFY because activation changes reach the window through the event loop.
  QTRY_VERIFY(form.keptOnTop());
  ViewerWindow* viewer = f->context.viewer;
  viewer->show();
  viewer->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(viewer));
  QTRY_VERIFY(!form.keptOnTop());
  QVERIFY(form.isVisible()); // behind, not hidden: documents can still be dropped
  form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  QTRY_VERIFY(form.keptOnTop());
  // Hidden again so the viewer does not outlive this test on screen.
  viewer->hide();
}

void TestDropWindow::noticeAvoidsTheWindowInUse_data() {
  QTest::addColumn<QRect>("anchor");
  QTest::addColumn<QRect>("inUse");
  QTest::addColumn<QPoint>("at");
  // A 300 × 60 notice on a 1920 × 1040 work area. Nothing in the way: under the drop window.
  QTest::newRow("free") << QRect(662, 500, 219, 195) << QRect() << QPoint(662, 699);
  // The prefix dialog just below: above the drop window instead.
  QTest::newRow("dialog below") << QRect(662, 500, 219, 195) << QRect(400, 700, 719, 300)
                                << QPoint(662, 436);
  // The drop window at the bottom of the screen, the dialog above it: to the
  // right of the drop window, clear of the dialog's name field.
  QTest::newRow("bottom, dialog above")
      << QRect(662, 845, 219, 195) << QRect(300, 250, 719, 583) << QPoint(885, 845);
}

// A notice ("Ajouté à la liste") never lands on the field being typed in.
void TestDropWindow::noticeAvoidsTheWindowInUse() {
  QFETCH(QRect, anchor);
  QFETCH(QRect, inUse);
  QFETCH(QPoint, at);
  const QSize popup(300, 60);
  const QRect area(0, 0, 1920, 1040);
  // Called directly with the row's rectangles; no window has to be shown.
  const QPoint placed = BalloonPosition(popup, anchor, inUse, area);
  QCOMPARE(placed, at);
  // Whatever the row, the notice must miss the window in use and lie wholly in the work area.
  QVERIFY(!QRect(placed, popup).intersects(inUse));
  QVERIFY(area.contains(QRect(placed, popup)));
}

// A box shown while no window of the program is active goes over the viewer
// when it is open, and is handed back to it: Escape then reaches the viewer,
// not the drop window.
void TestDropWindow::boxesGoBackToTheWindowInUse() {
  QWidget viewer;
  QWidget drop;
  QWidget other;
  // An active window given as first argument is returned as it is.
  QCOMPARE(ChooseBoxParent(&other, {&viewer, &drop}), &other);
  // With no active window and no candidate shown, there is no parent.
  QCOMPARE(ChooseBoxParent(nullptr, {&viewer, &drop}), static_cast<QWidget*>(nullptr));
  drop.show();
  // Only shown candidates count; the viewer, listed first, wins once it is shown.
  QCOMPARE(ChooseBoxParent(nullptr, {&viewer, &drop}), &drop);
  viewer.show();
  QCOMPARE(ChooseBoxParent(nullptr, {&viewer, &drop}), &viewer);
  // A null candidate is skipped.
  QCOMPARE(ChooseBoxParent(nullptr, {nullptr, &drop}), &drop);
}

void TestDropWindow::keys_data() {
  QTest::addColumn<QKeySequence>("key");
  QTest::addColumn<QString>("effect");
  QTest::newRow("F2 memo") << QKeySequence(Qt::Key_F2) << "memo";
  QTest::newRow("F3 find") << QKeySequence(Qt::Key_F3) << "find";
  QTest::newRow("F6 maximise") << QKeySequence(Qt::Key_F6) << "maximise";
  QTest::newRow("Ctrl+F close") << QKeySequence("Ctrl+F") << "close";
  QTest::newRow("Ctrl+L options") << QKeySequence("Ctrl+L") << "options";
  QTest::newRow("Ctrl+Q quit") << QKeySequence("Ctrl+Q") << "quit";
  QTest::newRow("Ctrl+Y windows") << QKeySequence("Ctrl+Y") << "windows";
  QTest::newRow("Ctrl+Alt+V paste") << QKeySequence("Ctrl+Alt+V") << "paste";
  QTest::newRow("Ctrl+Alt+W write") << QKeySequence("Ctrl+Alt+W") << "write";
}

void TestDropWindow::keys() {
  QFETCH(QKeySequence, key);
  QFETCH(QString, effect);
  DropWindow& form = f->form();
  form.show();
  form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  // Set to "..." so the F6 row can see it turn to "+".
  f->tray.setText(QStringLiteral("..."));
  // Counts quitRequested so that only the Ctrl+Q row may see it.
  QSignalSpy quit(&form, &DropWindow::quitRequested);

  QTest::keySequence(&form, key);

  // The memo is _MEMO.TXT in the settings folder, opened in the text editor.
  const QString settings = SettingsFolder();
  if (effect == "memo") {
    QCOMPARE(f->platform.shell->textEdits, QStringList{settings + "_MEMO.TXT"});
  } else if (effect == "find") {
    QCOMPARE(f->platform.shell->finds, QStringList({f->state.folders.data}));
  } else if (effect == "maximise") {
    QCOMPARE(f->tray.text(), QStringLiteral("+"));
  } else if (effect == "close") {
    QVERIFY(!form.isVisible());
    // Ctrl+F hides the window and writes the settings file.
    QVERIFY(QFile::exists(f->state.folders.settingsFile));
  } else if (effect == "options") {
    QVERIFY(f->context.options->isVisible());
    // The options dialog opens modeless, leaving the other windows usable.
    QVERIFY(!f->context.options->isModal());
  } else if (effect == "quit") {
    QCOMPARE(quit.count(), 1);
  } else if (effect == "windows") {
    QCOMPARE(f->platform.windows->closeCalls, 1);
  } else if (effect == "paste") {
    // The clipboard is empty: the balloon says so and nothing is replaced.
    QCOMPARE(f->prompter.balloons.size(), 1);
    // Ctrl+Alt+V pastes; init left the clipboard empty, so the empty-clipboard balloon appears.
    QCOMPARE(f->prompter.balloons[0].title, kEmptyClipboardTitle);
    QCOMPARE(f->state.document.source, DocumentSource::DroppedFile);
  } else if (effect == "write") {
    QCOMPARE(f->platform.shell->wordProcessorStarts, 1);
  }
  // Every other key must leave quit unrequested.
  if (effect != "quit")
    QCOMPARE(quit.count(), 0);
}

void TestDropWindow::startAtLogin() {
  auto* item = f->form().findChild<QAction*>(QStringLiteral("mode_autorun"));
  QVERIFY(item);
  QVERIFY(!item->isChecked());
  // The entry must name the running test executable, quoted.
  const QString program = QCoreApplication::applicationFilePath();

  item->trigger(); // on
  QVERIFY(item->isChecked());
  QCOMPARE(f->prompter.messages,
           QStringList({QString::fromUtf8(
               "QUORVANE sera désormais lancé automatiquement au démarrage de la session")}));
  // Stored wrapped in double quotes, as RecordingAutostart::enable writes it.
  QCOMPARE(f->platform.autostart->entries.value("QUORVANE"), '"' + program + '"');

  item->trigger(); // off
  QCOMPARE(f->prompter.messages.last(), QString::fromUtf8("Clé effacée: QUORVANE"));
  item->trigger(); // on again, then off twice: the second finds nothing
  // The entries are emptied outside the window, so turning off next finds no key.
  f->platform.autostart->entries.clear();
  item->trigger();
  QCOMPARE(f->prompter.messages.last(), QString::fromUtf8("Clé Non Trouvée: QUORVANE"));
  QVERIFY(f->prompter.errors.isEmpty());
}

void TestDropWindow::autorunMarkFollowsTheEntryAtEachLoad() {
  auto* item = f->form().findChild<QAction*>(QStringLiteral("mode_autorun"));
  // The double compares entries with this binary, so the entry set next counts as enabled.
  f->platform.autostart->executablePath = QCoreApplication::applicationFilePath();
  f->platform.autostart->entries["QUORVANE"] = '"' + f->platform.autostart->executablePath + '"';
  // Each load reads the entry again and sets the mark from isEnabled.
  QVERIFY(f->form().loadConfiguration().ok());
  QVERIFY(item->isChecked());
  // The executable moved: the entry names another path, the mark goes.
  f->platform.autostart->entries["QUORVANE"] = QStringLiteral("\"/opt/old/quorvane\"");
  QVERIFY(f->form().loadConfiguration().ok());
  QVERIFY(!item->isChecked());
}

void TestDropWindow::scannerErrorIsShown() {
  const QString error = QStringLiteral("Aucun programme de numérisation trouvé");
  f->platform.shell->scannerResult = Result::failure(error);
  // The scanner action goes to openScannerProgram; its failure text reaches the error list
  // unchanged.
  f->form().findChild<QAction*>(QStringLiteral("OuvrirleScanSnapORGANISER1"))->trigger();
  QCOMPARE(f->platform.shell->scannerRequests.size(), 1);
  QCOMPARE(f->prompter.errors, QStringList({error}));
}

void TestDropWindow::reinitDeletesTheSettingsAndEnds() {
  // Saved first so the file exists and its removal can be seen.
  QVERIFY(f->form().saveConfiguration().ok());
  QVERIFY(QFile::exists(f->state.folders.settingsFile));
  QSignalSpy quit(&f->form(), &DropWindow::quitRequested);
  // Reinitialising deletes the settings file and asks the program to quit exactly once.
  f->form().findChild<QAction*>(QStringLiteral("RInitialiser1"))->trigger();
  QVERIFY(!QFile::exists(f->state.folders.settingsFile));
  QCOMPARE(quit.count(), 1);
}

// Expands to main, so this file builds as its own test executable with standard paths in test
// mode.
QUORVANE_TEST_MAIN(TestDropWindow)
#include "test_drop_window.moc"
