/*
 * Tests the identity proposal in the viewer: a ProposalReader reads the shown document and
 * delivers proposed folders, which fill the surname, first name and birth date fields tinted. The
 * proposals also head the found-folders list, and a new folder shows on a separate button.
 * FakeReader lets each test choose what is delivered, and under which id; SlowReader delivers from
 * a worker thread after a delay; the last test runs DocumentReader with Tesseract OCR.
 * ProposalHarness builds the viewer with its left column over data folders made on disk, and finds
 * its widgets by object name. The tests check that her typing wins, that stale or repeated
 * deliveries change nothing, that nothing is made without the filing road, and that the capture
 * keys take each display's selection.
 */
#include "viewer_fixture.h"

#include "platform/ocr/tesseract_ocr_engine.h"
#include "platform/reading/document_reader.h"
#include "ui/filing/left_column.h"
#include "ui/filing/viewer_left_column.h"
#include "ui/folders/found_folders_panel.h"
#include "ui/identity/date_field.h"
#include "ui/identity/identity_panel.h"
#include "ui/viewer/displays/image_display.h"
#include "ui/viewer/displays/pdf_display.h"
#include "ui/viewer/displays/pdf_text_view.h"
#include "ui/viewer/displays/rich_displays.h"
#include "ui/viewer/identity_proposal.h"
#include "ui/web/safe_text_browser.h"

#include "test_main.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

namespace {

// A reader the test answers for: it notes what it was asked to read and
// delivers only what the test hands it.
class FakeReader final : public ProposalReader {
public:
  // Folder snapshots are ignored: the tests hand the proposals in themselves.
  void setFolders(std::shared_ptr<const FolderSnapshot>) override {}
  // Records the path and returns a fresh id, 1, then 2 and so on. Tests deliver under lastId to
  // answer the current reading.
  quint64 start(const QString& path) override {
    paths << path;
    return ++lastId;
  }
  // Shares the id counter with start, so ids from files and from pasted text never repeat.
  quint64 startText(const QString& text) override {
    texts << text;
    return ++lastId;
  }
  void cancel() override { ++cancels; }
  // Emits finished at once with any id the test chooses, including an old or repeated one, so the
  // viewer's reaction can be checked on the very next line.
  void deliver(quint64 id, const QList<ProposedFolder>& proposals, const QString& text = {}) {
    DocumentReading reading;
    reading.id = id;
    reading.text = text;
    reading.proposals = proposals;
    emit finished(reading);
  }
  QStringList paths;
  QStringList texts;
  quint64 lastId = 0;
  int cancels = 0;
};

// A reader that works for a while on a thread of its own, as OCR does.
class SlowReader final : public ProposalReader {
public:
  explicit SlowReader(QList<ProposedFolder> answer) : m_answer(std::move(answer)) {}
  // Waits for the worker before deleting it, so the thread never runs past the reader whose this
  // it captured.
  ~SlowReader() override {
    if (m_worker) {
      m_worker->wait();
      delete m_worker;
    }
  }
  void setFolders(std::shared_ptr<const FolderSnapshot>) override {}
  // Starts a thread that sleeps 0.8 s and then queues the delivery. Finished is then emitted with
  // the id this call returned.
  quint64 start(const QString&) override {
    const quint64 id = ++m_lastId;
    m_worker = QThread::create([this, id] {
      QThread::msleep(800);
      // With the reader as context and a queued connection, the lambda runs on the reader's own
      // thread through its event loop, not on the worker.
      QMetaObject::invokeMethod(
          this,
          [this, id] {
            DocumentReading reading;
            reading.id = id;
            reading.proposals = m_answer;
            emit finished(reading);
          },
          Qt::QueuedConnection);
    });
    m_worker->start();
    return id;
  }
  // Pasted text takes the same route; start ignores its argument.
  quint64 startText(const QString& text) override { return start(text); }
  void cancel() override {}

private:
  QList<ProposedFolder> m_answer;
  QThread* m_worker = nullptr;
  quint64 m_lastId = 0;
};

// A proposal for a folder already on disk, with a default score of 90.
ProposedFolder existing(const QString& folder, const QString& surname, const QString& first,
                        const QDate& birth, int score = 90) {
  ProposedFolder p;
  p.folderName = folder;
  p.kind = ProposedFolder::Kind::Existing;
  p.score = score;
  p.surname = surname;
  p.firstName = first;
  p.birthDate = birth;
  return p;
}

// Same fields as existing, but of kind New and with a default score of 60.
ProposedFolder fresh(const QString& folder, const QString& surname, const QString& first,
                     const QDate& birth, int score = 60) {
  ProposedFolder p = existing(folder, surname, first, birth, score);
  p.kind = ProposedFolder::Kind::New;
  return p;
}

// Folder names take the form surname, first name, then the birth date as dd-mm-yyyy; this one
// matches kLetterLine.
const QString kDupont = QStringLiteral("DUPONT MARIE 01-02-1985");

// A viewer with its left column and the proposal, over a data folder holding
// `folders`; `reader` makes the reader the viewer gets.
struct ProposalHarness {
  ViewerHarness h;
  LeftColumn* column = nullptr;

