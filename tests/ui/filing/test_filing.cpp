#include "road_fixture.h"
#include "test_main.h"

#include "core/filing/filing_target_checks.h"
#include "core/patients/index_lock.h"
#include "core/patients/pending_index_entries.h"
#include "core/settings/settings_file.h"
#include "test_files.h"
#include "ui/filing/attachment_filing.h"
#include "ui/filing/pending_index_retry.h"
#include "ui/widgets/sorted_lists.h"

#include <QFileInfo>

// The ways a filing stops or warns: existing targets, a cancelled dialog, no
// folder picked, refused names, a document gone, the folder not opened.
class TestFiling : public QObject {
  Q_OBJECT

  static void pickFolder(RoadFixture& f, const QString& name) {
    f.makeFolder(name);
    f.surnameBox()->setEditText(QString());
    QTest::keyClicks(f.surnameBox()->lineEdit(), name.left(3));
    QVERIFY(!f.folders()->currentFolderName().isEmpty());
    f.folders()->pointCurrent(); // as a click on it does
  }
  static void paste(RoadFixture& f) {
    f.state.document.source = DocumentSource::PastedText;
    f.state.document.path.clear();
    f.state.document.name = "2010-03-15_14-55-08";
    f.state.document.extension = ".RTF";
    f.rich->setPlainText("texte collé");
  }

  enum class Way { FoundFolder, CreateAndFile };
  // Names the document SCAN.PDF in the prefix dialog, confirms, and files it
  // the chosen way.
  static void fileAsScan(RoadFixture& f, Way way) {
    f.prompter.inputAnswers.enqueue(QString("SCAN.PDF"));
    f.answerDialog("");
    if (way == Way::FoundFolder)
      f.column->filing()->fileIntoPointedFolder();
    else
      f.column->filing()->createFolderAndFile();
  }

private slots:
  void existingTargetOfPastedText_data() {
    QTest::addColumn<bool>("foundFolder");
    QTest::newRow("found folder") << true;
    QTest::newRow("create and file") << false;
  }
  void existingTargetOfPastedText() {
    QFETCH(bool, foundFolder);
    RoadFixture f;
    f.create();
    const QString folder = f.data + "/DUPONT MARIE";
    pickFolder(f, "DUPONT MARIE");
    f.firstNameBox()->setEditText("MARIE");
    f.surnameBox()->setEditText("DUPONT");
    paste(f);
    QFile existing(folder + "/X.RTF");
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();
    f.prompter.inputAnswers.enqueue(QString("X.RTF"));
    f.answerDialog("");
    if (foundFolder)
      f.column->filing()->fileIntoPointedFolder();
    else
      f.column->filing()->createFolderAndFile();
    QCOMPARE(f.prompter.errors, QStringList{folder + "/X.RTF existe déjà !"});
    existing.open(QIODevice::ReadOnly);
    QCOMPARE(existing.readAll(), QByteArray("old"));
    QCOMPARE(f.viewerClosed, 0); // the pasted text is still at hand
    QVERIFY(!f.state.document.filingConfirmed);
    QVERIFY(!QFile::exists(folder + "/_INDEX.INI"));
  }

  // The proposed name is taken in the folder. When another document holds it,
  // nothing is moved or recorded and the viewer stays open with the document
  // at hand; when it is the document itself (dropped from its own folder), it
  // stays, the index records it and the viewer closes.
  void existingTargetOfADroppedFile_data() {
    QTest::addColumn<bool>("foundFolder");
    QTest::addColumn<bool>("sameDocument");
    QTest::newRow("another document, found folder") << true << false;
    QTest::newRow("another document, create and file") << false << false;
    QTest::newRow("the document itself, found folder") << true << true;
    QTest::newRow("the document itself, create and file") << false << true;
  }
  void existingTargetOfADroppedFile() {
    QFETCH(bool, foundFolder);
    QFETCH(bool, sameDocument);
    RoadFixture f;
    f.create();
    const QString folder = f.data + "/DUPONT MARIE";
    pickFolder(f, "DUPONT MARIE");
    f.surnameBox()->setEditText("DUPONT");
    f.firstNameBox()->setEditText("MARIE");
    const QString taken = folder + "/SCAN.PDF";
    QFile existing(taken);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write(QByteArray(20, 'e'));
    existing.close();
    QString source;
    if (sameDocument) {
      source = taken;
      f.state.document.source = DocumentSource::DroppedFile;
      f.state.document.path = taken;
      f.state.document.name = "SCAN";
      f.state.document.extension = ".PDF";
    } else {
      source = f.dropFile("scan.pdf", QByteArray(10, 's'));
    }
    fileAsScan(f, foundFolder ? Way::FoundFolder : Way::CreateAndFile);

    const QString expected = sameDocument
                                 ? QStringLiteral("Vous ne pouvez déplacer un fichier sur lui-même")
                                 : taken + " existe déjà !";
    // Nothing filed is an error; the document already in place is a notice.
    QCOMPARE(sameDocument ? f.prompter.messages : f.prompter.errors, QStringList{expected});
    QVERIFY(QFile::exists(source)); // nothing moved, nothing replaced
    QCOMPARE(QFileInfo(taken).size(), 20);
    QCOMPARE(QFile::exists(folder + "/_INDEX.INI"), sameDocument);
    QCOMPARE(f.viewerClosed, sameDocument ? 1 : 0);
  }

