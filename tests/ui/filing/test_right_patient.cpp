#include "road_fixture.h"
#include "test_main.h"

#include "core/patients/patient_folder.h"
#include "core/settings/settings_file.h"
#include "ui/drop/document_intake.h"
#include "ui/filing/viewer_left_column.h"
#include "ui/viewer/viewer_window.h"
#include "ui/widgets/sorted_lists.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>

// The everyday routes that used to file into the wrong folder or make a wrong
// one, walked through the real viewer, its left column, the prefix dialog and
// the intake: each now files into the folder the user chose, or nothing.
class TestRightPatient : public QObject {
  Q_OBJECT

  struct Harness {
    RoadFixture f; // state, doubles and folders; its own stand-in viewer is not built
    std::unique_ptr<ViewerWindow> viewer;
    std::unique_ptr<DocumentIntake> intake;
    LeftColumn* column = nullptr;

    Harness() {
      f.dialog = std::make_unique<PrefixDialog>(f.context);
      f.context.prefixDialog = f.dialog.get();
      viewer = std::make_unique<ViewerWindow>(f.context);
      f.context.viewer = viewer.get();
      column = InstallLeftColumn(*viewer, f.context);
      intake = std::make_unique<DocumentIntake>(f.context);
      f.column = column;
    }
    ~Harness() {
      f.column = nullptr;
      intake.reset();
      viewer.reset();
      f.context.viewer = nullptr;
      f.context.prefixDialog = nullptr;
      f.dialog.reset();
    }
    QComboBox* surname() const { return column->identity()->surnameBox(); }
    QComboBox* firstName() const { return column->identity()->firstNameBox(); }
    DateField* date() const { return column->identity()->birthDateField(); }
    QListWidget* list() const { return column->folders()->list(); }
    FilingController* filing() const { return column->filing(); }

