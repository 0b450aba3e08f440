#include "../filing/road_fixture.h"
#include "test_main.h"

#include "core/patients/folder_name_index.h"
#include "ui/widgets/sorted_lists.h"

#include <QScrollBar>

// The found-folders list follows what the user types in the identity fields
// and in the history box; pointing at an entry names the folder and its index.
class TestFoundFolders : public QObject {
  Q_OBJECT

  static void populate(RoadFixture& f) {
    for (const char* name : {"DUPONT MARIE 01-02-1985", "dupont anne", "DUPUIS JEAN",
                             "DUMARTIN ANNE 03-04-1970", "@ARCHIVES", ".cache", "DUPRE ZOE"})
      f.makeFolder(QString::fromUtf8(name));
    QFile file(f.data + "/DUPONT.txt"); // a file, not a folder
    file.open(QIODevice::WriteOnly);
  }

private slots:
  void typingTheSurnameLists() {
    RoadFixture f;
    populate(f);
    f.create();
    QVERIFY(!f.list()->isEnabled()); // disabled at start
    f.surnameBox()->lineEdit()->setFocus();
    QTest::keyClicks(f.surnameBox()->lineEdit(), "DUP");
    QCOMPARE(ListItems(f.list()),
             (QStringList{"dupont anne", "DUPONT MARIE 01-02-1985", "DUPRE ZOE", "DUPUIS JEAN"}));
    QVERIFY(f.list()->isEnabled());
    QCOMPARE(f.list()->currentRow(), 0);
    // The entry a search makes current is no choice of the user's: nothing
    // is pointed at, and btn_ranger files nothing yet.
    QCOMPARE(f.folders()->pointedFolderName(), QString());
    QVERIFY(!f.folders()->fileButton()->isEnabled());

    // Surname then first name: the name begins with the one, holds the other.
    QTest::keyClicks(f.firstNameBox()->lineEdit(), "mar");
    QCOMPARE(ListItems(f.list()), QStringList{"DUPONT MARIE 01-02-1985"});
    QCOMPARE(f.status, f.data + "/DUP mar");

    // Nothing found: empty and disabled.
    f.surnameBox()->lineEdit()->setFocus();
    QTest::keyClicks(f.surnameBox()->lineEdit(), "X");
    QCOMPARE(f.list()->count(), 0);
    QVERIFY(!f.list()->isEnabled());
  }

  void firstNameAloneKeepsTheEnabledState() {
    RoadFixture f;
    populate(f);
    f.create();
    QTest::keyClicks(f.firstNameBox()->lineEdit(), "ANNE");
    QCOMPARE(ListItems(f.list()), (QStringList{"DUMARTIN ANNE 03-04-1970", "dupont anne"}));
    QVERIFY(!f.list()->isEnabled()); // greyed, as it was
    QCOMPARE(f.list()->currentRow(), 0);
    QCOMPARE(f.state.target.folderName(), QString("ANNE"));
  }

