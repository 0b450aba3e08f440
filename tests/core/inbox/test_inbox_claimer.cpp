#include "core/inbox/inbox_claimer.h"
#include "test_files.h"

#include "test_main.h"
#include <QTemporaryDir>

#include <QTest>

namespace {

QStringList inboxFiles(const QString& inbox) {
  return QDir(inbox).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestInboxClaimer : public QObject {
  Q_OBJECT
private slots:
  // A scan still being written (held open, then growing) is left in the
  // inbox; once closed and the same at two looks, it is claimed.
  void fileStillBeingWritten() {
    QTemporaryDir dir;
    const QString inbox = dir.filePath("scanner");
    QDir().mkpath(inbox);
    InboxClaimer desk(inbox, "poste1-marie");
    QFile scan(inbox + "/Scan_0001.pdf");
    QVERIFY(scan.open(QIODevice::WriteOnly));
    scan.write("%PDF-1.4 page 1");
    scan.flush();
    // The size does not move between these looks, yet the scanner (this
    // process) still holds the file open for writing.
    QVERIFY(desk.poll().isEmpty());
    QVERIFY(desk.poll().isEmpty());
    QVERIFY(desk.poll().isEmpty());
    scan.write(" page 2");
    scan.close();
    QVERIFY(desk.poll().isEmpty()); // grown since the last look
    const QList<QueuedDocument> taken = desk.poll();
    QCOMPARE(taken.size(), 1);
    QCOMPARE(taken[0].inboxPath, inbox + "/Scan_0001.pdf");
    QCOMPARE(taken[0].path, inbox + "/.quorvane-poste1-marie/Scan_0001.pdf");
    QCOMPARE(ReadFile(taken[0].path), QByteArray("%PDF-1.4 page 1 page 2"));
    QVERIFY(inboxFiles(inbox).isEmpty());
  }

  // Empty files, hidden names and names programs write under are never
  // taken, however long they stay.
  void onlyFinishedDocuments_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("taken");
    QTest::newRow("a scan") << "Scan_0002.pdf" << QByteArray("pdf") << true;
    QTest::newRow("empty") << "Scan_0003.pdf" << QByteArray() << false;
    QTest::newRow("hidden") << ".Scan_0004.pdf" << QByteArray("pdf") << false;
    QTest::newRow("partial") << "Scan_0005.pdf.part" << QByteArray("pdf") << false;
    QTest::newRow("temporary") << "Scan_0006.TMP" << QByteArray("pdf") << false;
  }
  void onlyFinishedDocuments() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, taken);
    QTemporaryDir dir;
    WriteFile(dir.filePath(name), bytes);
    InboxClaimer desk(dir.path(), "poste1");
    QVERIFY(desk.poll().isEmpty()); // never at the first look
    QCOMPARE(desk.poll().size(), taken ? 1 : 0);
    QCOMPARE(QFile::exists(dir.filePath(name)), !taken);
  }

  // Two desks watching one inbox: each file goes to exactly one of them,
  // whether one looks first or both rename at the same moment.
  void twoDesksNeverTakeTheSameFile() {
    QTemporaryDir dir;
    const QString inbox = dir.path();
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"})
      WriteFile(inbox + "/" + name, QByteArray("scan ") + name);
    InboxClaimer first(inbox, "poste1"), second(inbox, "poste2");
    QVERIFY(first.poll().isEmpty());
    QVERIFY(second.poll().isEmpty());
    const QList<QueuedDocument> takenByFirst = first.poll();
    const QList<QueuedDocument> takenBySecond = second.poll();
    QCOMPARE(takenByFirst.size(), 3);
    QCOMPARE(takenBySecond.size(), 0);

    // Both see d.pdf complete and both rename it: one wins.
    WriteFile(inbox + "/d.pdf", "scan d");
    QString one, two;
    const Result a = ClaimFile(inbox + "/d.pdf", first.claimFolder(), &one);
    const Result b = ClaimFile(inbox + "/d.pdf", second.claimFolder(), &two);
    QVERIFY(a.ok());
    QVERIFY(!b.ok());
    QCOMPARE(b.error(), QString::fromUtf8("d.pdf a déjà été pris par un autre poste."));
    QVERIFY(two.isEmpty());
    QCOMPARE(QDir(second.claimFolder()).entryList(QDir::Files), QStringList{});
    QCOMPARE(ReadFile(one), QByteArray("scan d"));
  }

  // A file given back goes to its place (or beside a newcomer of its name),
  // is left alone by the desk that gave it back and taken by another.
  void givenBackForAnotherDesk() {
    QTemporaryDir dir;
    const QString inbox = dir.path();
    WriteFile(inbox + "/lettre.pdf", "lettre");
    InboxClaimer first(inbox, "poste1"), second(inbox, "poste2");
    first.poll();
    const QList<QueuedDocument> taken = first.poll();
    QCOMPARE(taken.size(), 1);
    QCOMPARE(first.claimedEarlier(), taken);

    QVERIFY(GiveBackToInbox(taken[0]).ok());
    first.leaveAlone(taken[0].inboxPath);
    QCOMPARE(inboxFiles(inbox), QStringList{"lettre.pdf"});
    QVERIFY(first.claimedEarlier().isEmpty());
    QVERIFY(first.poll().isEmpty());
    QVERIFY(first.poll().isEmpty());
    second.poll();
    QCOMPARE(second.poll().size(), 1);

    // A new scan took the name meanwhile: the one given back goes beside it.
    WriteFile(inbox + "/lettre.pdf", "nouvelle lettre");
    QVERIFY(GiveBackToInbox(second.claimedEarlier().value(0)).ok());
    QCOMPARE(inboxFiles(inbox), (QStringList{"lettre (2).pdf", "lettre.pdf"}));
    QCOMPARE(ReadFile(inbox + "/lettre (2).pdf"), QByteArray("lettre"));
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestInboxClaimer)
#include "test_inbox_claimer.moc"
