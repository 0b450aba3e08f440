#include "platform/instance/single_instance.h"

#include "test_main.h"
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <QTest>
#include <QUuid>

#include <unistd.h>

namespace {

QString FreshName() {
  return QStringLiteral("quorvane-test-") + QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace

class TestSingleInstance : public QObject {
  Q_OBJECT

private slots:
  // A second start hands its files, made absolute from its own folder, to
  // the running instance and ends.
  void secondStartHandsItsPathsOver() {
    const QString name = FreshName();
    SingleInstance first(name);
    QVERIFY(first.claim());
    QVERIFY(first.error().isEmpty());
    QSignalSpy activations(&first, &SingleInstance::activationRequested);

    QTemporaryDir workDir;
    QProcess second;
    second.setWorkingDirectory(workDir.path());
    second.start(QStringLiteral(INSTANCE_HELPER), {name, QStringLiteral("scan du 12 mars é.pdf"),
                                                   QStringLiteral("/srv/ROOT/lettre.rtf")});
    QVERIFY(second.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(activations.size(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 10000);
    QCOMPARE(second.readAllStandardOutput().trimmed(), QByteArray("HANDED"));
    QCOMPARE(second.exitCode(), 1);
    const QStringList paths = activations.at(0).at(0).toStringList();
    QCOMPARE(paths,
             (QStringList{QDir(workDir.path()).filePath(QStringLiteral("scan du 12 mars é.pdf")),
                          QStringLiteral("/srv/ROOT/lettre.rtf")}));

    // A start without files still asks the running one to come forward.
    second.start(QStringLiteral(INSTANCE_HELPER), {name});
    QTRY_COMPARE_WITH_TIMEOUT(activations.size(), 2, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 10000);
    QCOMPARE(activations.at(1).at(0).toStringList(), QStringList());
  }

  // A crashed first instance leaves its lock and socket behind; the next
  // start must not be stopped by them.
  void crashedInstanceDoesNotBlock() {
    const QString name = FreshName();
    QProcess crashed;
    crashed.start(QStringLiteral(INSTANCE_HELPER), {name, QStringLiteral("--stay")});
    QVERIFY(crashed.waitForStarted());
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += crashed.readAllStandardOutput()).contains("FIRST"), 10000);
    crashed.kill();
    QVERIFY(crashed.waitForFinished(5000));

    SingleInstance next(name);
    QVERIFY(QFileInfo::exists(next.socketPath()));
    QVERIFY(QFileInfo::exists(next.socketPath() + QStringLiteral(".lock")));
    QVERIFY(next.claim());
    QVERIFY(next.error().isEmpty());

    // And it is a working first instance: a later start reaches it.
    QSignalSpy activations(&next, &SingleInstance::activationRequested);
    QProcess later;
    later.start(QStringLiteral(INSTANCE_HELPER), {name, QStringLiteral("/tmp/a.pdf")});
    QTRY_COMPARE_WITH_TIMEOUT(activations.size(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(later.state(), QProcess::NotRunning, 10000);
    QCOMPARE(later.exitCode(), 1);
  }

  // Ended cleanly, the first instance lets the next one be first.
  void endedInstanceFreesItsPlace() {
    const QString name = FreshName();
    {
      SingleInstance first(name);
      QVERIFY(first.claim());
    }
    QProcess next;
    next.start(QStringLiteral(INSTANCE_HELPER), {name});
    QVERIFY(next.waitForFinished(10000));
    QCOMPARE(next.readAllStandardOutput().trimmed(), QByteArray("FIRST"));
    QCOMPARE(next.exitCode(), 0);
  }

  // Each user has an instance of its own; its socket lives in the private
  // runtime folder.
  void socketIsPerUserInTheRuntimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) {
      QSKIP("no runtime folder");
    }
    const QString path = SingleInstance().socketPath();
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(runtime).absoluteFilePath());
    QVERIFY(path.contains(QString::number(::getuid())));
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
