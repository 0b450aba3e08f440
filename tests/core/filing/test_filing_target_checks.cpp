#include "core/filing/filing_target_checks.h"
#include "core/patients/patient_folder.h"
#include "test_files.h"
#include "test_main.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestFilingTargetChecks : public QObject {
  Q_OBJECT

private slots:
  // The data folder a filing meets, against the one the program found.
  void dataFolderStillTheSame_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("said");
    QTest::newRow("unchanged") << ""
                               << "";
    QTest::newRow("share dropped, folder gone") << "remove"
                                                << "est introuvable";
    QTest::newRow("another folder in its place") << "replace"
                                                 << "n'est plus celui";
    QTest::newRow("no data folder set") << "unset"
                                        << "Aucun dossier des données";
  }
  void dataFolderStillTheSame() {
    QFETCH(QString, change);
    QFETCH(QString, said);
    QTemporaryDir root;
    FolderLayout folders;
    folders.data = root.filePath("data");
    QVERIFY(QDir().mkdir(folders.data));
    RecordDataFolderIdentity(folders);
    QVERIFY(folders.dataIdentity.found);

    if (change == "remove" || change == "replace")
      QVERIFY(QDir().rename(folders.data, root.filePath("data partie")));
    if (change == "replace")
      QVERIFY(QDir().mkdir(folders.data));
    if (change == "unset")
      folders.data.clear();
    // A later load under the same path keeps the first identity.
    RecordDataFolderIdentity(folders);

    const QString patient = folders.data + "/DUPONT MARIE 01-02-1985";
    const Result checked =
        CheckFilingTarget(folders.data, folders.dataIdentity, patient, "ECHO.PDF");
    if (said.isEmpty()) {
      QVERIFY2(checked.ok(), qPrintable(checked.error()));
      return;
    }
    QVERIFY(!checked.ok());
    QVERIFY2(checked.error().contains(said), qPrintable(checked.error()));
    QVERIFY2(checked.error().contains("rien n'a été classé"), qPrintable(checked.error()));
    // Nothing was made on the way, and the patient folder cannot be made
    // in a data folder that is gone.
    QVERIFY(!QFileInfo::exists(patient));
    if (change == "remove") {
      QVERIFY(!CreatePatientFolder(patient).ok());
      QVERIFY(!QFileInfo::exists(folders.data));
    }
  }

  // Missing when the program started (a share mounted later): taken as the
  // data folder the first time it is found, then held to that.
  void dataFolderFoundAfterTheStart() {
    QTemporaryDir root;
    FolderLayout folders;
    folders.data = root.filePath("data");
    // Each filing identifies it again before its checks, as the windows do.
    auto check = [&] {
      RecordDataFolderIdentity(folders);
      return CheckDataFolder(folders.data, folders.dataIdentity);
    };
    QVERIFY(!check().ok());
    QVERIFY(!folders.dataIdentity.found);
    QVERIFY(QDir().mkdir(folders.data));
    QVERIFY(check().ok());
    QVERIFY(folders.dataIdentity.found);
    QVERIFY(QDir().rename(folders.data, root.filePath("old")));
    QVERIFY(QDir().mkdir(folders.data));
    QVERIFY(!check().ok());
  }

  // A patient folder that is a link leading out of the data folder gets
  // nothing; a link that stays inside is followed.
  void folderMustLieInsideTheData() {
    QTemporaryDir root;
    const QString data = root.filePath("data");
    const QString outside = root.filePath("ailleurs");
    QVERIFY(QDir().mkdir(data));
    QVERIFY(QDir().mkdir(outside));
    QVERIFY(QDir().mkdir(data + "/DUPONT"));
    QVERIFY(QFile::link(outside, data + "/DURAND"));
    QVERIFY(QFile::link(data + "/DUPONT", data + "/DUPONT BIS"));
    FolderLayout folders;
    folders.data = data;
    RecordDataFolderIdentity(folders);

    QVERIFY(CheckFilingTarget(folders.data, folders.dataIdentity, data + "/DUPONT", "A.PDF").ok());
    QVERIFY(
        CheckFilingTarget(folders.data, folders.dataIdentity, data + "/DUPONT BIS", "A.PDF").ok());
    QVERIFY(CheckFilingTarget(folders.data, folders.dataIdentity, data + "/NOUVEAU", "A.PDF").ok());
    const Result linked =
        CheckFilingTarget(folders.data, folders.dataIdentity, data + "/DURAND", "A.PDF");
    QVERIFY(!linked.ok());
    QVERIFY2(linked.error().contains("hors du dossier des données") &&
                 linked.error().contains(outside),
             qPrintable(linked.error()));
    QVERIFY(!CheckFolderInsideData(data, data).ok());
    QVERIFY(!CheckFolderInsideData(data, data + "/../ailleurs").ok());
  }

  // A name longer than the file system holds is refused with the reason,
  // counted in bytes: accents take two.
  void nameTooLong_data() {
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("said");
    const QString longName = QString(128, QChar(u'é')) + ".PDF"; // 260 bytes
    QTest::newRow("both fit") << "DUPONT" << QString(251, 'A') + ".PDF"
                              << "";
    QTest::newRow("document name") << "DUPONT" << longName << "Le nom du document";
    QTest::newRow("folder name") << QString(256, 'D') << "A.PDF"
                                 << "Le nom du dossier";
  }
  void nameTooLong() {
    QFETCH(QString, folderName);
    QFETCH(QString, fileName);
    QFETCH(QString, said);
    QTemporaryDir root;
    FolderLayout folders;
    folders.data = root.path();
    RecordDataFolderIdentity(folders);
    const Result checked =
        CheckFilingTarget(folders.data, folders.dataIdentity, root.filePath(folderName), fileName);
    if (said.isEmpty()) {
      QVERIFY2(checked.ok(), qPrintable(checked.error()));
      return;
    }
    QVERIFY(!checked.ok());
    QVERIFY2(checked.error().startsWith(said) && checked.error().contains("trop long") &&
                 checked.error().contains("255 au plus"),
             qPrintable(checked.error()));
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestFilingTargetChecks)
#include "test_filing_target_checks.moc"
