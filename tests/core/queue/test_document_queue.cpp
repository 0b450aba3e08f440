#include "core/queue/document_queue.h"
#include "test_files.h"

#include "test_main.h"
#include <QTemporaryDir>

#include <QTest>

class TestDocumentQueue : public QObject {
  Q_OBJECT
private slots:
  // The order given, one at a time, counted within the batch.
  void batchInOrder() {
    DocumentQueue queue;
    queue.appendFiles({"/in/a.pdf", "/in/b.pdf", "/in/c.pdf", "/in/a.pdf"});
    QCOMPARE(queue.total(), 3); // the same file twice is queued once
    QCOMPARE(queue.position(), 0);
    QCOMPARE(queue.takeNext()->path, QString("/in/a.pdf"));
    QCOMPARE(QueuePositionText(queue.position(), queue.total()), QString("document 1 sur 3"));
    // One handed over while others wait goes to the end.
    queue.appendFiles({"/in/d.pdf"});
    QCOMPARE(queue.takeNext()->path, QString("/in/b.pdf"));
    QCOMPARE(QueuePositionText(queue.position(), queue.total()), QString("document 2 sur 4"));
    // Another document took the screen: b waits again, first.
    queue.putBackCurrent();
    QCOMPARE(queue.waiting().first().path, QString("/in/b.pdf"));
    QCOMPARE(queue.takeNext()->path, QString("/in/b.pdf"));
    QCOMPARE(queue.takeNext()->path, QString("/in/c.pdf"));
    QCOMPARE(queue.takeNext()->path, QString("/in/d.pdf"));
    QCOMPARE(QueuePositionText(queue.position(), queue.total()), QString("document 4 sur 4"));
    queue.finishCurrent();
    QVERIFY(queue.isEmpty());
    QVERIFY(!queue.takeNext());
    // A new batch counts from 1.
    queue.appendFiles({"/in/e.pdf", "/in/f.pdf"});
    queue.takeNext();
    QCOMPARE(QueuePositionText(queue.position(), queue.total()), QString("document 1 sur 2"));
  }

  // Saved and read back: the current document first, inbox origins kept,
  // vanished documents named and left out.
  void savedAndRestored() {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.pdf"), b = dir.filePath(".quorvane-poste/b.pdf"),
                  c = dir.filePath("c.pdf");
    WriteFile(a, "a");
    WriteFile(b, "b");
    WriteFile(c, "c");
    DocumentQueue queue;
    queue.appendFiles({a});
    queue.append(QueuedDocument{b, dir.filePath("b.pdf")});
    queue.appendFiles({c});
    queue.takeNext();
    queue.finishCurrent(); // a filed
    queue.takeNext();      // b on screen when the program stopped
    const QString file = QueueFilePath(dir.path(), "poste-marie");
    QCOMPARE(file, dir.filePath("quorvane-file@poste-marie.json"));
    QVERIFY(SaveQueue(queue, file).ok());
    QFile::remove(c);

    QStringList gone;
    DocumentQueue restored = LoadQueue(file, &gone);
    QCOMPARE(gone, QStringList{c});
    QCOMPARE(restored.waiting(), (QList<QueuedDocument>{QueuedDocument{b, dir.filePath("b.pdf")}}));
    QVERIFY(!restored.current());

    // An empty queue leaves no file behind.
    restored.takeNext();
    restored.finishCurrent();
    QVERIFY(SaveQueue(restored, file).ok());
    QVERIFY(!QFile::exists(file));
    QVERIFY(LoadQueue(file).isEmpty());
  }

  // A queue that cannot be written says so, and where.
  void failedSaveIsReported() {
    QTemporaryDir dir;
    WriteFile(dir.filePath("plain"), "not a folder");
    const QString file = dir.filePath("plain/q.json");
    DocumentQueue queue;
    queue.appendFiles({"/in/a.pdf"});
    const Result saved = SaveQueue(queue, file);
    QVERIFY(!saved.ok());
    QVERIFY(saved.error().contains(file));
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestDocumentQueue)
#include "test_document_queue.moc"
