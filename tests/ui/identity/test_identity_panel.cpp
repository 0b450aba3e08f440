/*
 * Drives the identity panel through a RoadFixture with real focus changes, key clicks, menu
 * actions and stubbed clipboard and prompter, then checks the surname, first-name and date fields,
 * the found-folders list, the target folder and the messages shown. Helpers put a selection in the
 * rich text, activate the viewer window so focus events are delivered, and move focus away from a
 * combo box so its leave handling runs. Data-driven slots feed tables of typed input and expected
 * results to one body each.
 */
#include "../filing/road_fixture.h"
#include "test_main.h"

#include "ui/widgets/sorted_lists.h"

#include <QAction>
#include <QMenu>
#include <QTextCursor>
#include <QToolButton>

// The identity fields as the secretary fills them: leaving the names,
// particles and initials, the date characters, the captures from the shown
// document and from the clipboard.
class TestIdentityPanel : public QObject {
  Q_OBJECT

  static void selectInRichText(RoadFixture& f, const QString& text) {
    // The prefix "Patiente: " is ten characters long, so positions 10 to 10 + size select exactly
    // the given text, spaces included.
    f.rich->setPlainText(QStringLiteral("Patiente: ") + text + QStringLiteral(" fin"));
    QTextCursor cursor(f.rich->document());
    cursor.setPosition(10);
    cursor.setPosition(10 + int(text.size()), QTextCursor::KeepAnchor);
    f.rich->setTextCursor(cursor);
  }
  static void activate(RoadFixture& f) {
    f.viewer->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.viewer.get()));
  }
  // Focus is first put on the line edit so that moving it to the other widget is a real focus-out
  // for the combo box.
  static void leave(QComboBox* box, QWidget* to) {
    box->lineEdit()->setFocus();
    to->setFocus();
  }