  explicit ProposalHarness(std::function<std::unique_ptr<ProposalReader>()> reader,
                           const QStringList& folders = {kDupont}) {
    // The folders are made on disk before make(), so they exist when the viewer is built.
    for (const QString& folder : folders)
      QDir().mkpath(h.state.folders.data + QLatin1Char('/') + folder);
    // The factory is set before make(), so the viewer is built with this reader.
    h.platform.makeProposalReader = std::move(reader);
    h.make();
    column = InstallLeftColumn(*h.viewer, *h.context);
    // A shown window of fixed size gives the PDF view a real viewport for the mouse drags.
    h.viewer->resize(1000, 800);
    h.viewer->show();
  }
  ViewerWindow& viewer() { return *h.viewer; }
  template <typename T> T* find(const char* name) {
    return h.viewer->findChild<T*>(QString::fromLatin1(name));
  }
  QComboBox* nom() { return find<QComboBox>("NOM"); }
  QComboBox* prenom() { return find<QComboBox>("PRENOM"); }
  DateField* ddn() { return find<DateField>("DDN"); }
  QListWidget* list() { return find<QListWidget>("ListBox1"); }
  QLabel* label() { return find<QLabel>("IdentiteProposee"); }
  QPushButton* newFolder() { return find<QPushButton>("NouveauDossierPropose"); }
  // A field counts as proposed by its "proposed" property; some tests also check its style sheet.
  static bool tinted(QWidget* field) { return field->property("proposed").toBool(); }