  // A dropped document whose bytes are already in the folder is named with
  // the day the index records; the copy goes to the trash, is filed anyway,
  // or stays at hand, as the user says.
  void aCopyAlreadyFiled_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("copy to the trash") << kTrashTheCopy;
    QTest::newRow("filed anyway") << kFileAnyway;
    QTest::newRow("back to the document") << kBackToDocument;
  }
  void aCopyAlreadyFiled() {
    QFETCH(QString, answer);
    RoadFixture f;
    f.create();
    f.column->filing()->setChecksumCacheFolder(f.root.path() + "/cache");
    const QString trash = f.root.path() + "/trash";
    f.shell->useFolderAsTrash(trash);
    pickFolder(f, "DUPONT MARIE");
    const QString folder = f.data + "/DUPONT MARIE";
    const QByteArray lab = "hCG 1250 UI/L";
    for (const auto& [name, bytes] :
         {std::pair{QString("BILAN.PDF"), lab}, std::pair{QString("ECHO.PDF"), QByteArray("echo")},
          std::pair{QString("_INDEX.INI"),
                    QByteArray("[DOCUMENTS]\r\n10/12/2024=BILAN.PDF\r\n")}}) {
      QFile file(folder + "/" + name);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(bytes);
    }
    const QString source = f.dropFile("labo.pdf", lab);
    f.prompter.askAnswers.enqueue(answer);
    if (answer == kFileAnyway) {
      f.prompter.inputAnswers.enqueue(QString("LABO.PDF"));
      f.answerDialog("");
    } else {
      f.whenDialogShown([](PrefixDialog&) {});
    }
    f.column->filing()->fileIntoPointedFolder();
    QCoreApplication::processEvents();

    QCOMPARE(f.prompter.questions,
             QStringList{QString::fromUtf8("Ce document est déjà classé le 10/12/2024 sous le nom "
                                           "BILAN.PDF\rdans le dossier DUPONT MARIE : le contenu "
                                           "est identique.")});
    QCOMPARE(f.prompter.questionAnswers.value(0),
             (QStringList{kTrashTheCopy, kFileAnyway, kBackToDocument}));
    QVERIFY2(f.prompter.unexpected.isEmpty(), qPrintable(f.prompter.unexpected.join('|')));
    QCOMPARE(f.dialogNeverShown, answer != kFileAnyway);
    QCOMPARE(QFile::exists(source), answer == kBackToDocument);
    QCOMPARE(QFile::exists(trash + "/labo.pdf"), answer == kTrashTheCopy);
    QCOMPARE(QFile::exists(folder + "/LABO.PDF"), answer == kFileAnyway);
    QCOMPARE(f.viewerClosed, answer == kBackToDocument ? 0 : 1);
    // The checksums stay with this desk, not in the patient's folder.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(),
             answer == kFileAnyway ? 4 : 3);
  }

  void cancelAtThePrefixDialog() {
    RoadFixture f;
    f.create();
    pickFolder(f, "DUPONT MARIE");
    const QString source = f.dropFile("scan.pdf", "s");
    f.whenDialogShown([](PrefixDialog& d) { d.findChild<QPushButton*>("btn_RAZ")->click(); });
    f.column->filing()->fileIntoPointedFolder();
    QVERIFY(!f.leftOpen);
    QVERIFY(f.prompter.all().isEmpty());
    QCOMPARE(ComboItems(f.folders()->history()), QStringList{"DUPONT MARIE"});
    QCOMPARE(f.state.target.folder(), f.data + "/DUPONT MARIE");
    QVERIFY(QFile::exists(source));
    QCOMPARE(QDir(f.data + "/DUPONT MARIE").entryList(QDir::Files).size(), 0);
    QCOMPARE(f.viewerClosed, 0);
  }

  void noFolderFound() {
    RoadFixture f;
    f.create();
    f.dropFile("scan.pdf", "s");
    QTest::keyClicks(f.surnameBox()->lineEdit(), "ZZZ");
    f.column->filing()->fileIntoPointedFolder();
    QCOMPARE(f.prompter.messages, QStringList{"Pas de dossier sélectionné !!!"});
    QVERIFY(!f.dialog->isVisible());
  }

  void refusedIdentityFilesNothing_data() {
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("firstName");
    QTest::newRow("slash in surname") << "../ETC"
                                      << "";
    QTest::newRow("slash in first name") << "DUPONT"
                                         << "A/B";
    QTest::newRow("nothing typed") << ""
                                   << "";
  }
  void refusedIdentityFilesNothing() {
    QFETCH(QString, surname);
    QFETCH(QString, firstName);
    RoadFixture f;
    f.create();
    const QString source = f.dropFile("scan.pdf", "s");
    f.surnameBox()->setEditText(surname);
    f.firstNameBox()->setEditText(firstName);
    f.whenDialogShown([](PrefixDialog&) {});
    f.column->filing()->createFolderAndFile();
    QCOMPARE(f.prompter.errors.size(), 1);
    QCoreApplication::processEvents(); // the dialog would be up by now
    QVERIFY(f.dialogNeverShown);
    QVERIFY(QFile::exists(source));
    QCOMPARE(QDir(f.data).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{});
    QCOMPARE(QDir(f.root.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             (QStringList{"CONF", "DATA", "INBOX"}));
    QCOMPARE(f.viewerClosed, 0);
  }

  void vanishedDocumentIsNotRecorded_data() {
    QTest::addColumn<bool>("foundFolder");
    QTest::newRow("found folder") << true;
    QTest::newRow("create and file") << false;
  }
  void vanishedDocumentIsNotRecorded() {
    QFETCH(bool, foundFolder);
    RoadFixture f;
    f.create();
    pickFolder(f, "DUPONT MARIE");
    f.surnameBox()->setEditText("DUPONT");
    f.firstNameBox()->setEditText("MARIE");
    QFile::remove(f.dropFile("scan.pdf", "s"));
    fileAsScan(f, foundFolder ? Way::FoundFolder : Way::CreateAndFile);
    QCOMPARE(f.prompter.errors.size(), 1);
    QVERIFY(!QFile::exists(f.data + "/DUPONT MARIE/_INDEX.INI"));
    QCOMPARE(f.viewerClosed, 0);
    QVERIFY(!f.state.document.filingConfirmed);
  }

  void folderNotOpenedWhenUnchecked() {
    RoadFixture f;
    f.create();
    f.openFolderAtEnd = false;
    pickFolder(f, "DUPONT MARIE");
    f.dropFile("scan.pdf", "s");
    fileAsScan(f, Way::FoundFolder);
    QVERIFY(QFile::exists(f.data + "/DUPONT MARIE/SCAN.PDF"));
    QCOMPARE(f.shell->opens, QStringList{});
    QCOMPARE(f.viewerClosed, 1);
  }

  void folderThatCannotBeCreated() {
    RoadFixture f;
    f.create();
    QFile blocker(f.data + "/DUPONT MARIE"); // a file where the folder should be
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString source = f.dropFile("scan.pdf", "s");
    f.surnameBox()->setEditText("DUPONT");
    f.firstNameBox()->setEditText("MARIE");
    fileAsScan(f, Way::CreateAndFile);
    QCOMPARE(f.prompter.errors.value(0), "Impossible de créer le répertoire " + f.data +
                                             "/DUPONT MARIE : un fichier de ce nom existe déjà");
    QVERIFY(f.prompter.errors.value(1).startsWith("Le document n'a pas été classé : "));
    QVERIFY(QFile::exists(source));
    QCOMPARE(f.viewerClosed, 0);
  }

  // The data folder gone since the start (a share dropped, its bare mount
  // point left): nothing is made, on either way of filing, and the document
  // stays where it was.
  void dataFolderGone_data() {
    QTest::addColumn<bool>("foundFolder");
    QTest::newRow("found folder") << true;
    QTest::newRow("create and file") << false;
  }
  void dataFolderGone() {
    QFETCH(bool, foundFolder);
    RoadFixture f;
    f.create();
    RecordDataFolderIdentity(f.state.folders);
    pickFolder(f, "DUPONT MARIE");
    f.surnameBox()->setEditText("DUPONT");
    f.firstNameBox()->setEditText("MARIE");
    const QString source = f.dropFile("scan.pdf", "s");
    QVERIFY(QDir().rename(f.data, f.root.path() + "/DATA partie"));
    fileAsScan(f, foundFolder ? Way::FoundFolder : Way::CreateAndFile);
    QCOMPARE(f.prompter.errors.size(), 1);
    QVERIFY2(f.prompter.errors.first().contains("est introuvable"),
             qPrintable(f.prompter.errors.first()));
    QVERIFY(!QFileInfo::exists(f.data));
    QVERIFY(QFile::exists(source));
    QCOMPARE(f.viewerClosed, 0);
    QVERIFY(!f.state.document.filingConfirmed);
  }

  // A patient folder that is a link to a folder outside the data folder
  // receives nothing.
  void folderLinkedOutsideTheData() {
    RoadFixture f;
    f.create();
    const QString outside = f.root.path() + "/ailleurs";
    QVERIFY(QDir().mkdir(outside));
    QVERIFY(QFile::link(outside, f.data + "/DURAND PAUL"));
    pickFolder(f, "DURAND PAUL");
    const QString source = f.dropFile("scan.pdf", "s");
    fileAsScan(f, Way::FoundFolder);
    QCOMPARE(f.prompter.errors.size(), 1);
    QVERIFY2(f.prompter.errors.first().contains("hors du dossier des données"),
             qPrintable(f.prompter.errors.first()));
    QVERIFY(QDir(outside).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    QVERIFY(QFile::exists(source));
    QCOMPARE(f.viewerClosed, 0);
  }

  // The folder's index lock held by a desk that crashed: the document is
  // filed without waiting, its entry kept and said, then written by the
  // retry once the dead desk's lock has gone stale.
  void indexEntryKeptWhileTheLockIsHeld() {
    RoadFixture f;
    QTemporaryDir config;
    f.state.folders.settingsFile = config.filePath("Quorvane@accueil.INI");
    f.create();
    pickFolder(f, "DUPONT MARIE");
    const QString folder = f.data + "/DUPONT MARIE";
    const QString lock = IndexLock::lockPath(folder);
    WriteFile(lock, "4242\nquorvane\nautre-poste\n0123456789abcdef\n");
    const QString source = f.dropFile("scan.pdf", "s");
    fileAsScan(f, Way::FoundFolder);
    QVERIFY(QFile::exists(folder + "/SCAN.PDF"));
    QVERIFY(!QFile::exists(source));
    QCOMPARE(f.viewerClosed, 1);
    QCOMPARE(f.prompter.messages.size(), 1);
    QVERIFY2(f.prompter.messages.first().contains("L'entrée est gardée"),
             qPrintable(f.prompter.messages.first()));
    QVERIFY(!QFile::exists(folder + "/_INDEX.INI"));

    // The next start still finds the lock fresh: the entry waits, and says so.
    PendingIndexRetry retry(f.context);
    const qsizetype balloons = f.prompter.balloons.size();
    retry.start();
    QVERIFY(!QFile::exists(folder + "/_INDEX.INI"));
    QCOMPARE(f.prompter.balloons.size(), balloons + 1);
    QVERIFY2(f.prompter.balloons.last().text.startsWith("1 entrée(s) d'index attendent"),
             qPrintable(f.prompter.balloons.last().text));
    QCOMPARE(retry.retryNow(), 1);
    QCOMPARE(f.prompter.balloons.size(), balloons + 1);
    QVERIFY(AgeFile(lock, 60));
    QCOMPARE(retry.retryNow(), 0);
    QCOMPARE(IniReadString("DOCUMENTS", "14/12/2024", "", folder + "/_INDEX.INI"),
             QStringLiteral("SCAN.PDF"));
    QCOMPARE(f.prompter.balloons.size(), balloons + 2);
    QVERIFY2(f.prompter.balloons.last().text.contains("SCAN.PDF"),
             qPrintable(f.prompter.balloons.last().text));
    QVERIFY(PendingIndexEntries(f.state.folders.settingsFile).isEmpty());
    QVERIFY(f.prompter.errors.isEmpty());
  }

  void cleaningThatLeavesNoName() {
    RoadFixture f;
    f.create();
    pickFolder(f, "DUPONT MARIE");
    const QString source = f.dropFile("temp.pdf", "s");
    f.prompter.inputAnswers.enqueue(QString("TEMP"));
    f.answerDialog("");
    f.column->filing()->fileIntoPointedFolder();
    QCOMPARE(f.prompter.errors.size(), 1);
    QVERIFY(QFile::exists(source));
    QCOMPARE(f.viewerClosed, 0);
  }

  // A mail's PDF attachment is filed on its own into the identity's folder,
  // with its index entry, while the mail stays the current document and the
  // viewer stays open; a near-duplicate folder is asked about as for any
  // document; without an identity, or with the dialog cancelled, nothing
  // moves.
  void attachmentFiledBesideTheMail_data() {
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("filedInto"); // empty: nothing filed
    QTest::newRow("filed") << "DUPONT"
                           << "MARIE" << QString() << true << "DUPONT MARIE";
    QTest::newRow("no identity typed") << ""
                                       << "" << QString() << true << QString();
    QTest::newRow("dialog cancelled") << "DUPONT"
                                      << "MARIE" << QString() << false << QString();
    QTest::newRow("near-duplicate folder, kept")
        << "MARTIN DUPONT"
        << "ELODIE"
        << "MARTIN-DUPONT ELODIE" << true << "MARTIN-DUPONT ELODIE";
  }
  void attachmentFiledBesideTheMail() {
    QFETCH(QString, surname);
    QFETCH(QString, firstName);
    QFETCH(QString, existing);
    QFETCH(bool, confirmed);
    QFETCH(QString, filedInto);
    RoadFixture f;
    f.create();
    if (!existing.isEmpty()) {
      f.makeFolder(existing);
      f.prompter.askAnswers.enqueue(QString("default"));
    }
    const QString mail = f.dropFile("message.eml", "From: labo\r\n\r\nVoici le resultat");
    f.state.document.prefix = "MAIL";
    const CurrentDocument before = f.state.document;
    const QByteArray pdf("%PDF-1.4\n% resultat\n%%EOF\n");
    const QString copy = f.root.path() + "/prive/resultat.pdf";
    QDir().mkpath(f.root.path() + "/prive");
    QFile out(copy);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(pdf);
    out.close();
    f.surnameBox()->setEditText(surname);
    f.firstNameBox()->setEditText(firstName);
    if (confirmed) {
      f.prompter.inputAnswers.enqueue(QString("RESULTAT_LABO.PDF"));
      f.answerDialog("labo");
    } else {
      f.whenDialogShown([](PrefixDialog& d) { d.reject(); });
    }
    const Result result = FileMailAttachment(f.context, *f.column->filing(), copy);
    const bool identity = !surname.isEmpty();
    QCOMPARE(result.ok(), identity);
    if (!identity)
      QVERIFY(result.error().startsWith("Saisissez d'abord l'identité"));
    QCOMPARE(f.prompter.questions.size(), existing.isEmpty() ? 0 : 1);

    const bool filed = !filedInto.isEmpty();
    // No folder made but the one filed into.
    QStringList folders;
    if (filed)
      folders << filedInto;
    else if (!existing.isEmpty())
      folders << existing;
    QCOMPARE(QDir(f.data).entryList(QDir::Dirs | QDir::NoDotAndDotDot), folders);
    QCOMPARE(QFile::exists(copy), !filed);
    QCOMPARE(f.prompter.balloons.size(), filed ? 1 : 0);
    if (filed) {
      const QString folder = f.data + "/" + filedInto;
      QFile moved(folder + "/RESULTAT_LABO.PDF");
      QVERIFY(moved.open(QIODevice::ReadOnly));
      QCOMPARE(moved.readAll(), pdf);
      QFile index(folder + "/_INDEX.INI");
      QVERIFY(index.open(QIODevice::ReadOnly));
      QVERIFY(index.readAll().contains("=RESULTAT_LABO.PDF"));
      QCOMPARE(f.prompter.balloons[0].text, folder + "/RESULTAT_LABO.PDF");
    }
    // The mail is still the document on screen, untouched.
    QCOMPARE(f.state.document.path, mail);
    QCOMPARE(f.state.document.name, before.name);
    QCOMPARE(f.state.document.extension, before.extension);
    QCOMPARE(f.state.document.prefix, before.prefix);
    QCOMPARE(f.state.document.newName, before.newName);
    QCOMPARE(f.state.document.filed, before.filed);
    QVERIFY(!f.state.document.filingConfirmed);
    QVERIFY(QFile::exists(mail));
    QCOMPARE(f.viewerClosed, 0);
    QCOMPARE(f.shell->opens, QStringList{});
    QVERIFY(!f.leftOpen);
  }
};

QUORVANE_TEST_MAIN(TestFiling)
#include "test_filing.moc"
