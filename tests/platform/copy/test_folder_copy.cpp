/*
 * Tests FolderCopyProcess, which runs an outside program and reports each line it prints through
 * lineRead, then its end through finished. finished carries a flag, checked as true even when the
 * exit code is not zero, and the exit code. Each case calls start, which returns a Result, and
 * then waits on a QSignalSpy for finished. The cases cover a real merge of one folder into
 * another, the cutting of output into lines, a copy that fails, a program that cannot start, and a
 * second start refused while one is running.
 */
#include "core/patients/merge_plan.h"
#include "platform/copy/folder_copy_process.h"
#include "test_files.h"

#include "test_main.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <QTest>

namespace {

// Collects the first argument of each recorded lineRead, in the order emitted, so a case can
// compare or filter the output as text.
QStringList Lines(const QSignalSpy& spy) {
  QStringList lines;
  for (const QList<QVariant>& call : spy)
    lines << call.at(0).toString();
  return lines;
}

} // namespace

class TestFolderCopy : public QObject {
  Q_OBJECT

private slots:
  // The merge's copy with the system's cp: content merged into the target,
  // same names replaced, times kept, one line per item.
  void mergeCopyWithCp() {
    QTemporaryDir data;
    const QString source = data.filePath(QStringLiteral("DUPOND MARIE"));
    // The two names differ by one letter. The check below that no DUPOND MARIE folder appears
    // inside the target shows that the source's content was merged in, not the folder itself.
    const QString target = data.filePath(QStringLiteral("DUPONT MARIE"));
    WriteFile(source + QStringLiteral("/2001 lettre.pdf"), "lettre");
    WriteFile(source + QStringLiteral("/same.txt"), "from the source");
    // A nested folder with an accented name, spaces and quotes must come through the program's
    // arguments and output unchanged.
    WriteFile(source + QStringLiteral("/écho/2002 'échographie'.jpg"), "jpeg");
    WriteFile(target + QStringLiteral("/same.txt"), "target");
    WriteFile(target + QStringLiteral("/own.txt"), "own");
    // A modification time in the past on one file lets the check below tell a kept time from the
    // copy's own time.
    const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6));
    {
      QFile letter(source + QStringLiteral("/2001 lettre.pdf"));
      // setFileTime needs an open file; the scope closes it again before the copy starts.
      QVERIFY(letter.open(QIODevice::ReadWrite));
      QVERIFY(letter.setFileTime(old, QFileDevice::FileModificationTime));
    }

    FolderCopyProcess copy;
    QSignalSpy lines(&copy, &FolderCopyProcess::lineRead);
    QSignalSpy finished(&copy, &FolderCopyProcess::finished);
    const Result started = copy.start(CopyProgram(), CopyArguments(source, target));
    QVERIFY2(started.ok(), qPrintable(started.error()));
    // Allows 20 seconds for a real copy; wait returns false on timeout, which fails the case.
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.first().at(0).toBool(), true);
    QCOMPARE(finished.first().at(1).toInt(), 0);
    QVERIFY(!copy.isRunning());

    QCOMPARE(ReadFile(target + QStringLiteral("/2001 lettre.pdf")), QByteArray("lettre"));
    QCOMPARE(ReadFile(target + QStringLiteral("/same.txt")), QByteArray("from the source"));
    QCOMPARE(ReadFile(target + QStringLiteral("/écho/2002 'échographie'.jpg")), QByteArray("jpeg"));
    QCOMPARE(ReadFile(target + QStringLiteral("/own.txt")), QByteArray("own"));
    // The replaced file of the target is kept beside it.
    QCOMPARE(ReadFile(target + QStringLiteral("/same.txt.~1~")), QByteArray("target"));
    QVERIFY(!QFileInfo::exists(target + QStringLiteral("/DUPOND MARIE")));
    QCOMPARE(QFileInfo(target + QStringLiteral("/2001 lettre.pdf")).lastModified(), old);
    QVERIFY(VerifyMergeCopy(source, target).ok());

    // One line per file and folder copied, each naming its item.
    const QStringList output = Lines(lines);
    // Four lines: the letter, same.txt, the écho folder and the jpeg inside it. The loop checks
    // only names, since the wording of each line is cp's own.
    QCOMPARE(output.size(), 4);
    for (const QString& name : {QStringLiteral("lettre.pdf"), QStringLiteral("same.txt"),
                                QStringLiteral("échographie")}) {
      // On failure the whole output is printed, to show what cp said.
      QVERIFY2(!output.filter(name).isEmpty(), qPrintable(output.join(QLatin1Char('\n'))));
    }
  }

  // Lines cut anywhere by the pipe come out whole; a last line without its
  // end still comes out; CR LF ends are taken off.
  void linesComeOutWhole() {
    FolderCopyProcess copy;
    QSignalSpy lines(&copy, &FolderCopyProcess::lineRead);
    QSignalSpy finished(&copy, &FolderCopyProcess::finished);
    QVERIFY(
        copy.start(QStringLiteral("printf"), {QStringLiteral("un\\ndeux\\r\\n\\ntrois é")}).ok());
    QVERIFY(finished.wait(10000));
    QCOMPARE(Lines(lines), (QStringList{"un", "deux", "", "trois é"}));
  }

  void exitCodeAndErrorsReported() {
    QTemporaryDir data;
    FolderCopyProcess copy;
    QSignalSpy lines(&copy, &FolderCopyProcess::lineRead);
    QSignalSpy finished(&copy, &FolderCopyProcess::finished);
    // cp's complaint comes through the same channel as its other lines.
    WriteFile(data.filePath(QStringLiteral("S/a.txt")), "a");
    // ABSENT is never made, so the copy fails, and cp's message naming it must still come through
    // lineRead.
    QVERIFY(copy.start(CopyProgram(), CopyArguments(data.filePath(QStringLiteral("S")),
                                                    data.filePath(QStringLiteral("ABSENT"))))
                .ok());
    QVERIFY(finished.wait(10000));
    // finished still reports true here; only the exit code shows the failure.
    QCOMPARE(finished.first().at(0).toBool(), true);
    QVERIFY(finished.first().at(1).toInt() != 0);
    QVERIFY2(!Lines(lines).filter(QStringLiteral("ABSENT")).isEmpty(),
             qPrintable(Lines(lines).join(QLatin1Char('\n'))));
  }

  void programThatCannotStart() {
    FolderCopyProcess copy;
    QSignalSpy finished(&copy, &FolderCopyProcess::finished);
    // A path that cannot exist makes start fail at once, with the path in its error, and without
    // emitting finished.
    const Result started = copy.start(QStringLiteral("/nonexistent/cp"), {QStringLiteral("a")});
    QVERIFY(!started.ok());
    QVERIFY2(started.error().contains(QStringLiteral("/nonexistent/cp")),
             qPrintable(started.error()));
    QVERIFY(!copy.isRunning());
    // Lets any queued signal arrive, so a late finished would be counted.
    QTest::qWait(50);
    QCOMPARE(finished.count(), 0);
  }

  void oneCopyAtATime() {
    FolderCopyProcess copy;
    QSignalSpy finished(&copy, &FolderCopyProcess::finished);
    // sleep keeps the first program running while a second start is tried and refused.
    QVERIFY(copy.start(QStringLiteral("sleep"), {QStringLiteral("0.5")}).ok());
    QVERIFY(copy.isRunning());
    QVERIFY(!copy.start(QStringLiteral("true"), {}).ok());
    QVERIFY(finished.wait(10000));
    // Once finished has come, a new start is accepted; the count of two shows that the refused
    // start emitted nothing.
    QVERIFY(copy.start(QStringLiteral("true"), {}).ok());
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.count(), 2);
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestFolderCopy)
#include "test_folder_copy.moc"