    // A text file dropped on the drop window.
    QString drop(const QString& name, const QByteArray& text = "Compte rendu") {
      const QString inbox = f.root.path() + QStringLiteral("/INBOX");
      QDir().mkpath(inbox);
      const QString path = inbox + QLatin1Char('/') + name;
      QFile file(path);
      file.open(QIODevice::WriteOnly);
      file.write(text);
      file.close();
      intake->takeDroppedFiles({path});
      return path;
    }
    void type(const QString& surnameText, const QString& firstNameText, const QString& dateText) {
      surname()->setFocus();
      QTest::keyClicks(surname(), surnameText);
      firstName()->setFocus();
      QTest::keyClicks(firstName(), firstNameText);
      typeDate(dateText);
    }
    // Typed from the date field's start, as a click into the field puts the
    // caret there.
    void typeDate(const QString& text) {
      date()->setFocus();
      date()->setCursorPosition(0);
      QTest::keyClicks(date(), text);
    }
    // The list's entry is clicked, as the user points at it.
    void point(const QString& folderName) {
      const QList<QListWidgetItem*> items = list()->findItems(folderName, Qt::MatchExactly);
      QVERIFY2(items.size() == 1, qPrintable(folderName));
      QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                        list()->visualItemRect(items[0]).center());
    }
    // The prefix dialog answered with Enter, the name confirmed as proposed.
    void confirmWhenAsked(const QString& name) {
      f.prompter.inputAnswers.enqueue(name);
      f.whenDialogShown(
          [](PrefixDialog& d) { QTest::keyClick(d.prefixBox()->lineEdit(), Qt::Key_Return); }, 50);
    }
    QStringList filesIn(const QString& folderName) const {
      QStringList files = QDir(f.data + QLatin1Char('/') + folderName).entryList(QDir::Files);
      files.sort();
      return files;
    }
    QStringList folders() const {
      return QDir(f.data).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    QString indexValue(const QString& folderName, const QString& key) const {
      return IniReadString(QStringLiteral("IDENTITE"), key, QStringLiteral("<absent>"),
                           f.data + QLatin1Char('/') + folderName + QStringLiteral("/_INDEX.INI"));
    }
  };

private slots:
  // Route 1: after a filing, a new document and bare Enter three times files
  // nothing: the found folders, the pointed entry and the prefix are gone.
  void enterOnANewDocumentFilesNothing() {
    Harness h;
    h.f.makeFolder("DUPONT MARIE 01-02-1985");
    h.drop("lettre_a.txt");
    QVERIFY(h.viewer->isVisible());
    h.type("DUPO", "", "");
    QCOMPARE(ListItems(h.list()), QStringList{"DUPONT MARIE 01-02-1985"});
    h.f.prompter.inputAnswers.enqueue(QString("LETTRE-A_ECHO.TXT"));
    h.f.whenDialogShown(
        [](PrefixDialog& d) {
          QTest::keyClicks(d.prefixBox()->lineEdit(), "echo");
          QTest::keyClick(d.prefixBox()->lineEdit(), Qt::Key_Return);
        },
        50);
    // Down into the list, Enter on the entry it lands on.
    QTest::keyClick(h.surname(), Qt::Key_Down);
    QTest::keyClick(h.list(), Qt::Key_Return);
    QVERIFY2(h.f.prompter.unexpected.isEmpty(), qPrintable(h.f.prompter.unexpected.join('|')));
    QCOMPARE(h.filesIn("DUPONT MARIE 01-02-1985"),
             (QStringList{"LETTRE-A_ECHO.TXT", "_INDEX.INI"}));
    QVERIFY(!h.viewer->isVisible());

    const QString b = h.drop("lettre_b.txt");
    QVERIFY(h.viewer->isVisible());
    QCOMPARE(h.list()->count(), 0);
    QVERIFY(!h.column->folders()->fileButton()->isEnabled());
    QCOMPARE(h.f.dialog->prefixText(), QString());
    QCOMPARE(h.f.state.document.prefix, QString());
    QVERIFY(h.f.state.target.isEmpty());
    const int shown = h.f.prompter.inputs.size();
    h.f.whenDialogShown([](PrefixDialog&) {});
    for (int i = 0; i < 3; ++i)
      QTest::keyClick(h.surname(), Qt::Key_Return);
    QCoreApplication::processEvents(); // the dialog would be up by now
    QVERIFY(h.f.dialogNeverShown);
    QCOMPARE(h.f.prompter.inputs.size(), shown);
    QVERIFY(QFile::exists(b));
    QCOMPARE(h.filesIn("DUPONT MARIE 01-02-1985"),
             (QStringList{"LETTRE-A_ECHO.TXT", "_INDEX.INI"}));
    QCOMPARE(h.indexValue("DUPONT MARIE 01-02-1985", "NOM"), QString("DUPONT"));
    QCOMPARE(h.indexValue("DUPONT MARIE 01-02-1985", "PRENOM"), QString("MARIE"));
  }