  void historySearch_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("exact") << "DUPUIS JEAN" << QStringList{"DUPUIS JEAN"};
    QTest::newRow("other case") << "dupuis jean" << QStringList{"DUPUIS JEAN"};
    QTest::newRow("beginning only") << "DUPUIS" << QStringList{};
    QTest::newRow("wildcard") << "DUPO*" << QStringList{"dupont anne", "DUPONT MARIE 01-02-1985"};
  }
  void historySearch() {
    QFETCH(QString, typed);
    QFETCH(QStringList, listed);
    RoadFixture f;
    populate(f);
    f.create();
    QTest::keyClicks(f.folders()->history()->lineEdit(), typed);
    QCOMPARE(ListItems(f.list()), listed);
    QCOMPARE(f.list()->isEnabled(), !listed.isEmpty());
    // A history entry named in full is the user's choice of that folder.
    const bool named = listed.size() == 1 && !typed.contains('*');
    QCOMPARE(f.folders()->pointedFolderName(), named ? listed[0] : QString());
    QCOMPARE(f.folders()->fileButton()->isEnabled(), named);
  }

  void historyGetsTheFolderFiledInto() {
    RoadFixture f;
    populate(f);
    f.create();
    f.folders()->addToHistory("DUPUIS JEAN");
    f.folders()->addToHistory("dupuis jean");
    f.folders()->addToHistory("DUPRE ZOE");
    QCOMPARE(ComboItems(f.folders()->history()), (QStringList{"DUPRE ZOE", "DUPUIS JEAN"}));
    QCOMPARE(f.prompter.balloons.size(), 2);
    QCOMPARE(f.prompter.balloons[0].title, QString("DUPUIS JEAN"));

    // Choosing an entry lists that folder.
    f.folders()->history()->setFocus();
    QTest::keyClick(f.folders()->history(), Qt::Key_Down);
    QCOMPARE(ListItems(f.list()), QStringList{f.folders()->history()->currentText()});
  }

  void pointingAtAFolder() {
    RoadFixture f;
    populate(f);
    f.create();
    QTest::keyClicks(f.surnameBox()->lineEdit(), "DUP");
    f.state.target.pointAt(f.data, "AVANT");
    QListWidget* list = f.list();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(2)).center());
    QCOMPARE(f.state.target.folder(), f.data + "/DUPRE ZOE");
    QCOMPARE(f.state.target.index(), f.data + "/DUPRE ZOE/_INDEX.INI");
    QCOMPARE(f.folders()->pointedFolderName(), QString("DUPRE ZOE"));
    QVERIFY(f.folders()->fileButton()->isEnabled());

    // The right button leaves the current entry where it is.
    QTest::mousePress(list->viewport(), Qt::RightButton, {},
                      list->visualItemRect(list->item(0)).center());
    QCOMPARE(list->currentRow(), 2);
    QCOMPARE(f.state.target.folder(), f.data + "/DUPRE ZOE");

    // An arrow key points at the entry it lands on, target and index too.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentRow(), 3);
    QCOMPARE(f.folders()->pointedFolderName(), QString("DUPUIS JEAN"));
    QCOMPARE(f.state.target.index(), f.data + "/DUPUIS JEAN/_INDEX.INI");

    // A new search forgets it: the entry may not even be listed any more.
    QTest::keyClicks(f.surnameBox()->lineEdit(), "O");
    QCOMPARE(f.folders()->pointedFolderName(), QString());
    QVERIFY(!f.folders()->fileButton()->isEnabled());

    // A new document forgets everything of the former one's search.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    QVERIFY(f.folders()->fileButton()->isEnabled());
    f.column->startNewDocument();
    QCOMPARE(f.list()->count(), 0);
    QVERIFY(!f.list()->isEnabled());
    QCOMPARE(f.folders()->pointedFolderName(), QString());
    QVERIFY(!f.folders()->fileButton()->isEnabled());
    QVERIFY(f.state.target.isEmpty());
  }

  // A search may find every patient: the list takes the first entries at
  // once and the others as the user scrolls or steps down to them, while
  // the search itself keeps them all.
  void manyFoldersComeAsTheUserScrolls() {
    RoadFixture f;
    for (int i = 0; i < 1500; ++i)
      f.makeFolder(QStringLiteral("DUPONT %1").arg(i, 4, 10, QLatin1Char('0')));
    f.makeFolder("DURAND ZOE");
    f.create();
    QTest::keyClicks(f.surnameBox()->lineEdit(), "DUP");
    const QStringList all = f.folders()->foundFolders().names();
    QCOMPARE(all.size(), 1500);
    QCOMPARE(all.first(), QString("DUPONT 0000"));
    QCOMPARE(all.last(), QString("DUPONT 1499"));
    QVERIFY(f.list()->count() < all.size());
    QCOMPARE(ListItems(f.list()), all.mid(0, f.list()->count()));
    QCOMPARE(f.list()->currentRow(), 0);

    QScrollBar* bar = f.list()->verticalScrollBar();
    for (int step = 0; step < 50 && f.list()->count() < all.size(); ++step) {
      QApplication::processEvents();
      bar->setValue(bar->maximum());
    }
    QCOMPARE(ListItems(f.list()), all);
    QCOMPARE(f.list()->currentRow(), 0); // scrolling moved nothing

    // The next keystroke starts again from the top; the keyboard reaches
    // the last one too.
    QTest::keyClicks(f.surnameBox()->lineEdit(), "O");
    QVERIFY(f.list()->count() < all.size());
    f.list()->setFocus();
    for (int step = 0; step < 50 && f.list()->currentRow() < all.size() - 1; ++step)
      QTest::keyClick(f.list(), Qt::Key_End);
    QCOMPARE(f.list()->count(), all.size());
    QCOMPARE(f.list()->currentItem()->text(), QString("DUPONT 1499"));
  }

  // A folder made by "Créer + Ranger" is in the very next search, before any
  // notice of the file system could have come in.
  void createdFolderIsFoundAtOnce() {
    RoadFixture f;
    populate(f);
    f.context.patientFolderIndex = std::make_shared<FolderNameIndex>(
        std::make_shared<FolderSource>(), FolderIndexOptions::OwnChangesOnly());
    f.create();
    f.surnameBox()->lineEdit()->setFocus();
    QTest::keyClicks(f.surnameBox()->lineEdit(), "DURAND");
    QCOMPARE(f.list()->count(), 0);
    f.firstNameBox()->setEditText("ZOE");
    f.dropFile("scan.pdf", "s");
    f.prompter.inputAnswers.enqueue(QString("SCAN.PDF"));
    f.answerDialog("");
    f.column->filing()->createFolderAndFile();
    QVERIFY(QFileInfo(f.data + "/DURAND ZOE/SCAN.PDF").isFile());
    f.folders()->searchSurname("DURAN", "Z");
    QCOMPARE(ListItems(f.list()), QStringList{"DURAND ZOE"});
  }

  void arrowDownFromTheSurname() {
    RoadFixture f;
    populate(f);
    f.create();
    f.viewer->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.viewer.get()));
    f.surnameBox()->addItem("MARTIN"); // a surname list to step through
    f.surnameBox()->setEditText(QString());
    f.surnameBox()->lineEdit()->setFocus();
    QTest::keyClicks(f.surnameBox()->lineEdit(), "DUPO");
    QTest::keyClick(f.surnameBox()->lineEdit(), Qt::Key_Down);
    QVERIFY(f.list()->hasFocus());
    QCOMPARE(f.surnameBox()->currentText(), QString("DUPO")); // not stepped to MARTIN
    QCOMPARE(f.list()->currentRow(), 0);
  }
};

QUORVANE_TEST_MAIN(TestFoundFolders)
#include "test_found_folders.moc"
