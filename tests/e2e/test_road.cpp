/*
 * Runs the filing road end to end on a RoadFixture, with keys, clicks and queued dialog answers.
 * Each test then checks what landed on disk: the moved file, its size and the folder's _INDEX.INI.
 * It also checks what the fixture recorded, such as prompts, shell opens, balloons, closes and
 * clipboard clears. The fixture's clock fixes the index timestamps and file times. One test fills
 * the document state by hand and converts the filed RTF with LibreOffice when it is installed.
 */
#include "../ui/filing/road_fixture.h"
#include "test_main.h"

#include "ui/widgets/sorted_lists.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

// The main road, keys only: a dropped document, the identity typed, the
// filing started, the prefix typed and confirmed; then the folder, the file,
// its name, the index line by line and the history.
class TestRoad : public QObject {
  Q_OBJECT

  static QStringList indexLines(const QString& folder) {
    // The index is read as Latin-1, with CRs stripped and blank lines dropped, so comparisons
    // ignore line endings. A missing file yields one marker line, so the comparison fails showing
    // it.
    QFile file(folder + "/_INDEX.INI");
    if (!file.open(QIODevice::ReadOnly))
      return {"<no index>"};
    QStringList lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
      const QString text = QString::fromLatin1(line).remove(QLatin1Char('\r'));
      if (!text.isEmpty())
        lines << text;
    }
    return lines;
  }
  static void activate(RoadFixture& f) {
    // The key clicks that follow need the viewer to be the active window.
    f.viewer->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.viewer.get()));
  }

