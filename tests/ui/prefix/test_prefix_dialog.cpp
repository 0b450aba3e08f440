/*
 * Drives the prefix dialog through RoadFixture, whose conf folder holds the list files and whose
 * default ini holds the list titles. Each test writes those files as raw bytes, creates the
 * dialog, then acts through its controls or its public methods. The effects are read back from the
 * dialog, the document state and the prompter's records. Some tests start filing through
 * askFileName and act inside a callback run when the dialog shows, then check the state after
 * askFileName returns. The default ini is deleted before each test, so titles never carry from one
 * test to the next.
 */
#include "../filing/road_fixture.h"
#include "test_main.h"

#include "core/lists/list_files.h"
#include "core/settings/settings_file.h"
#include "core/settings/settings_paths.h"
#include "ui/prefix/choice_box.h"
#include "ui/widgets/sorted_lists.h"

#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>

// The prefix dialog driven through its controls: lists and titles from their
// files, the cancel button's two steps, leaving the lists, the confirmation.
class TestPrefixDialog : public QObject {
  Q_OBJECT

  static void writeLines(const QString& path, const QByteArray& bytes) {
    // The bytes are written raw, so each test chooses its own line endings. A failed QVERIFY
    // returns from this helper only.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // Reading a file that ends in CR LF yields a trailing empty entry. A file that cannot be opened
  // yields "<missing>".
  static QStringList fileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
      return {QStringLiteral("<missing>")};
    return QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
  }

private slots:
  void init() { QFile::remove(DefaultIniPath()); }

  void listsAndTitlesComeFromTheirFiles() {
    RoadFixture f;
    // Line endings are mixed, and the sort ignores case: "Dr A", "dr b", "DR C".
    writeLines(f.conf + "/DOCTEURS.TXT", "dr b\r\nDr A\nDR C\r\n");
    // The file name is lowercase, yet the file is read as list 1 and written back under the same
    // name.
    writeLines(f.conf + "/liste_1.txt", "ECHO\r\nbilan\r\n"); // any case of the name
    writeLines(f.conf + "/Liste_Prefixes.txt", "ZED\r\nalpha\r\n");
    // Title 0 is replaced, and title 3 is set empty and stays empty rather than falling back to a
    // default. Titles 1, 2 and 4 keep their defaults.
    QVERIFY(IniWriteString("TITRES", "0", "Correspondants", DefaultIniPath()));
    QVERIFY(IniWriteString("TITRES", "3", "", DefaultIniPath()));
    f.create();
    PrefixDialog& d = *f.dialog;
    QCOMPARE(d.choiceList(0)->items(), (QStringList{"Dr A", "dr b", "DR C"}));
    QCOMPARE(d.choiceList(1)->items(), (QStringList{"bilan", "ECHO"}));
    QCOMPARE(ComboItems(d.prefixBox()), (QStringList{"alpha", "ZED"}));
    QCOMPARE(d.listTitle(0), QString("Correspondants"));
    QCOMPARE(d.listTitle(1), QString("Gynéco"));
    QCOMPARE(d.listTitle(2), QString("Obstétrique"));
    QCOMPARE(d.listTitle(3), QString());
    QCOMPARE(d.listTitle(4), QString("Derniers"));

    // Closing writes every list back, sorted, CR LF after each line, into the
    // file that was read (whatever the case of its name).
    d.choiceList(1)->list()->setCurrentRow(0);
    // Row 0 after sorting is "bilan", so only ECHO should be written back.
    d.choiceList(1)->deleteSelected();
    d.show();
    d.reject();
    QCOMPARE(fileLines(f.conf + "/liste_1.txt"), (QStringList{"ECHO", ""}));
    QCOMPARE(fileLines(f.conf + "/DOCTEURS.TXT"), (QStringList{"Dr A", "dr b", "DR C", ""}));
    // A list that had no file still gets one when the dialog closes.
    QVERIFY(QFile::exists(f.conf + "/LISTE_2.TXT"));
  }

