#include "core/clock/clock.h"
#include "core/inbox/inbox_claimer.h"
#include "recording_platform.h"
#include "scripted_prompter.h"
#include "test_files.h"
#include "ui/app_context.h"
#include "ui/drop/document_intake.h"
#include "ui/drop/drop_window.h"
#include "ui/queue/inbox_watcher.h"
#include "ui/queue/queue_panel.h"
#include "ui/tray/tray_icon.h"
#include "ui/viewer/viewer_window.h"

#include "test_main.h"
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <QTest>

#include <memory>

namespace {

// The drop window and the viewer wired as the program wires them, the queue
// shown in the viewer; the displays are replaced by a recorder of the
// documents shown.
struct Fixture {
  explicit Fixture(const QString& queueFile = QString())
      : clock(QDateTime(QDate(2025, 3, 3), QTime(9, 0))), tray(TrayIcon::Availability::Available) {
    context.viewer = new ViewerWindow(context);
    context.dropWindow = new DropWindow(context, tray);
    intake().setDisplayRunner([this](DisplayKind) {
      shown << state.document.path;
      return Result::success();
    });
    panel = AttachQueueToViewer(intake(), *context.viewer);
    intake().setQueueFile(queueFile);
  }
  ~Fixture() {
    delete context.dropWindow;
    delete context.viewer;
  }
  DocumentIntake& intake() { return context.dropWindow->intake(); }
  ViewerWindow& viewer() { return *context.viewer; }
  QString position() const { return panel->isVisible() ? panel->positionLabel()->text() : ""; }
  QStringList waiting() const {
    QStringList names;
    for (int i = 0; i < panel->waitingList()->count(); ++i)
      names << panel->waitingList()->item(i)->text();
    return names;
  }
  // Annuler: the viewer closes and the next document comes.
  void cancel() { viewer().close(); }

  AppState state;
  ScriptedPrompter prompter;
  ManualClock clock;
  RecordingPlatform platform = MakeRecordingPlatform();
  AppContext context{state, prompter, clock, platform.services};
  TrayIcon tray;
  QueuePanel* panel = nullptr;
  QStringList shown;
};

QStringList writeFiles(const QTemporaryDir& dir, const QStringList& names) {
  QStringList paths;
  for (const QString& name : names) {
    paths << dir.filePath(name);
    WriteFile(paths.last(), name.toUtf8());
  }
  return paths;
}

QStringList balloonTexts(const ScriptedPrompter& prompter, const QString& title) {
  QStringList texts;
  for (const auto& balloon : prompter.balloons)
    if (balloon.title == title)
      texts << balloon.text;
  return texts;
}

} // namespace

class TestQueueIntake : public QObject {
  Q_OBJECT
private slots:
  // Several files dropped come one at a time in the order given; one handed
  // over meanwhile waits at the end; a file gone from its place leaves the
  // queue with a note; the viewer stays closed once the queue is empty.
  void severalDroppedComeOneAtATime() {
    QTemporaryDir dir;
    Fixture f;
    const QStringList paths = writeFiles(dir, {"a.txt", "b.pdf", "c.txt"});
    f.intake().takeDroppedFiles(paths);
    QCOMPARE(f.shown, QStringList{paths[0]});
    QVERIFY(f.viewer().isVisible());
    QCOMPARE(f.position(), QString("document 1 sur 3"));
    QCOMPARE(f.waiting(), (QStringList{"b.pdf", "c.txt"}));
    QCOMPARE(balloonTexts(f.prompter, QString::fromUtf8("3 fichiers déposés")).size(), 1);
    QVERIFY(f.prompter.messages.isEmpty()); // no box to close before working

    // Handed over by a second start while the others wait.
    const QString d = writeFiles(dir, {"d.png"})[0];
    f.intake().takeDroppedFiles({d});
    QCOMPARE(f.shown, QStringList{paths[0]});
    QCOMPARE(f.position(), QString("document 1 sur 4"));
    QCOMPARE(f.waiting(), (QStringList{"b.pdf", "c.txt", "d.png"}));

    f.cancel();
    QTRY_COMPARE(f.shown, (QStringList{paths[0], paths[1]}));
    QVERIFY(f.viewer().isVisible());
    QCOMPARE(f.state.document.path, paths[1]);
    QCOMPARE(f.position(), QString("document 2 sur 4"));
    QVERIFY(QFile::exists(paths[0])); // cancelled: left where it was

    // b filed (moved away), and c gone meanwhile: d comes next.
    QVERIFY(QFile::remove(paths[1]));
    QVERIFY(QFile::remove(paths[2]));
    f.cancel();
    QTRY_COMPARE(f.shown, (QStringList{paths[0], paths[1], d}));
    QCOMPARE(balloonTexts(f.prompter, QString::fromUtf8("Document retiré de la file d'attente")),
             QStringList{QString::fromUtf8("c.txt n'est plus à sa place.")});
    QCOMPARE(f.position(), QString("document 4 sur 4"));
    QCOMPARE(f.waiting(), QStringList{});

    // The last of the batch on screen keeps its place: one more waits.
    const QString e = writeFiles(dir, {"e.txt"})[0];
    f.intake().takeDroppedFiles({e});
    QCOMPARE(f.state.document.path, d);
    QCOMPARE(f.position(), QString("document 4 sur 5"));
    f.cancel();
    QTRY_COMPARE(f.shown.last(), e);
    QCOMPARE(f.position(), QString("document 5 sur 5"));

    f.cancel();
    QTest::qWait(20);
    QVERIFY(!f.viewer().isVisible());
    QVERIFY(f.intake().queue().isEmpty());
    QVERIFY(!f.panel->isVisible());
  }