private slots:
  void dropIntoANewFolder() {
    RoadFixture f;
    f.makeFolder("DURAND PAUL"); // another patient, untouched
    f.create();
    activate(f);
    const QString source = f.dropFile("Scan_0001.pdf", QByteArray(5000, 'p'));
    f.surnameBox()->setFocus();
    // The surname is typed in lower case and shows in upper case once Tab leaves the box.
    QTest::keyClicks(f.surnameBox(), "dupont");
    QTest::keyClick(f.surnameBox(), Qt::Key_Tab);
    QCOMPARE(f.surnameBox()->currentText(), QString("DUPONT"));
    QTest::keyClicks(f.firstNameBox(), "marie");
    QTest::keyClick(f.firstNameBox(), Qt::Key_Tab);
    QTest::keyClicks(f.birthDateField(), "01.02.1985");
    QTest::keyClick(f.birthDateField(), Qt::Key_Tab);
    // The date is typed with dots, and the folder name carries it with dashes.
    QCOMPARE(f.state.target.folderName(), QString("DUPONT MARIE 01-02-1985"));

    // These queued answers are consumed in turn: the name prompt takes the string and the prefix
    // dialog takes "echo".
    f.prompter.inputAnswers.enqueue(QString("SCAN-0001_ECHO.PDF"));
    f.answerDialog("echo");
    f.identity()->findChild<QPushButton*>("btn_CreerRanger")->click();
    QVERIFY(!f.dialogNeverShown);
    QVERIFY(!f.leftOpen);
    QCOMPARE(f.prompter.messages, QStringList{});

    const QString folder = f.data + "/DUPONT MARIE 01-02-1985";
    // The confirmation names the patient in large type, then the folder.
    QCOMPARE(f.prompter.inputs,
             QStringList{"Ranger la Fiche dans son Dossier ?|DUPONT MARIE\r"
                         "Date de naissance : 01/02/1985\rNouveau dossier : il sera créé\r" +
                         folder + "\rRanger la Fiche dans son Dossier ?|SCAN-0001_ECHO.PDF"});
    // The source is gone and the target has its 5000 bytes, so the file was moved, not copied.
    QVERIFY(!QFile::exists(source));
    QCOMPARE(QFileInfo(folder + "/SCAN-0001_ECHO.PDF").size(), 5000);
    // The times come from the fixture clock. TYPE_DERNIER holds the prefix chosen, and the last
    // line keys the filed name by day.
    QCOMPARE(
        indexLines(folder),
        (QStringList{"[IDENTITE]", "NOM=DUPONT", "PRENOM=MARIE", "DATE_NAISS=01/02/1985",
                     "[FICHIER]", "DATE_CREATION=14/12/2024 09:05:03",
                     "DATE_MODIF=14/12/2024 09:05:03", "CHEMIN=" + folder, "[DOCUMENTS]",
                     "TYPE_DERNIER=ECHO", "LISTE_PREFIXES=", "14/12/2024=SCAN-0001_ECHO.PDF"}));
    QCOMPARE(f.shell->opens, QStringList{folder});
    QCOMPARE(f.windows->closeCalls, 1);
    QCOMPARE(f.viewerClosed, 1);
    QVERIFY(!f.state.document.filingConfirmed);
    QCOMPARE(f.folders()->history()->count(), 0); // this way leaves the history alone
    QCOMPARE(f.clipboard.clears, 0);
    QCOMPARE(f.caption, folder);
    QCOMPARE(
        QDir(f.data + "/DURAND PAUL").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);
  }

  void dropIntoAFoundFolder() {
    RoadFixture f;
    const QString folder = f.data + "/DUPONT MARIE 01-02-1985";
    f.makeFolder("DUPONT MARIE 01-02-1985");
    f.makeFolder("DUPUIS JEAN");
    f.create();
    activate(f);
    f.clipboard.text = "copied before";
    const QString source = f.dropFile("TEMP0003.pdf", QByteArray(1234, 't'));
    f.surnameBox()->setFocus();
    QTest::keyClicks(f.surnameBox(), "DUPO");
    // Typing only the start of the surname filters the list down to the matching folder; DUPUIS
    // JEAN is dropped.
    QCOMPARE(ListItems(f.list()), QStringList{"DUPONT MARIE 01-02-1985"});
    f.prompter.inputAnswers.enqueue(QString("TEMP0003.PDF")); // confirmed as proposed
    // An empty prefix answer leaves TYPE_DERNIER empty in the index.
    f.answerDialog("");
    // Down into the list, Enter on the folder it lands on.
    QTest::keyClick(f.surnameBox(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), f.list());
    QTest::keyClick(f.list(), Qt::Key_Return);
    QVERIFY(!f.dialogNeverShown);
    QCOMPARE(f.prompter.messages, QStringList{});
    QCOMPARE(f.prompter.inputs,
             QStringList{"Ranger la Fiche dans son Dossier ?|DUPONT MARIE\r"
                         "Date de naissance : 01/02/1985\rDossier existant\r" +
                         folder + "\rRanger la Fiche dans son Dossier ?|TEMP0003.PDF"});

    QVERIFY(!QFile::exists(source));
    QCOMPARE(QFileInfo(folder + "/0003.PDF").size(), 1234); // TEMP removed on this way
    QCOMPARE(f.state.document.newName, QString("0003.PDF"));
    // The index records the folder's patient, not the beginning typed.
    QCOMPARE(indexLines(folder),
             (QStringList{"[IDENTITE]", "NOM=DUPONT", "PRENOM=MARIE", "DATE_NAISS=01/02/1985",
                          "[FICHIER]", "DATE_CREATION=14/12/2024 09:05:03",
                          "DATE_MODIF=14/12/2024 09:05:03", "CHEMIN=" + folder, "[DOCUMENTS]",
                          "TYPE_DERNIER=", "LISTE_PREFIXES=", "14/12/2024=0003.PDF"}));
    // Unlike the button road, Enter in the list adds the folder to the history, which raises one
    // balloon titled with the folder.
    QCOMPARE(ComboItems(f.folders()->history()), QStringList{"DUPONT MARIE 01-02-1985"});
    QCOMPARE(f.prompter.balloons.size(), 1);
    QCOMPARE(f.prompter.balloons[0].title, QString("DUPONT MARIE 01-02-1985"));
    QCOMPARE(f.viewerClosed, 1);
    QCOMPARE(f.clipboard.clears, 1);
    // Set to now, in the 2-second steps the Windows program's files carry.
    QCOMPARE(QFileInfo(folder + "/0003.PDF").lastModified(),
             QDateTime(QDate(2024, 12, 14), QTime(9, 5, 2)));

    // A second document the same day replaces the day's entry.
    f.clock.advanceSeconds(60);
    f.dropFile("lettre.pdf", "x");
    f.column->startNewDocument(); // as the intake does for each new document
    f.surnameBox()->setFocus();
    QTest::keyClicks(f.surnameBox(), "DUPONT");
    f.prompter.inputAnswers.enqueue(QString("LETTRE_BILAN.PDF"));
    f.answerDialog("bilan");
    QTest::keyClick(f.surnameBox(), Qt::Key_Down);
    QTest::keyClick(f.list(), Qt::Key_Return);
    const QStringList lines = indexLines(folder);
    QVERIFY2(lines.contains("14/12/2024=LETTRE_BILAN.PDF"), qPrintable(lines.join('|')));
    // Same day, same key: the earlier entry is replaced rather than kept beside it.
    QVERIFY(!lines.contains("14/12/2024=0003.PDF"));
    QVERIFY(lines.contains("DATE_CREATION=14/12/2024 09:05:03"));
    QVERIFY(lines.contains("DATE_MODIF=14/12/2024 09:06:03"));
    // The folder is already in the history, so no second balloon appears.
    QCOMPARE(f.prompter.balloons.size(), 1); // already in the history
  }

  void pastedTextIsFiledAsRtf() {
    RoadFixture f;
    f.create();
    // The document state is set by hand as if text were pasted, and filing is then called
    // directly.
    f.state.document.source = DocumentSource::PastedText;
    f.state.document.name = "2010-03-15_14-55-08";
    f.state.document.extension = ".RTF";
    f.state.document.newName = "2010-03-15_14-55-08.RTF";
    f.rich->setHtml("<p>Compte rendu <b>échographie</b> pour Mme Lefèvre</p>");
    // No birth date is given, so the folder name is just surname and first name.
    f.surnameBox()->setEditText("LEFEVRE");
    f.firstNameBox()->setEditText("ANNE");
    f.prompter.inputAnswers.enqueue(QString("2010-03-15-14-55-08_BILAN.RTF"));
    f.answerDialog("bilan");
    f.column->filing()->createFolderAndFile();
    const QString folder = f.data + "/LEFEVRE ANNE";
    const QString target = folder + "/2010-03-15-14-55-08_BILAN.RTF";
    QVERIFY2(QFile::exists(target), qPrintable(f.prompter.all().join('|')));
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray rtf = file.readAll();
    QVERIFY(rtf.startsWith("{\\rtf1"));
    // The hidden filter counts _INDEX.INI too: the RTF and the index, nothing else.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary left
    QCOMPARE(f.viewerClosed, 1);

    // The optional half checks that the accented text survives the RTF, by converting it to UTF-8
    // text with LibreOffice.
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty())
      QSKIP("LibreOffice is not installed");
    QTemporaryDir out;
    QProcess office;
    // The LibreOffice profile is placed inside the temporary directory.
    office.start(soffice,
                 {"-env:UserInstallation=file://" + out.path() + "/profile", "--headless",
                  "--convert-to", "txt:Text (encoded):UTF8", "--outdir", out.path(), target});
    // This waits up to 90 seconds for the conversion.
    QVERIFY(office.waitForFinished(90000));
    QFile text(out.path() + "/2010-03-15-14-55-08_BILAN.txt");
    QVERIFY2(text.open(QIODevice::ReadOnly), qPrintable(office.readAllStandardError()));
    QVERIFY(
        QString::fromUtf8(text.readAll()).contains("Compte rendu échographie pour Mme Lefèvre"));
  }
};

QUORVANE_TEST_MAIN(TestRoad)
#include "test_road.moc"