  void annulerTwice_data() {
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("button") << false;
    QTest::newRow("Escape") << true;
  }
  // The first press, by button or by Escape, empties the prefix and leaves the dialog open. The
  // second closes it with the filing not confirmed and no name asked.
  void annulerTwice() {
    QFETCH(bool, byEscape);
    RoadFixture f;
    f.create();
    f.state.document.prefix = "ECHO";
    f.state.document.name = "SCAN";
    f.state.document.extension = ".PDF";
    bool openAfterFirst = false;
    QString prefixAfterFirst = "<unset>";
    // The callback runs once askFileName has shown the dialog, so its checks see the dialog open.
    f.whenDialogShown([&](PrefixDialog& d) {
      QCOMPARE(d.prefixText(), QString("ECHO"));
      auto press = [&] {
        if (byEscape)
          QTest::keyClick(d.prefixBox()->lineEdit(), Qt::Key_Escape);
        else
          d.findChild<QPushButton*>("btn_RAZ")->click();
      };
      press();
      openAfterFirst = d.isVisible();
      prefixAfterFirst = d.prefixText();
      press();
    });
    f.column->filing()->askFileName();
    QVERIFY(!f.dialogNeverShown);
    QVERIFY(openAfterFirst);
    QCOMPARE(prefixAfterFirst, QString());
    QVERIFY(!f.leftOpen);
    QCOMPARE(f.state.document.prefix, QString());
    QVERIFY(!f.state.document.filingConfirmed);
    QVERIFY(f.prompter.inputs.isEmpty());
  }

  // Leaving a choice list's edit line upper-cases the text, makes it the prefix and adds it to
  // that list. Leaving again adds no second copy, and no balloon is shown.
  void leavingAChoiceList() {
    RoadFixture f;
    f.create();
    PrefixDialog& d = *f.dialog;
    d.show();
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    ChoiceBox* doctors = d.choiceList(0);
    doctors->edit()->setFocus();
    QTest::keyClicks(doctors->edit(), "dr x");
    d.choiceList(1)->edit()->setFocus();
    QCOMPARE(doctors->text(), QString("DR X"));
    QCOMPARE(d.prefixText(), QString("DR X"));
    QCOMPARE(doctors->items(), QStringList{"DR X"});
    doctors->edit()->setFocus();
    d.choiceList(1)->edit()->setFocus();
    QCOMPARE(doctors->items(), QStringList{"DR X"});
    QVERIFY(f.prompter.balloons.isEmpty());

    // Leaving an empty edit line empties the prefix.
    d.choiceList(2)->edit()->setFocus();
    // Leaving an empty edit line empties the prefix even though a prefix was set before.
    QCOMPARE(d.prefixText(), QString());
    d.reject();
  }

  void clickingAList() {
    RoadFixture f;
    writeLines(f.conf + "/LISTE_2.TXT", "ECHO T1\r\nAMNIO\r\n");
    writeLines(f.conf + "/DOCTEURS.TXT", "DR A\r\n");
    f.create();
    PrefixDialog& d = *f.dialog;
    d.show();
    // List 2 is sorted as "AMNIO", "ECHO T1", so item 1 is "ECHO T1".
    QListWidget* list2 = d.choiceList(1 + 1)->list();
    QTest::mouseClick(list2->viewport(), Qt::LeftButton, {},
                      list2->visualItemRect(list2->item(1)).center());
    QCOMPARE(d.prefixText(), QString("ECHO T1"));

    // The doctors' list first keeps the current prefix in the prefix box's list.
    f.state.document.prefix = "BILAN";
    QListWidget* doctors = d.choiceList(0)->list();
    QTest::mouseClick(doctors->viewport(), Qt::LeftButton, {},
                      doctors->visualItemRect(doctors->item(0)).center());
    QCOMPARE(d.prefixText(), QString("DR A"));
    QCOMPARE(ComboItems(d.prefixBox()), QStringList{"BILAN"});

    // A click on the name row itself empties the prefix.
    QWidget* row = d.findChild<QWidget*>("JvCaptionPanel1");
    // The click lands 2 pixels inside the panel's bottom-left corner.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(2, row->height() - 2));
    QCOMPARE(d.prefixText(), QString());
    d.reject();
  }