  // A file of the temporary folder shown in its display, as the intake does.
  void show(const QString& fileName, DisplayKind kind) {
    h.setDocument(fileName);
    h.viewer->beginDocument();
    QVERIFY(h.viewer->showDocument(kind).ok());
  }
  // Subfolder names of the data folder, used to prove that no folder was created.
  QStringList dataFolders() const {
    return QDir(h.state.folders.data).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  }
};

// The reader goes away as a unique_ptr; out only keeps a raw pointer to it. It is captured by
// reference, so the caller's variable must outlive the harness.
std::function<std::unique_ptr<ProposalReader>()> fakeInto(FakeReader*& out) {
  return [&out]() -> std::unique_ptr<ProposalReader> {
    auto reader = std::make_unique<FakeReader>();
    out = reader.get();
    return reader;
  };
}

// An existing folder scored 92, and a new namesake born in 1970 scored 40.
QList<ProposedFolder> dupontLetter() {
  return {existing(kDupont, "Dupont", "Marie", QDate(1985, 2, 1), 92),
          fresh("DUPONT MARIE 05-06-1970", "Dupont", "Marie", QDate(1970, 6, 5), 40)};
}

// Selects `text` in a text control; false when it is not there.
bool selectIn(QTextEdit* edit, const QString& text) {
  // find searches forward from the cursor, so starting at the top selects the first match.
  edit->moveCursor(QTextCursor::Start);
  return edit->find(text);
}
bool selectIn(QPlainTextEdit* edit, const QString& text) {
  edit->moveCursor(QTextCursor::Start);
  return edit->find(text);
}

// Drags the mouse over `text` in the PDF view, as the secretary selects it.
bool selectInPdf(PdfTextView* view, const QString& text) {
  QPdfDocument* doc = view->document();
  // Only the first occurrence on page 0 is used.
  const int at = int(doc->getAllText(0).text().indexOf(text));
  if (at < 0)
    return false;
  auto centre = [&](int index) {
    // A one-character selection at index gives that character's box in page coordinates.
    const QRectF box = doc->getSelectionAtIndex(0, index, 1).boundingRectangle();
    return view->mapFromPage(0, box.center()).toPoint();
  };
  QWidget* port = view->viewport();
  const QPoint from = centre(at), to = centre(at + int(text.size()) - 1);
  // Press, move with the left button held, and release make a real drag from the first character's
  // centre to the last's.
  QMouseEvent press(QEvent::MouseButtonPress, from, port->mapToGlobal(from), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(port, &press);
  QMouseEvent move(QEvent::MouseMove, to, port->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(port, &move);
  QMouseEvent release(QEvent::MouseButtonRelease, to, port->mapToGlobal(to), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(port, &release);
  // Succeeds only if the view's own selection equals the text.
  return view->selectedText() == text;
}

// One line carrying the surname, first name and birth date, with the date in the dd-mm-yyyy form
// the capture test selects.
const QString kLetterLine = QStringLiteral("Patiente : DUPONT Marie 01-02-1985");

} // namespace

class TestIdentityProposal : public QObject {
  Q_OBJECT
private slots:
  // The delivery fills all three empty fields with the existing folder's identity in capitals,
  // each with the proposed property and a style sheet, and shows the label.
  void proposalFillsTheEmptyFieldsTinted() {
    FakeReader* reader = nullptr;
    ProposalHarness f(fakeInto(reader));
    writeFile(f.h.path("lettre.txt"), kLetterLine.toUtf8());
    f.show("lettre.txt", DisplayKind::PlainText);
    QCOMPARE(reader->paths, QStringList{f.h.path("lettre.txt")});
    QVERIFY(f.label()->isHidden());

    // Delivered under the reader's latest id, the one that belongs to this document.
    reader->deliver(reader->lastId, dupontLetter());
    // The existing folder's own identity, so that creating leads back into it.
    QCOMPARE(f.nom()->currentText(), QString("DUPONT"));
    QCOMPARE(f.prenom()->currentText(), QString("MARIE"));
    QCOMPARE(f.ddn()->fieldText(), QString("01/02/1985"));
    for (QWidget* field :
         {static_cast<QWidget*>(f.nom()->lineEdit()), static_cast<QWidget*>(f.prenom()->lineEdit()),
          static_cast<QWidget*>(f.ddn())}) {
      QVERIFY(ProposalHarness::tinted(field));
      QVERIFY(!field->styleSheet().isEmpty());
    }
    QVERIFY(f.label()->isVisibleTo(f.h.viewer.get()));
    // The existing candidate heads the list, nothing pointed: Enter alone
    // files nothing; the new folder shows apart, as new.
    QCOMPARE(f.list()->count(), 1);
    QCOMPARE(f.list()->item(0)->text(), kDupont);
    QVERIFY(FoundFoldersPanel::isProposedEntry(f.list()->item(0)));
    QVERIFY(!f.find<QPushButton>("btn_ranger")->isEnabled());
    QVERIFY(f.newFolder()->isVisibleTo(f.h.viewer.get()));
    QCOMPARE(f.newFolder()->text(), QString("Nouveau dossier : DUPONT MARIE 05-06-1970"));
    QCOMPARE(f.dataFolders(), QStringList{kDupont});

    // The live search takes over as soon as she types.
    f.nom()->lineEdit()->setFocus();
    // end(false) puts the cursor after the text without selecting it, so Backspace erases only one
    // letter.
    f.nom()->lineEdit()->end(false);
    QTest::keyClick(f.nom()->lineEdit(), Qt::Key_Backspace);
    QVERIFY(!FoundFoldersPanel::isProposedEntry(f.list()->item(0)));
    QVERIFY(f.newFolder()->isHidden());
  }

  // The proposal lands in the field she is in, selected: typing replaces it
  // rather than running on after it.
  void typingOverTheProposalReplacesIt() {
    FakeReader* reader = nullptr;
    ProposalHarness f(fakeInto(reader), {kDupont, "MARTIN PAUL 12-12-1960"});
    writeFile(f.h.path("lettre.txt"), kLetterLine.toUtf8());
    f.show("lettre.txt", DisplayKind::PlainText);
    f.viewer().activateWindow();
    // The window must be active for setFocus to give real keyboard focus, so the delivery lands in
    // a focused field.
    QVERIFY(QTest::qWaitForWindowActive(f.h.viewer.get()));
    f.nom()->lineEdit()->setFocus();
    QVERIFY(f.nom()->lineEdit()->hasFocus());
    reader->deliver(reader->lastId, dupontLetter());
    QCOMPARE(f.nom()->currentText(), QString("DUPONT"));
    // The proposal lies selected in the focused field, so typing "martin" replaces DUPONT
    // entirely.
    QTest::keyClicks(f.nom()->lineEdit(), "martin");
    QCOMPARE(f.nom()->currentText(), QString("martin"));
    QVERIFY(!ProposalHarness::tinted(f.nom()->lineEdit()));
    // Her search (martin, with the first name still there) replaced the
    // proposed entries.
    for (int i = 0; i < f.list()->count(); ++i)
      QVERIFY(f.list()->item(i)->text() != kDupont);
  }

  // Whatever she has begun before the proposal comes stays as she left it.
  void herTypingBeforeTheProposalIsKept_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("erase");
    QTest::addColumn<QString>("surname");
    // Each row types into one field before the delivery; the last column is what NOM must hold
    // afterwards. Typing then erasing leaves NOM empty but still hers.
    QTest::newRow("surname typed") << "NOM"
                                   << "MART" << false << "MART";
    QTest::newRow("typed, then erased") << "NOM"
                                        << "M" << true << "";
    QTest::newRow("first name typed") << "PRENOM"
                                      << "Claire" << false << "";
    QTest::newRow("date typed") << "DDN"
                                << "0304" << false << "";
  }
  void herTypingBeforeTheProposalIsKept() {
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(bool, erase);
    QFETCH(QString, surname);
    FakeReader* reader = nullptr;
    ProposalHarness f(fakeInto(reader), {kDupont, "MARTIN CLAIRE 03-04-1990"});
    writeFile(f.h.path("lettre.txt"), kLetterLine.toUtf8());
    f.show("lettre.txt", DisplayKind::PlainText);
    // The static_cast compiles only because DateField derives from QLineEdit.
    QLineEdit* edit = field == "NOM"      ? f.nom()->lineEdit()
                      : field == "PRENOM" ? f.prenom()->lineEdit()
                                          : static_cast<QLineEdit*>(f.ddn());
    edit->setFocus();
    QTest::keyClicks(edit, keys);
    if (erase)
      QTest::keyClick(edit, Qt::Key_Backspace);
    // The list before the delivery comes from her own typing, and must come through unchanged,
    // entry for entry.
    const QStringList listBefore = [&] {
      QStringList items;
      for (int i = 0; i < f.list()->count(); ++i)
        items << f.list()->item(i)->text();
      return items;
    }();

    reader->deliver(reader->lastId, dupontLetter());
    QCOMPARE(f.nom()->currentText(), surname);
    QVERIFY(f.prenom()->currentText() != "MARIE");
    QVERIFY(f.ddn()->fieldText() != "01/02/1985");
    QVERIFY(!ProposalHarness::tinted(f.nom()->lineEdit()));
    QVERIFY(f.label()->isHidden());
    QVERIFY(f.newFolder()->isHidden());
    QCOMPARE(f.list()->count(), listBefore.size());
    for (int i = 0; i < f.list()->count(); ++i) {
      QCOMPARE(f.list()->item(i)->text(), listBefore[i]);
      QVERIFY(!FoundFoldersPanel::isProposedEntry(f.list()->item(i)));
    }
  }

  // Showing b cancels a's reading and starts one under a new id. a's late delivery changes
  // nothing, b's fills the fields, and b's id delivered again is ignored.
  void aLateProposalForThePreviousDocumentIsDropped() {
    FakeReader* reader = nullptr;
    ProposalHarness f(fakeInto(reader), {kDupont, "LEROY CLAIRE 03-04-1990"});
    writeFile(f.h.path("a.txt"), kLetterLine.toUtf8());
    writeFile(f.h.path("b.txt"), "Mme LEROY Claire, DDN 03/04/1990");
    f.show("a.txt", DisplayKind::PlainText);
    const quint64 first = reader->lastId;
    const int cancelsBefore = reader->cancels;
    f.show("b.txt", DisplayKind::PlainText);
    QVERIFY(reader->cancels > cancelsBefore); // the first reading is dropped
    const quint64 second = reader->lastId;
    QVERIFY(second != first);

    reader->deliver(first, dupontLetter());
    QCOMPARE(f.nom()->currentText(), QString());
    QCOMPARE(f.list()->count(), 0);
    QVERIFY(f.label()->isHidden());

    reader->deliver(second,
                    {existing("LEROY CLAIRE 03-04-1990", "Leroy", "Claire", QDate(1990, 4, 3))});
    QCOMPARE(f.nom()->currentText(), QString("LEROY"));
    QCOMPARE(f.list()->item(0)->text(), QString("LEROY CLAIRE 03-04-1990"));
    // Delivered twice (a stray repeat): taken once only.
    f.nom()->setEditText("X");
    reader->deliver(second, dupontLetter());
    QCOMPARE(f.nom()->currentText(), QString("X"));
  }

  void editingAFieldMakesItHers() {
    FakeReader* reader = nullptr;
    ProposalHarness f(fakeInto(reader));
    writeFile(f.h.path("lettre.txt"), kLetterLine.toUtf8());
    f.show("lettre.txt", DisplayKind::PlainText);
    reader->deliver(reader->lastId, dupontLetter());

    // Leaving a field writes it in the folder's form: still the proposal.
    f.nom()->lineEdit()->setFocus();
    // Moving focus from NOM to PRENOM is the leaving that rewrites NOM.
    f.prenom()->lineEdit()->setFocus();
    QVERIFY(ProposalHarness::tinted(f.nom()->lineEdit()));

    // End first, so the typing appends and gives MARIE-LOUISE. Only the edited field loses its
    // tint and style; the others and the label stay.
    QTest::keyClick(f.prenom()->lineEdit(), Qt::Key_End);
    QTest::keyClicks(f.prenom()->lineEdit(), "-LOUISE");
    QVERIFY(!ProposalHarness::tinted(f.prenom()->lineEdit()));
    QVERIFY(f.prenom()->lineEdit()->styleSheet().isEmpty());
    QVERIFY(ProposalHarness::tinted(f.nom()->lineEdit()));
    QVERIFY(ProposalHarness::tinted(f.ddn()));
    QVERIFY(f.label()->isVisibleTo(f.h.viewer.get()));

    // A capture by the program (the restore button here) is no proposal either.
    f.h.state.previousIdentity.surname = "MARTIN";
    f.column->identity()->restorePreviousIdentity();
    QVERIFY(!ProposalHarness::tinted(f.nom()->lineEdit()));

    // A filing started takes the rest as accepted: no tint, no label.
    QVERIFY(ProposalHarness::tinted(f.ddn()));
    // Releasing Ctrl+Enter starts a filing. The fields still tinted count as accepted at once,
    // before the queued filing runs.
    emit f.viewer().ctrlEnterReleased();
    QVERIFY(!ProposalHarness::tinted(f.ddn()));
    QVERIFY(f.label()->isHidden());
    QTest::qWait(0); // the queued filing runs: no prefix dialog here, nothing filed
    QCOMPARE(f.dataFolders(), QStringList{kDupont});
  }

  void aNewFolderIsProposedAsNewAndMadeOnlyThroughTheFiling() {
    FakeReader* reader = nullptr;
    ProposalHarness f(fakeInto(reader));
    writeFile(f.h.path("lettre.txt"), "Madame Lefèvre Hélène, née le 03/04/1990");
    f.show("lettre.txt", DisplayKind::PlainText);
    // A New-kind proposal fills the fields in capitals without accents, LEFEVRE and HELENE, but
    // adds nothing to the list.
    reader->deliver(reader->lastId,
                    {fresh("LEFEVRE HELENE 03-04-1990", "Lefèvre", "Hélène", QDate(1990, 4, 3))});
    // Every list entry is a folder that exists: the new one is apart.
    QCOMPARE(f.list()->count(), 0);
    QCOMPARE(f.newFolder()->text(), QString("Nouveau dossier : LEFEVRE HELENE 03-04-1990"));
    QCOMPARE(f.nom()->currentText(), QString("LEFEVRE"));
    QCOMPARE(f.prenom()->currentText(), QString("HELENE"));
    QCOMPARE(f.ddn()->fieldText(), QString("03/04/1990"));

    // Choosing it starts the create-and-file road, whose prefix dialog and
    // confirmation decide: none here, so nothing is made.
    QTest::mouseClick(f.newFolder(), Qt::LeftButton);
    QVERIFY(f.label()->isHidden());
    QCOMPARE(f.dataFolders(), QStringList{kDupont});
    // The document stays unfiled, as no folder was chosen or made.
    QVERIFY(!f.h.state.document.filed);
  }

  void aPastedNoteIsReadFromTheEditor() {
    FakeReader* reader = nullptr;
    ProposalHarness f(fakeInto(reader));
    // With pasted text as source, the reader gets the editor's text through startText and is never
    // asked for a path.
    f.h.state.document.source = DocumentSource::PastedText;
    f.h.state.document.extension = ".RTF";
    f.viewer().beginDocument();
    f.viewer().richEdit()->setPlainText(kLetterLine);
    QVERIFY(f.viewer().showDocument(DisplayKind::RichText).ok());
    QCOMPARE(reader->texts, QStringList{kLetterLine});
    QVERIFY(reader->paths.isEmpty());
  }

  // SlowReader holds its answer for 0.8 s on its own thread. A 20 ms timer on the GUI thread must
  // tick at least 10 times before the fields fill, which proves the reading did not block the
  // event loop; 0.8 s at 20 ms allows about 40 ticks.
  void theWindowKeepsTurningWhileAReaderWorks() {
    ProposalHarness f([]() -> std::unique_ptr<ProposalReader> {
      return std::make_unique<SlowReader>(dupontLetter());
    });
    writeFile(f.h.path("scan.txt"), kLetterLine.toUtf8());
    f.show("scan.txt", DisplayKind::PlainText);
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    QTRY_COMPARE_WITH_TIMEOUT(f.nom()->currentText(), QString("DUPONT"), 10000);
    // Filled only after the reader's 0.8 s, with the loop turning all along.
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
  }

  // F1, F2 and F3 take the selection of whatever display is in front.
  void captureKeysTakeEachDisplaysSelection_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("text") << int(DisplayKind::PlainText);
    QTest::newRow("web page") << int(DisplayKind::WebPage);
    QTest::newRow("pdf") << int(DisplayKind::Pdf);
    QTest::newRow("picture, its read text") << int(DisplayKind::Picture);
  }
  // Each row shows the letter line in one display and sets select for it. The three capture
  // actions then take the selected surname, first name and date, the date written as dd/mm/yyyy.
  void captureKeysTakeEachDisplaysSelection() {
    QFETCH(int, kind);
    FakeReader* reader = nullptr;
    ProposalHarness f(fakeInto(reader));
    std::function<bool(const QString&)> select;
    switch (DisplayKind(kind)) {
    case DisplayKind::PlainText:
      writeFile(f.h.path("lettre.txt"), kLetterLine.toUtf8());
      f.show("lettre.txt", DisplayKind::PlainText);
      // Plain text shows in the viewer's rich editor.
      select = [&](const QString& t) { return selectIn(f.viewer().richEdit(), t); };
      break;
    case DisplayKind::WebPage:
      writeFile(f.h.path("page.html"),
                "<html><body><p>" + kLetterLine.toUtf8() + "</p></body></html>");
      f.show("page.html", DisplayKind::WebPage);
      select = [&](const QString& t) { return selectIn(f.viewer().webDisplay()->browser(), t); };
      break;
    case DisplayKind::Pdf:
      writePdf(f.h.path("lettre.pdf"), {{kLetterLine}});
      f.show("lettre.pdf", DisplayKind::Pdf);
      // The view must be exposed so page points map to viewport points for the drag.
      QVERIFY(QTest::qWaitForWindowExposed(f.h.viewer.get()));
      select = [&](const QString& t) { return selectInPdf(f.viewer().pdfDisplay()->view(), t); };
      break;
    default: {
      QVERIFY(stripes(300, 200).save(f.h.path("scan.png")));
      f.show("scan.png", DisplayKind::Picture);
      // Nothing to select until the picture's text is read.
      QVERIFY(f.viewer().imageDisplay()->recognisedText()->isHidden());
      // No proposals, only text: the picture's read text, which then appears under the picture.
      reader->deliver(reader->lastId, {}, kLetterLine);
      QPlainTextEdit* text = f.find<QPlainTextEdit>("TexteReconnu");
      QVERIFY(text && text->isVisibleTo(f.h.viewer.get()));
      select = [text](const QString& t) { return selectIn(text, t); };
      break;
    }
    }
    const ViewerActions& keys = f.viewer().actions();
    QVERIFY(select("DUPONT"));
    keys.captureSurname->trigger();
    QVERIFY(select("Marie"));
    keys.captureFirstName->trigger();
    QVERIFY(select("01-02-1985"));
    keys.captureBirthDate->trigger();
    QCOMPARE(f.nom()->currentText(), QString("DUPONT"));
    QCOMPARE(f.prenom()->currentText(), QString("Marie"));
    QCOMPARE(f.ddn()->fieldText(), QString("01/02/1985"));
    // No message was shown, so every capture found a usable selection.
    QVERIFY(f.h.prompter.messages.isEmpty());
  }

  // The real reader on a text PDF and on a scanned picture, against a data
  // folder with a homonym: the right folder is proposed, never the homonym.
  void theRealReaderProposesFromATextPdfAndAScan() {
    // Points QUORVANE_PDF_READER at the built quorvane-pdf-reader before any reading starts.
    qputenv("QUORVANE_PDF_READER", QUORVANE_BINARY_DIR "/quorvane-pdf-reader");
    // Besides kDupont, the folders hold its 1970 namesake and a MARTIN who shares the surname of
    // the letter's doctor.
    ProposalHarness f(
        []() -> std::unique_ptr<ProposalReader> {
          return std::make_unique<DocumentReader>(std::make_unique<TesseractOcrEngine>());
        },
        {kDupont, "DUPONT MARIE 05-06-1970", "LEROY CLAIRE 03-04-1990", "MARTIN JULIE 12-12-1977"});

    writePdf(f.h.path("compte-rendu.pdf"),
             {{"Docteur Paul MARTIN, gynécologue", "Le 12/03/2024",
               "Madame DUPONT Marie, née le 01/02/1985", "Échographie pelvienne normale."}});
    f.show("compte-rendu.pdf", DisplayKind::Pdf);
    // The real reader runs here, so the wait is up to 30 s for the PDF and 60 s below for the OCR.
    QTRY_COMPARE_WITH_TIMEOUT(f.nom()->currentText(), QString("DUPONT"), 30000);
    QCOMPARE(f.ddn()->fieldText(), QString("01/02/1985"));
    QCOMPARE(f.list()->item(0)->text(), kDupont);
    for (int i = 0; i < f.list()->count(); ++i)
      QVERIFY(f.list()->item(i)->text() != "DUPONT MARIE 05-06-1970");

    // A page scanned at 300 dpi: black print on white.
    QImage page(2480, 900, QImage::Format_Grayscale8);
    page.fill(Qt::white);
    {
      QPainter painter(&page);
      QFont font(QStringLiteral("DejaVu Sans"));
      // 48 pixels at 300 dpi is about 11.5 pt (48 / 300 × 72).
      font.setPixelSize(48);
      painter.setFont(font);
      painter.drawText(150, 200, "Laboratoire d'analyses médicales");
      painter.drawText(150, 400, "Patiente : Mme LEROY Claire");
      painter.drawText(150, 500, "Date de naissance : 03/04/1990");
    }
    QVERIFY(page.save(f.h.path("scan.png")));
    f.show("scan.png", DisplayKind::Picture);
    QCOMPARE(f.nom()->currentText(), QString()); // the new document started clean
    QTRY_COMPARE_WITH_TIMEOUT(f.nom()->currentText(), QString("LEROY"), 60000);
    // The proposal writes the first name in capitals, unlike a captured selection.
    QCOMPARE(f.prenom()->currentText(), QString("CLAIRE"));
    QCOMPARE(f.ddn()->fieldText(), QString("03/04/1990"));
    QCOMPARE(f.list()->item(0)->text(), QString("LEROY CLAIRE 03-04-1990"));
    // Its read text is offered under the picture for the capture keys.
    QVERIFY(f.viewer().imageDisplay()->recognisedText()->toPlainText().contains("LEROY"));
    // The four folders made at the start are still the only ones.
    QCOMPARE(f.dataFolders().size(), 4); // nothing made, nothing filed
  }
};

QUORVANE_TEST_MAIN(TestIdentityProposal)
#include "test_identity_proposal.moc"