  // A search lists folders; Enter before any is pointed at says how to point
  // one and files nothing.
  void enterWithNothingPointedAsksToPoint() {
    Harness h;
    h.f.makeFolder("DURAND LEA 12-12-1960");
    h.f.makeFolder("DURAND LEA 30-06-1995");
    const QString doc = h.drop("lettre.txt");
    h.type("DURAND", "LEA", "30/06/1995");
    QCOMPARE(h.list()->count(), 2);
    h.f.whenDialogShown([](PrefixDialog&) {});
    QTest::keyClick(h.date(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QVERIFY(h.f.dialogNeverShown);
    QCOMPARE(h.f.prompter.messages, QStringList{kPointAFolderFirst});
    QVERIFY(QFile::exists(doc));
  }

  // Route 2: a document handed over while an identity is typed starts clean;
  // Ctrl+Enter then files nothing under the former patient.
  void aNewDocumentDropsTheTypedIdentity() {
    Harness h;
    h.drop("lettre_a.txt");
    h.type("MARTIN", "PAUL", "03/04/1970");
    QVERIFY(h.f.state.target.folderName().startsWith("MARTIN"));
    const QString b = h.drop("lettre_b.txt");
    QCOMPARE(h.surname()->currentText(), QString());
    QCOMPARE(h.firstName()->currentText(), QString());
    QCOMPARE(h.date()->fieldText(), QString::fromUtf16(kBlankDateText));
    QVERIFY(h.f.state.target.isEmpty());
    h.f.whenDialogShown([](PrefixDialog&) {});
    emit h.viewer->ctrlEnterPressed();           // queued to the filing, as the key is
    QTRY_COMPARE(h.f.prompter.errors.size(), 1); // the empty identity is refused
    QVERIFY(h.f.dialogNeverShown);
    QVERIFY(QFile::exists(b));
    QCOMPARE(h.folders(), QStringList{});
  }

  // Route 3: the folder pointed at is what the header, the confirmation and
  // the move use, even when leaving the date field rebuilds the target from
  // the identity typed; and a one-digit typo against the folder is asked.
  void oneDestinationFromHeaderToMove() {
    Harness h;
    h.f.makeFolder("DURAND LEA 12-12-1960");
    h.f.makeFolder("DURAND LEA 30-06-1995");
    h.drop("lettre.txt");
    h.type("DURAND", "LEA", "");
    h.point("DURAND LEA 12-12-1960");
    h.typeDate("30/06/1995");
    // The typed date contradicts the folder pointed at: asked, and the answer
    // "into the pointed folder" is taken as given.
    h.f.prompter.askAnswers.enqueue(QString("Ranger dans « DURAND LEA 12-12-1960 »"));
    QString header, path, state;
    h.f.prompter.inputAnswers.enqueue(QString("LETTRE.TXT"));
    h.f.whenDialogShown(
        [&](PrefixDialog& d) {
          header = d.patientLabel()->text() + "|" + d.birthLabel()->text();
          path = d.titleLabel()->text();
          state = d.folderStateLabel()->text();
          QTest::keyClick(d.prefixBox()->lineEdit(), Qt::Key_Return);
        },
        50);
    QTest::keyClick(h.date(), Qt::Key_Return);
    QCOMPARE(h.f.prompter.questions.size(), 1);
    QVERIFY(h.f.prompter.questions[0].startsWith(
        "L'identité saisie ne correspond pas au dossier pointé"));
    QVERIFY(h.f.prompter.questions[0].contains("DURAND LEA 12-12-1960"));
    QCOMPARE(header, QString("DURAND LEA|Date de naissance : 12/12/1960"));
    QCOMPARE(path, h.f.data + "/DURAND LEA 12-12-1960");
    QCOMPARE(state, QString("Dossier existant"));
    QCOMPARE(h.f.prompter.inputs.size(), 1);
    QVERIFY2(h.f.prompter.inputs[0].contains(h.f.data + "/DURAND LEA 12-12-1960"),
             qPrintable(h.f.prompter.inputs[0]));
    QVERIFY(h.f.prompter.inputs[0].contains("DURAND LEA\r"));
    QCOMPARE(h.filesIn("DURAND LEA 12-12-1960"), (QStringList{"LETTRE.TXT", "_INDEX.INI"}));
    QCOMPARE(h.filesIn("DURAND LEA 30-06-1995"), QStringList{});
    QCOMPARE(h.indexValue("DURAND LEA 12-12-1960", "DATE_NAISS"), QString("12/12/1960"));
  }

  void typoInTheDateGoesBackByDefault() {
    Harness h;
    h.f.makeFolder("PETIT ZOE 02-03-2001");
    const QString doc = h.drop("lettre.txt");
    h.type("PETIT", "ZOE", "");
    h.point("PETIT ZOE 02-03-2001");
    h.typeDate("02/03/2002");
    h.f.prompter.askAnswers.enqueue(QString("default"));
    h.f.whenDialogShown([](PrefixDialog&) {});
    h.column->folders()->fileButton()->click();
    QVERIFY2(h.f.prompter.questions.size() == 1,
             qPrintable(h.f.prompter.all().join('|') + "|date:" + h.date()->fieldText()));
    QCOMPARE(h.f.prompter.questionAnswers[0].value(0), QString("Revenir à la saisie"));
    QCoreApplication::processEvents();
    QVERIFY(h.f.dialogNeverShown);
    QVERIFY(QFile::exists(doc));
    QCOMPARE(h.filesIn("PETIT ZOE 02-03-2001"), QStringList{});
    QCOMPARE(h.folders(), QStringList{"PETIT ZOE 02-03-2001"});
  }

  // Route 4: an initial left in the first name never enters the list, and an
  // initial already stored never cuts a surname.
  void initialsNeverCutSurnames() {
    Harness h;
    h.column->identity()->setFirstNames({"M", "MARIE", "a"});
    QCOMPARE(h.column->identity()->firstNames(), QStringList{"MARIE"});
    QCOMPARE(h.viewer->firstNames(), QStringList{"MARIE"}); // so written back without them
    h.drop("lettre.txt");
    auto leave = [](QWidget* field) {
      QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
      QApplication::sendEvent(field, &out);
    };
    QTest::keyClicks(h.firstName(), "m");
    leave(h.firstName());
    QCOMPARE(h.firstName()->currentText(), QString("M"));
    QCOMPARE(h.column->identity()->firstNames(), QStringList{"MARIE"});
    QTest::keyClicks(h.surname(), "grimaud");
    leave(h.surname());
    QCOMPARE(h.surname()->currentText(), QString("GRIMAUD"));
    QCOMPARE(h.firstName()->currentText(), QString("M"));
  }

  // Route 5: a name typed, captured or left with another spelling of an
  // existing folder's name files into that folder; no second folder is made.
  void noNearDuplicateFolder_data() {
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<bool>("asked");
    QTest::newRow("double blank") << "LE  GALL"
                                  << "ANNE-SOPHIE"
                                  << "14071979"
                                  << "LE GALL ANNE-SOPHIE 14-07-1979" << false;
    QTest::newRow("blank for a hyphen") << "martin dupont"
                                        << "elodie"
                                        << "05111990"
                                        << "MARTIN-DUPONT ELODIE 05-11-1990" << true;
    QTest::newRow("captured, mixed case and accented") << "Martin-Dupont"
                                                       << "\u00C9lodie"
                                                       << "05111990"
                                                       << "MARTIN-DUPONT ELODIE 05-11-1990" << true;
  }
  void noNearDuplicateFolder() {
    QFETCH(QString, surname);
    QFETCH(QString, firstName);
    QFETCH(QString, date);
    QFETCH(QString, existing);
    QFETCH(bool, asked);
    Harness h;
    h.f.makeFolder(existing);
    h.drop("lettre.txt");
    // As captured: put into the fields at once, not left, then Ctrl+Enter.
    h.surname()->setEditText(surname);
    h.firstName()->setEditText(firstName);
    h.typeDate(date);
    if (asked)
      h.f.prompter.askAnswers.enqueue(QString("default"));
    h.confirmWhenAsked("LETTRE.TXT");
    h.filing()->createFolderAndFile();
    QCOMPARE(h.f.prompter.questions.size(), asked ? 1 : 0);
    if (asked)
      QCOMPARE(h.f.prompter.questionAnswers[0].value(0), "Ranger dans « " + existing + " »");
    QCOMPARE(h.folders(), QStringList{existing});
    QCOMPARE(h.filesIn(existing), (QStringList{"LETTRE.TXT", "_INDEX.INI"}));
  }

  // Route 6: the index describes the folder's patient, not the fields.
  void indexTakesTheFoldersIdentity() {
    Harness h;
    h.f.makeFolder("DUPONT MARIE 01-02-1985");
    h.drop("lettre.txt");
    h.type("DUP", "", "");
    h.point("DUPONT MARIE 01-02-1985");
    h.surname()->setEditText(QString()); // the fields emptied before filing
    h.confirmWhenAsked("LETTRE.TXT");
    h.column->folders()->fileButton()->click();
    QCOMPARE(h.indexValue("DUPONT MARIE 01-02-1985", "NOM"), QString("DUPONT"));
    QCOMPARE(h.indexValue("DUPONT MARIE 01-02-1985", "PRENOM"), QString("MARIE"));
    QCOMPARE(h.indexValue("DUPONT MARIE 01-02-1985", "DATE_NAISS"), QString("01/02/1985"));
  }
};

QUORVANE_TEST_MAIN(TestRightPatient)
#include "test_right_patient.moc"