  // Leaving the prefix box with "ECHO" adds it to the recent list and the box's list and shows one
  // 10-second balloon. "echo" is then treated as the same entry, and an empty text adds nothing.
  void leavingThePrefix() {
    RoadFixture f;
    f.create();
    PrefixDialog& d = *f.dialog;
    d.show();
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    auto leaveWith = [&](const QString& text) {
      d.prefixBox()->lineEdit()->setFocus();
      d.prefixBox()->setEditText(text);
      d.fileName()->setFocus();
    };
    leaveWith("ECHO");
    QCOMPARE(ListItems(d.recentList()), QStringList{"ECHO"});
    QCOMPARE(ComboItems(d.prefixBox()), QStringList{"ECHO"});
    QCOMPARE(f.prompter.balloons.size(), 1);
    QCOMPARE(f.prompter.balloons[0].title, QString("ECHO"));
    QCOMPARE(f.prompter.balloons[0].text, QString("Ajouté à la liste"));
    QCOMPARE(f.prompter.balloons[0].seconds, 10);
    leaveWith("echo");
    leaveWith("");
    QCOMPARE(ListItems(d.recentList()), QStringList{"ECHO"});
    QCOMPARE(ComboItems(d.prefixBox()), QStringList{"ECHO"});
    QCOMPARE(f.prompter.balloons.size(), 1);

    // A click on an entry of the last prefixes puts it back.
    QTest::mouseClick(d.recentList()->viewport(), Qt::LeftButton, {},
                      d.recentList()->visualItemRect(d.recentList()->item(0)).center());
    QCOMPARE(d.prefixText(), QString("ECHO"));
    d.reject();
  }

  // The first name prompt is cancelled: the dialog stays open and the stem becomes "SCAN-0001".
  // Return in the file name then asks again, and the given name is accepted.
  void rangerProposesConfirmsAndSaves() {
    RoadFixture f;
    f.create();
    f.state.target.pointAt(f.data, "DUPONT MARIE 01-02-1985");
    f.state.document.name = "SCAN_0001";
    f.state.document.extension = ".PDF";
    f.prompter.inputAnswers.enqueue(std::nullopt);                  // first: Cancel
    f.prompter.inputAnswers.enqueue(QString("SCAN-0001_ECHO.PDF")); // then OK
    QString stemAfterCancel;
    bool openAfterCancel = false;
    f.whenDialogShown([&](PrefixDialog& d) {
      QCOMPARE(d.titleLabel()->text(), f.state.target.folder());
      QCOMPARE(d.fileName()->text(), QString("SCAN_0001"));
      QCOMPARE(d.extension()->text(), QString(".PDF"));
      QTest::keyClicks(d.prefixBox()->lineEdit(), "echo");
      QTest::keyClick(d.prefixBox()->lineEdit(), Qt::Key_Return);
      openAfterCancel = d.isVisible();
      stemAfterCancel = d.fileName()->text();
      QCOMPARE(f.state.document.prefix, QString("ECHO"));
      QTest::keyClick(d.fileName(), Qt::Key_Return);
    });
    f.column->filing()->askFileName();
    QVERIFY(!f.leftOpen);
    QVERIFY(openAfterCancel);
    QCOMPARE(stemAfterCancel, QString("SCAN-0001"));
    QCOMPARE(f.prompter.inputs.size(), 2);
    // The recorded input is title, "|", text, "|", proposed name. The proposal is stem + "_" +
    // prefix + extension, here SCAN-0001 + _ECHO + .PDF.
    QCOMPARE(f.prompter.inputs[0], "Ranger la Fiche dans son Dossier ?|DUPONT MARIE\r"
                                   "Date de naissance : 01/02/1985\r"
                                   "Nouveau dossier : il sera créé\r" +
                                       f.state.target.folder() +
                                       "\rRanger la Fiche dans son Dossier ?|SCAN-0001_ECHO.PDF");
    QVERIFY(f.state.document.filingConfirmed);
    QCOMPARE(f.state.document.newName, QString("SCAN-0001_ECHO.PDF"));
    // A confirmed name closes the document window once, sets the caption to the target folder and
    // saves the prefix list.
    QCOMPARE(f.windows->closeCalls, 1);
    QCOMPARE(f.caption, f.state.target.folder());
    QCOMPARE(fileLines(f.conf + "/Liste_Prefixes.txt"), (QStringList{"ECHO", ""}));

    // The prefix comes back, upper-cased, for the next document; a pending
    // confirmation makes Ranger do nothing.
    f.state.document.filingConfirmed = true;
    f.whenDialogShown([&](PrefixDialog& d) {
      QCOMPARE(d.prefixText(), QString("ECHO"));
      d.confirmName();
    });
    f.column->filing()->askFileName();
    QCOMPARE(f.prompter.inputs.size(), 2);
    QVERIFY(f.leftOpen);
  }