private slots:
  void leavingTheSurname() {
    RoadFixture f;
    f.create();
    activate(f);
    // The known first name lets "Mme Dupont Marie" be split into the surname DUPONT and the first
    // name MARIE.
    f.identity()->setFirstNames({"MARIE"});
    f.surnameBox()->setEditText("martin");
    leave(f.surnameBox(), f.birthDateField());
    f.surnameBox()->setEditText("Mme Dupont Marie");
    leave(f.surnameBox(), f.birthDateField());
    QCOMPARE(f.surnameBox()->currentText(), QString("DUPONT"));
    QCOMPARE(f.firstNameBox()->currentText(), QString("MARIE"));
    QCOMPARE(ComboItems(f.surnameBox()), (QStringList{"DUPONT", "MARTIN"}));
    // Leaving again with a name already there still reverses the list.
    leave(f.surnameBox(), f.birthDateField());
    QCOMPARE(ComboItems(f.surnameBox()), (QStringList{"MARTIN", "DUPONT"}));
    QVERIFY(f.prompter.balloons.isEmpty());

    // The first name is normalised, upper-cased and kept in the sorted list.
    f.firstNameBox()->setEditText("anne");
    leave(f.firstNameBox(), f.birthDateField());
    QCOMPARE(f.firstNameBox()->currentText(), QString("ANNE"));
    QCOMPARE(f.identity()->firstNames(), (QStringList{"ANNE", "MARIE"}));
  }

  void particles_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("after");
    // Each row gives the surname before, the particles clicked in order and the surname after; a
    // particle already leading the name is not added again, and the match is case-sensitive, so
    // "Le " and "du pont" still get one.
    QTest::newRow("VAN twice") << "DER BERG" << QStringList{"VAN", "VAN"} << "VAN DER BERG";
    QTest::newRow("DE on DE LA TOUR") << "DE LA TOUR" << QStringList{"DE"} << "DE LA TOUR";
    QTest::newRow("Le button twice") << "GALL" << QStringList{"Le", "Le"} << "LE GALL";
    QTest::newRow("Le on Le typed") << "Le " << QStringList{"Le"} << "LE Le ";
    QTest::newRow("DU compares case") << "du pont" << QStringList{"DU"} << "DU du pont";
  }
  void particles() {
    QFETCH(QString, before);
    QFETCH(QStringList, clicks);
    QFETCH(QString, after);
    RoadFixture f;
    f.create();
    f.surnameBox()->setEditText(before);
    for (const QString& click : clicks) {
      // "Le" is the push button Button1; every other particle is the action "LE_" plus its text in
      // the PopupMenu_LE menu.
      if (click == "Le")
        f.identity()->findChild<QPushButton*>("Button1")->click();
      else
        f.identity()
            ->findChild<QMenu*>("PopupMenu_LE")
            ->findChild<QAction*>("LE_" + click)
            ->trigger();
    }
    QCOMPARE(f.surnameBox()->currentText(), after);
  }

  void spaceInTheEmptySurname() {
    RoadFixture f;
    f.makeFolder("LE GALL ANNE");
    f.create();
    f.surnameBox()->lineEdit()->setFocus();
    // A space in the empty surname becomes "Le ", and the folder list already shows what that text
    // finds.
    QTest::keyClick(f.surnameBox()->lineEdit(), Qt::Key_Space);
    QCOMPARE(f.surnameBox()->currentText(), QString("Le "));
    QCOMPARE(ListItems(f.list()), QStringList{"LE GALL ANNE"}); // searched as typed
  }

  void firstNameInitial() {
    RoadFixture f;
    f.makeFolder("DUPONT MARIE");
    f.makeFolder("DUPONT ANNE");
    f.create();
    f.surnameBox()->setEditText("DUPONT");
    // The Initiale_m action puts the lower-case initial alone in the first-name box, and both the
    // search and the target folder name use it as typed.
    f.identity()->findChild<QMenu*>("Popup_Prenom")->findChild<QAction*>("Initiale_m")->trigger();
    QCOMPARE(f.firstNameBox()->currentText(), QString("m"));
    QCOMPARE(ListItems(f.list()), QStringList{"DUPONT MARIE"});
    QCOMPARE(f.state.target.folderName(), QString("DUPONT m"));
  }

  void restartingTheName_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // The close button keeps only the first letter of the surname, so one letter leaves nothing
    // and an empty name stays empty.
    QTest::newRow("long") << "DUPONT"
                          << "D";
    QTest::newRow("one letter") << "D"
                                << "";
    QTest::newRow("empty") << ""
                           << "";
  }
  void restartingTheName() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    RoadFixture f;
    f.create();
    f.surnameBox()->setEditText(before);
    f.firstNameBox()->setEditText("MARIE");
    f.identity()->findChild<QToolButton*>("JvCaptionPanel1_Close")->click();
    QCOMPARE(f.surnameBox()->currentText(), after);
    // The cursor is expected at the end of what is left: 1 for "D", 0 for the empty name.
    QCOMPARE(f.surnameBox()->lineEdit()->cursorPosition(), int(after.size()));
    QCOMPARE(f.firstNameBox()->currentText(), QString());
  }

  void dateCharacters_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Separators and letters typed in the masked date field are skipped and the digits fill the
    // slots, so "0x1-0y2-19z85" shows 01/02/1985.
    QTest::newRow("dots") << "01.02.1985"
                          << "01/02/1985";
    QTest::newRow("spaces") << "01 02 1985"
                            << "01/02/1985";
    QTest::newRow("dashes and letters") << "0x1-0y2-19z85"
                                        << "01/02/1985";
    QTest::newRow("colons") << "01:02:1985"
                            << "01/02/1985";
    QTest::newRow("backslashes") << "01\\02\\1985"
                                 << "01/02/1985";
  }
  void dateCharacters() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    RoadFixture f;
    f.create();
    // The empty mask is two spaces, a slash, two spaces, a slash and four spaces, ten characters
    // in all.
    QCOMPARE(f.birthDateField()->fieldText(), QString("  /  /    "));
    f.birthDateField()->setFocus();
    f.birthDateField()->setCursorPosition(0);
    QTest::keyClicks(f.birthDateField(), typed);
    QCOMPARE(f.birthDateField()->fieldText(), shown);
  }

  void leavingTheDateBuildsTheFolder_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("field");
    // A valid date is added to the folder name with dashes; an impossible date such as 31/02 or a
    // partly typed one leaves the name without a date and empties the field.
    QTest::newRow("valid") << "01/02/1985"
                           << "DUPONT MARIE 01-02-1985"
                           << "01/02/1985";
    QTest::newRow("impossible") << "31/02/1985"
                                << "DUPONT MARIE"
                                << "  /  /    ";
    QTest::newRow("partly typed") << "01/02/19"
                                  << "DUPONT MARIE"
                                  << "  /  /    ";
  }
  void leavingTheDateBuildsTheFolder() {
    QFETCH(QString, date);
    QFETCH(QString, name);
    QFETCH(QString, field);
    RoadFixture f;
    f.create();
    activate(f);
    f.surnameBox()->setEditText("DUPONT");
    f.firstNameBox()->setEditText("MARIE");
    f.birthDateField()->setFocus();
    f.birthDateField()->setFieldText(date);
    // Moving focus to the surname is what makes the date field run its leave handling.
    f.surnameBox()->setFocus();
    QCOMPARE(f.state.target.folderName(), name);
    QCOMPARE(f.state.target.folder(), f.data + "/" + name);
    // The fixture's status text follows the target folder.
    QCOMPARE(f.status, f.state.target.folder());
    QCOMPARE(f.birthDateField()->fieldText(), field);
  }

  void capturesFromTheText() {
    RoadFixture f;
    f.create();
    // With a .TXT document the captures read the selection in the rich text; with nothing selected
    // each one only shows its message.
    f.state.document.extension = ".TXT";
    // Nothing selected: the three messages, fields unchanged.
    f.surnameBox()->setEditText("KEEP");
    f.identity()->captureSurname();
    f.identity()->captureFirstName();
    f.identity()->captureBirthDate();
    QCOMPARE(f.prompter.messages,
             (QStringList{"Sélectionnez d'abord dans le texte le NOM du Patient",
                          "Sélectionnez d'abord dans le texte le PRENOM du Patient",
                          "Sélectionnez d'abord dans le texte la Date de Naissance du Patient"}));
    QCOMPARE(f.surnameBox()->currentText(), QString("KEEP"));

    // The spaces around the selection are trimmed from the captured surname.
    selectInRichText(f, " Durand ");
    f.identity()->captureSurnameAction()->trigger();
    QCOMPARE(f.surnameBox()->currentText(), QString("Durand"));
    f.identity()->captureSurnameWithLe();
    QCOMPARE(f.surnameBox()->currentText(), QString("LE Durand"));
    selectInRichText(f, "01-02-1985");
    f.identity()->captureBirthDate();
    QCOMPARE(f.birthDateField()->fieldText(), QString("01/02/1985"));
    selectInRichText(f, "03 04 1970");
    f.identity()->captureBirthDate();
    QCOMPARE(f.birthDateField()->fieldText(), QString("03/04/1970"));

    // F1 on a dropped PDF reads the clipboard.
    f.state.document.extension = ".PDF";
    f.clipboard.text = QString();
    f.identity()->captureSurname();
    QCOMPARE(f.prompter.messages.size(), 4);
    f.clipboard.text = "  Lefevre\r\n";
    f.identity()->captureSurname();
    QCOMPARE(f.surnameBox()->currentText(), QString("Lefevre"));

    // Double-click on the surname over a PDF: the clipboard, normalised, the
    // first name dropped, the reading switched back on.
    f.pdfVisible = true;
    // Switching the automatic reading here stops the timer before the double-click.
    f.identity()->switchAutomaticReading();
    QVERIFY(!f.identity()->timer()->isActive());
    f.firstNameBox()->setEditText("ANNE");
    f.clipboard.text = "Mme Martin";
    // The double-click takes the clipboard, drops "Mme", empties the first name and restarts the
    // timer while automaticReadingOn stays false.
    QTest::mouseDClick(f.surnameBox()->lineEdit(), Qt::LeftButton);
    QCOMPARE(f.surnameBox()->currentText(), QString("Martin"));
    QCOMPARE(f.firstNameBox()->currentText(), QString());
    QVERIFY(f.identity()->timer()->isActive());
    QVERIFY(!f.identity()->automaticReadingOn());
  }

  void restoreAndRaz() {
    RoadFixture f;
    f.create();
    // Restore before any identity was prepared empties the fields.
    f.identity()->restorePreviousIdentity(); // never prepared: both emptied
    QCOMPARE(f.surnameBox()->currentText(), QString());
    f.surnameBox()->setEditText("DUPONT");
    f.firstNameBox()->setEditText("MARIE");
    f.state.document.prefix = "ECHO";
    f.whenDialogShown([](PrefixDialog& d) { d.reject(); });
    // The prefix dialog is rejected, yet after this request the Restore button brings back DUPONT
    // and MARIE.
    f.column->filing()->askFileName();
    // Clearing also empties the prefix text of the fixture's dialog.
    f.identity()->clearIdentity();
    QCOMPARE(f.surnameBox()->currentText(), QString());
    QCOMPARE(f.birthDateField()->fieldText(), QString("  /  /    "));
    QCOMPARE(f.dialog->prefixText(), QString());
    f.identity()->findChild<QToolButton*>("JvCaptionPanel1_Restore")->click();
    QCOMPARE(f.surnameBox()->currentText(), QString("DUPONT"));
    QCOMPARE(f.firstNameBox()->currentText(), QString("MARIE"));
    f.identity()->findChild<QToolButton*>("JvCaptionPanel1_Help")->click();
    QCOMPARE(f.prompter.messages.last(),
             QString("Double Case = Recopie les données précédentes, Carré Lance la cr&éation"));
  }

  void clipboardTicks_data() {
    QTest::addColumn<QString>("docExt");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("copied");
    QTest::addColumn<QString>("nomAfter");
    QTest::addColumn<QString>("prenomAfter");
    QTest::addColumn<bool>("cleared");
    // Columns: document extension, surname before, whether the viewer is active, clipboard text,
    // names after, and whether the clipboard was cleared; with no document the clipboard is not
    // read at all.
    QTest::newRow("no document yet") << ""
                                     << "" << true << "Dupont"
                                     << ""
                                     << "" << false;
    // Only with an empty surname and an active viewer are both names taken from "Mme Dupont
    // Marie"; a filled surname is kept but the clipboard is still cleared.
    QTest::newRow("empty surname, active") << ".PDF"
                                           << "" << true << "Mme Dupont Marie"
                                           << "Dupont"
                                           << "MARIE" << true;
    QTest::newRow("surname filled, active") << ".PDF"
                                            << "MARTIN" << true << "Dupont"
                                            << "MARTIN"
                                            << "" << true;
    QTest::newRow("empty surname, not active") << ".PDF"
                                               << "" << false << "Dupont"
                                               << "Dupont"
                                               << "" << false;
    QTest::newRow("nothing copied") << ".PDF"
                                    << "" << true << ""
                                    << ""
                                    << "" << false;
  }
  void clipboardTicks() {
    QFETCH(QString, docExt);
    QFETCH(QString, surname);
    QFETCH(bool, active);
    QFETCH(QString, copied);
    QFETCH(QString, nomAfter);
    QFETCH(QString, prenomAfter);
    QFETCH(bool, cleared);
    RoadFixture f;
    f.makeFolder("DUPONT MARIE 01-02-1985");
    f.create();
    f.identity()->setFirstNames({"MARIE"});
    f.state.document.extension = docExt;
    f.viewerActive = active;
    f.surnameBox()->setEditText(surname);
    f.clipboard.text = copied;
    f.identity()->readClipboardTick();
    QCOMPARE(f.surnameBox()->currentText(), nomAfter);
    QCOMPARE(f.firstNameBox()->currentText(), prenomAfter);
    QCOMPARE(f.clipboard.clears, cleared ? 1 : 0);
    // The clipboard is read once in every row that has a document extension.
    QCOMPARE(f.clipboard.reads, docExt.isEmpty() ? 0 : 1);
    // When both names came from the clipboard, the search must also list the matching folder.
    if (nomAfter == "Dupont" && prenomAfter == "MARIE")
      QCOMPARE(ListItems(f.list()), QStringList{"DUPONT MARIE 01-02-1985"});
  }

  void clipboardErrorsDoNotPileUp() {
    RoadFixture f;
    f.create();
    f.state.document.extension = ".PDF";
    f.clipboard.error = "propriétaire muet";
    // The error box is modal; ticks arriving while it is up start no read.
    f.prompter.messages.clear();
    // The zero-delay tick fires while the error box of the first tick is up, and it must add no
    // second message.
    QTimer::singleShot(0, [&] { f.identity()->readClipboardTick(); });
    f.identity()->readClipboardTick();
    QCOMPARE(f.prompter.messages,
             QStringList{"Lecture du presse-papiers impossible : propriétaire muet"});
    // The failure leaves the timer running.
    QVERIFY(f.identity()->timer()->isActive());

    // Escape in the viewer: light off, timer stopped, name entry restarted.
    f.surnameBox()->setEditText("DUPONT");
    // Stopping the reading turns the light off, stops the timer and cuts the surname back to its
    // first letter.
    f.identity()->stopAutomaticReading();
    QVERIFY(!f.identity()->automaticReadingOn());
    QVERIFY(!f.identity()->timer()->isActive());
    QCOMPARE(f.surnameBox()->currentText(), QString("D"));
    // The JvLED1 button turns the reading and its timer back on.
    f.identity()->findChild<QToolButton*>("JvLED1")->click();
    QVERIFY(f.identity()->automaticReadingOn());
    QVERIFY(f.identity()->timer()->isActive());
  }

  void tabOrder() {
    RoadFixture f;
    f.create();
    QWidget* w = f.surnameBox();
    QStringList order;
    for (int i = 0; i < 5; ++i) {
      w = w->nextInFocusChain();
      // Widgets that take no focus or hand it to a proxy are skipped, so only the widgets Tab
      // actually lands on are listed.
      while (w->focusPolicy() == Qt::NoFocus || w->focusProxy())
        w = w->nextInFocusChain();
      order << w->objectName();
    }
    QCOMPARE(order.mid(0, 5),
             (QStringList{"PRENOM", "DDN", "btn_CreerRanger", "ListBox1", "btn_ranger"}));
  }
};

QUORVANE_TEST_MAIN(TestIdentityPanel)
#include "test_identity_panel.moc"