  // One file with nothing waiting is shown at once in place of the one on
  // screen, which stays where it was; no batch is shown.
  void singleDropReplacesTheDocumentOnScreen() {
    QTemporaryDir dir;
    Fixture f;
    const QStringList paths = writeFiles(dir, {"a.txt", "b.txt"});
    f.intake().takeDroppedFiles({paths[0]});
    f.intake().takeDroppedFiles({paths[1]});
    QCOMPARE(f.shown, paths);
    QCOMPARE(f.intake().queue().total(), 1);
    QVERIFY(!f.panel->isVisible());
    QVERIFY(QFile::exists(paths[0]));
    QVERIFY(f.prompter.balloons.size() == 2); // "Chargement en cours ..." twice
  }

  // The queue outlives the program: what was queued and not done is listed
  // again at the next start, the document on screen first; a document gone
  // meanwhile is named and left out.
  void restartWithAQueue() {
    QTemporaryDir dir;
    const QString queueFile = dir.filePath("settings/quorvane-file@poste-marie.json");
    QDir().mkpath(dir.filePath("settings"));
    const QStringList paths = writeFiles(dir, {"a.txt", "b.txt", "c.txt", "d.txt"});
    {
      Fixture f(queueFile);
      f.intake().takeDroppedFiles(paths);
      f.cancel();
      QTRY_COMPARE(f.shown.size(), 2);
      QVERIFY(QFile::exists(queueFile));
    } // the program ends with b on screen
    QVERIFY(QFile::remove(paths[2]));

    Fixture f(queueFile);
    f.intake().restoreQueue();
    QCOMPARE(f.shown, QStringList{paths[1]});
    QCOMPARE(f.position(), QString("document 1 sur 2"));
    QCOMPARE(f.waiting(), QStringList{"d.txt"});
    QCOMPARE(balloonTexts(f.prompter, QString::fromUtf8("Documents retirés de la file d'attente")),
             QStringList{QString::fromUtf8("c.txt : introuvable(s) à leur place.")});
    f.cancel();
    QTRY_COMPARE(f.shown, (QStringList{paths[1], paths[3]}));
    f.cancel();
    QTRY_VERIFY(!QFile::exists(queueFile)); // nothing left: no file
  }

  // A scan written into the watched inbox joins the queue once complete and
  // is shown; cancelled, it goes back to the inbox for another desk and this
  // desk leaves it there.
  void inboxFileJoinsAndGoesBackOnCancel() {
    QTemporaryDir dir;
    const QString inbox = dir.filePath("scanner");
    QDir().mkpath(inbox);
    Fixture f;
    InboxWatcher watcher("poste1-marie", 30);
    QObject::connect(&watcher, &InboxWatcher::claimed, &f.intake(),
                     [&f](const QString& claimedPath, const QString& inboxPath) {
                       f.intake().queueFromInbox(QueuedDocument{claimedPath, inboxPath});
                     });
    QObject::connect(&f.intake(), &DocumentIntake::givenBackToInbox, &watcher,
                     &InboxWatcher::leaveAlone);
    QSignalSpy givenBack(&f.intake(), &DocumentIntake::givenBackToInbox);
    watcher.watch(inbox);

    QFile scan(inbox + "/Scan_0001.pdf");
    QVERIFY(scan.open(QIODevice::WriteOnly));
    scan.write("%PDF-1.4");
    scan.flush();
    QTest::qWait(300); // many looks, the scanner still writing
    QVERIFY(f.shown.isEmpty());
    scan.close();
    const QString claimed = inbox + "/.quorvane-poste1-marie/Scan_0001.pdf";
    QTRY_COMPARE(f.shown, QStringList{claimed});
    QVERIFY(!QFile::exists(inbox + "/Scan_0001.pdf"));

    f.cancel();
    QCOMPARE(givenBack.size(), 1);
    QCOMPARE(givenBack[0][0].toString(), inbox + "/Scan_0001.pdf");
    QVERIFY(QFile::exists(inbox + "/Scan_0001.pdf"));
    QTest::qWait(300); // left alone by this desk
    QCOMPARE(f.shown.size(), 1);
    QVERIFY(QFile::exists(inbox + "/Scan_0001.pdf"));
  }
};

QUORVANE_TEST_MAIN(TestQueueIntake)
#include "test_queue_intake.moc"