  // These are refused names: a path with separators, "..", and an empty name.
  void refusedNameKeepsTheDialogOpen_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("slash") << "../../etc/x.PDF";
    QTest::newRow("dot-dot") << "..";
    QTest::newRow("empty") << "";
  }
  void refusedNameKeepsTheDialogOpen() {
    QFETCH(QString, answer);
    RoadFixture f;
    f.create();
    f.state.document.name = "SCAN";
    f.state.document.extension = ".PDF";
    f.prompter.inputAnswers.enqueue(answer);
    bool open = false;
    f.whenDialogShown([&](PrefixDialog& d) {
      d.confirmName();
      open = d.isVisible();
    });
    f.column->filing()->askFileName();
    QVERIFY(open);
    QVERIFY(!f.state.document.filingConfirmed);
    // Each refusal reports one error, leaves the document window open and does not confirm the
    // filing.
    QCOMPARE(f.prompter.errors.size(), 1); // an error, with the error's icon
    QCOMPARE(f.windows->closeCalls, 0);
  }

  // With conf gone the first list cannot be saved. Exactly one error is reported, naming the conf
  // folder, rather than one error per list.
  void saveErrorStopsAtTheFirstList() {
    RoadFixture f;
    f.create();
    QDir(f.conf).removeRecursively();
    QVERIFY(!f.dialog->saveLists());
    QCOMPARE(f.prompter.errors.size(), 1);
    QVERIFY(
        f.prompter.errors[0].startsWith("Les listes de préfixes n'ont pas été enregistrées.\r"));
    QVERIFY(f.prompter.errors[0].contains(f.conf));
  }

  // loadLists reads TYPE_DERNIER from the pointed folder's _INDEX.INI. At creation no folder is
  // pointed at, so the prefix starts empty.
  void lastPrefixOfThePointedFolder() {
    RoadFixture f;
    const QString folder = f.data + "/DUPONT MARIE";
    QDir().mkpath(folder);
    QVERIFY(IniWriteString("DOCUMENTS", "TYPE_DERNIER", "ECHO T2", folder + "/_INDEX.INI"));
    f.create();
    QCOMPARE(f.state.document.prefix, QString()); // nothing pointed at when created
    f.state.target.pointAt(f.data, "DUPONT MARIE");
    f.dialog->loadLists();
    QCOMPARE(f.state.document.prefix, QString("ECHO T2"));
    QCOMPARE(f.dialog->prefixText(), QString("ECHO T2"));
  }

  void changingATitle() {
    RoadFixture f;
    f.create();
    // An empty answer is a real answer, so title 0 becomes empty. The nullopt that follows cancels
    // the second change.
    f.prompter.inputAnswers.enqueue(QString());
    f.prompter.inputAnswers.enqueue(std::nullopt);
    f.dialog->changeTitle(0);
    QCOMPARE(
        f.prompter.inputs[0],
        QString("TITRE LISTE CORRESPONDANTS|Entrez un nouveau titre pour cette liste|Médecins"));
    QCOMPARE(f.dialog->listTitle(0), QString());
    // The empty title is stored in the ini rather than removed, so a new fixture reads it back as
    // empty instead of the default "Médecins".
    QCOMPARE(IniReadString("TITRES", "0", "<absent>", DefaultIniPath()), QString());
    f.dialog->changeTitle(2); // cancelled
    QCOMPARE(f.dialog->listTitle(2), QString("Obstétrique"));
    RoadFixture again;
    again.create();
    QCOMPARE(again.dialog->listTitle(0), QString());
  }

  void datePickerGivesTheStem() {
    RoadFixture f;
    f.create();
    // prepare is called before the picker is looked up and used.
    f.dialog->prepare();
    auto* picker = f.dialog->findChild<QDateTimeEdit*>("DateTimePicker1");
    picker->setDateTime(QDateTime(QDate(2010, 3, 15), QTime(14, 55, 8)));
    f.dialog->fileName()->clear();
    QTest::mouseClick(picker, Qt::LeftButton); // a click on the picker itself
    // The stem is the picked date and time with underscores: 2010-03-15 14:55:08 gives
    // "2010_03_15_14_55_08".
    QCOMPARE(f.dialog->fileName()->text(), QString("2010_03_15_14_55_08"));
  }
};

QUORVANE_TEST_MAIN(TestPrefixDialog)
#include "test_prefix_dialog.moc"
