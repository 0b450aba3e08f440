#include "../filing/road_fixture.h"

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
  static void leave(QComboBox* box, QWidget* to) {
    box->lineEdit()->setFocus();
    to->setFocus();
  }

private slots:
  void leavingTheSurname() {
    RoadFixture f;
    f.create();
    activate(f);
    f.identity()->setFirstNames({"MARIE"});
    f.nom()->setEditText("martin");
    leave(f.nom(), f.ddn());
    f.nom()->setEditText("Mme Dupont Marie");
    leave(f.nom(), f.ddn());
    QCOMPARE(f.nom()->currentText(), QString("DUPONT"));
    QCOMPARE(f.prenom()->currentText(), QString("MARIE"));
    QCOMPARE(ComboItems(f.nom()), (QStringList{"DUPONT", "MARTIN"}));
    // Leaving again with a name already there still reverses the list.
    leave(f.nom(), f.ddn());
    QCOMPARE(ComboItems(f.nom()), (QStringList{"MARTIN", "DUPONT"}));
    QVERIFY(f.prompter.balloons.isEmpty());

    // The first name is normalised, upper-cased and kept in the sorted list.
    f.prenom()->setEditText("anne");
    leave(f.prenom(), f.ddn());
    QCOMPARE(f.prenom()->currentText(), QString("ANNE"));
    QCOMPARE(f.identity()->firstNames(), (QStringList{"ANNE", "MARIE"}));
  }

  void particles_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("after");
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
    f.nom()->setEditText(before);
    for (const QString& click : clicks) {
      if (click == "Le")
        f.identity()->findChild<QPushButton*>("Button1")->click();
      else
        f.identity()
            ->findChild<QMenu*>("PopupMenu_LE")
            ->findChild<QAction*>("LE_" + click)
            ->trigger();
    }
    QCOMPARE(f.nom()->currentText(), after);
  }

  void spaceInTheEmptySurname() {
    RoadFixture f;
    f.makeFolder("LE GALL ANNE");
    f.create();
    f.nom()->lineEdit()->setFocus();
    QTest::keyClick(f.nom()->lineEdit(), Qt::Key_Space);
    QCOMPARE(f.nom()->currentText(), QString("Le "));
    QCOMPARE(ListItems(f.list()), QStringList{"LE GALL ANNE"}); // searched as typed
  }

  void firstNameInitial() {
    RoadFixture f;
    f.makeFolder("DUPONT MARIE");
    f.makeFolder("DUPONT ANNE");
    f.create();
    f.nom()->setEditText("DUPONT");
    f.identity()->findChild<QMenu*>("Popup_Prenom")->findChild<QAction*>("Initiale_m")->trigger();
    QCOMPARE(f.prenom()->currentText(), QString("m"));
    QCOMPARE(ListItems(f.list()), QStringList{"DUPONT MARIE"});
    QCOMPARE(f.state.PatientFolderName, QString("DUPONT m"));
  }

  void restartingTheName_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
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
    f.nom()->setEditText(before);
    f.prenom()->setEditText("MARIE");
    f.identity()->findChild<QToolButton*>("JvCaptionPanel1_Close")->click();
    QCOMPARE(f.nom()->currentText(), after);
    QCOMPARE(f.nom()->lineEdit()->cursorPosition(), int(after.size()));
    QCOMPARE(f.prenom()->currentText(), QString());
  }

  void dateCharacters_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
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
    QCOMPARE(f.ddn()->fieldText(), QString("  /  /    "));
    f.ddn()->setFocus();
    f.ddn()->setCursorPosition(0);
    QTest::keyClicks(f.ddn(), typed);
    QCOMPARE(f.ddn()->fieldText(), shown);
  }

  void leavingTheDateBuildsTheFolder_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("field");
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
    f.nom()->setEditText("DUPONT");
    f.prenom()->setEditText("MARIE");
    f.ddn()->setFocus();
    f.ddn()->setFieldText(date);
    f.nom()->setFocus();
    QCOMPARE(f.state.PatientFolderName, name);
    QCOMPARE(f.state.PatientFolder, f.data + "/" + name);
    QCOMPARE(f.status, f.state.PatientFolder);
    QCOMPARE(f.ddn()->fieldText(), field);
  }

  void capturesFromTheText() {
    RoadFixture f;
    f.create();
    f.state.DocExt = ".TXT";
    // Nothing selected: the three messages, fields unchanged.
    f.nom()->setEditText("KEEP");
    f.identity()->Get_NOM();
    f.identity()->Get_PRENOM();
    f.identity()->get_DDN();
    QCOMPARE(f.prompter.messages,
             (QStringList{"Sélectionnez d'abord dans le texte le NOM du Patient",
                          "Sélectionnez d'abord dans le texte le PRENOM du Patient",
                          "Sélectionnez d'abord dans le texte la Date de Naissance du Patient"}));
    QCOMPARE(f.nom()->currentText(), QString("KEEP"));

    selectInRichText(f, " Durand ");
    f.identity()->actionGet_NOM()->trigger();
    QCOMPARE(f.nom()->currentText(), QString("Durand"));
    f.identity()->Get_Le_NOM();
    QCOMPARE(f.nom()->currentText(), QString("LE Durand"));
    selectInRichText(f, "01-02-1985");
    f.identity()->get_DDN();
    QCOMPARE(f.ddn()->fieldText(), QString("01/02/1985"));
    selectInRichText(f, "03 04 1970");
    f.identity()->get_DDN();
    QCOMPARE(f.ddn()->fieldText(), QString("03/04/1970"));

    // F1 on a dropped PDF reads the clipboard.
    f.state.DocExt = ".PDF";
    f.clipboard.text = QString();
    f.identity()->Get_NOM();
    QCOMPARE(f.prompter.messages.size(), 4);
    f.clipboard.text = "  Lefevre\r\n";
    f.identity()->Get_NOM();
    QCOMPARE(f.nom()->currentText(), QString("Lefevre"));

    // Double-click on the surname over a PDF: the clipboard, normalised, the
    // first name dropped, the reading switched back on.
    f.pdfVisible = true;
    f.identity()->switchAutomaticReading();
    QVERIFY(!f.identity()->timer()->isActive());
    f.prenom()->setEditText("ANNE");
    f.clipboard.text = "Mme Martin";
    QTest::mouseDClick(f.nom()->lineEdit(), Qt::LeftButton);
    QCOMPARE(f.nom()->currentText(), QString("Martin"));
    QCOMPARE(f.prenom()->currentText(), QString());
    QVERIFY(f.identity()->timer()->isActive());
    QVERIFY(!f.identity()->ledOn());
  }

  void restoreAndRaz() {
    RoadFixture f;
    f.create();
    f.identity()->restorePreviousIdentity(); // never prepared: both emptied
    QCOMPARE(f.nom()->currentText(), QString());
    f.nom()->setEditText("DUPONT");
    f.prenom()->setEditText("MARIE");
    f.state.DocPrefix = "ECHO";
    f.whenDialogShown([](Tform_InputDLG& d) { d.reject(); });
    f.column->filing()->CONSTRUIRE_FichierPatient();
    f.identity()->RAZ();
    QCOMPARE(f.nom()->currentText(), QString());
    QCOMPARE(f.ddn()->fieldText(), QString("  /  /    "));
    QCOMPARE(f.dialog->prefixText(), QString());
    f.identity()->findChild<QToolButton*>("JvCaptionPanel1_Restore")->click();
    QCOMPARE(f.nom()->currentText(), QString("DUPONT"));
    QCOMPARE(f.prenom()->currentText(), QString("MARIE"));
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
    QTest::newRow("no document yet") << ""
                                     << "" << true << "Dupont"
                                     << ""
                                     << "" << false;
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
    f.state.DocExt = docExt;
    f.viewerActive = active;
    f.nom()->setEditText(surname);
    f.clipboard.text = copied;
    f.identity()->Timer1Timer();
    QCOMPARE(f.nom()->currentText(), nomAfter);
    QCOMPARE(f.prenom()->currentText(), prenomAfter);
    QCOMPARE(f.clipboard.clears, cleared ? 1 : 0);
    QCOMPARE(f.clipboard.reads, docExt.isEmpty() ? 0 : 1);
    if (nomAfter == "Dupont" && prenomAfter == "MARIE")
      QCOMPARE(ListItems(f.list()), QStringList{"DUPONT MARIE 01-02-1985"});
  }

  void clipboardErrorsDoNotPileUp() {
    RoadFixture f;
    f.create();
    f.state.DocExt = ".PDF";
    f.clipboard.error = "propriétaire muet";
    // The error box is modal; ticks arriving while it is up start no read.
    f.prompter.messages.clear();
    QTimer::singleShot(0, [&] { f.identity()->Timer1Timer(); });
    f.identity()->Timer1Timer();
    QCOMPARE(f.prompter.messages, QStringList{"ERR:TFrm_VISUDOC.Timer1Timer =>propriétaire muet"});
    QVERIFY(f.identity()->timer()->isActive());

    // Escape in the viewer: light off, timer stopped, name entry restarted.
    f.nom()->setEditText("DUPONT");
    f.identity()->stopAutomaticReading();
    QVERIFY(!f.identity()->ledOn());
    QVERIFY(!f.identity()->timer()->isActive());
    QCOMPARE(f.nom()->currentText(), QString("D"));
    f.identity()->findChild<QToolButton*>("JvLED1")->click();
    QVERIFY(f.identity()->ledOn());
    QVERIFY(f.identity()->timer()->isActive());
  }

  void tabOrder() {
    RoadFixture f;
    f.create();
    QWidget* w = f.nom();
    QStringList order;
    for (int i = 0; i < 5; ++i) {
      w = w->nextInFocusChain();
      while (w->focusPolicy() == Qt::NoFocus || w->focusProxy())
        w = w->nextInFocusChain();
      order << w->objectName();
    }
    QCOMPARE(order.mid(0, 5),
             (QStringList{"PRENOM", "DDN", "Button1", "btn_Cancel", "btn_CreerRanger"}));
  }
};

QTEST_MAIN(TestIdentityPanel)
#include "test_identity_panel.moc"
