/*
 * Checks where settings files live: the executable's folder and base name, a folder given by an
 * environment variable that SettingsFolder must create when absent and that holds both the shared
 * INI and the per-user INI named after the user, and the fallback to the executable's folder once
 * the variable is unset. QtTest runs the slots in declaration order, so the variable set in the
 * second slot stays set until the third clears it.
 */
#include "core/settings/settings_file.h"
#include "core/settings/settings_paths.h"

#include "test_main.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QTest>

class TestIniPaths : public QObject {
  Q_OBJECT
private slots:
  void executableNames() {
    QVERIFY(GetAppFolder().endsWith('/'));
    QVERIFY(QFileInfo(GetAppFolder() + GetExeBaseName(false)).isExecutable());
    QCOMPARE(GetExeBaseName(false), "test_ini_paths");
    QCOMPARE(GetExeBaseName(true), "TEST_INI_PATHS");
  }

  void settingsFilesFollowTheOverride() {
    QTemporaryDir dir;
    const QString folder = dir.filePath("not/yet/there");
    qputenv("QUORVANE_CONFIG_DIR", folder.toLocal8Bit());
    QCOMPARE(SettingsFolder(), folder + "/");
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(DefaultIniPath(), folder + "/test_ini_paths.INI");
    const QString user = CurrentUserName();
    QVERIFY(!user.isEmpty());
    QVERIFY(!user.contains('/'));
    QCOMPARE(UserIniPath(), folder + "/test_ini_paths@" + user + ".INI");

    // The shared file and the user's file are two files.
    QVERIFY(IniWriteString("TITRES", "0", "M\u00E9decins", DefaultIniPath()).ok());
    QCOMPARE(IniReadString("TITRES", "0", "", DefaultIniPath()), "M\u00E9decins");
    // Writing the shared file must not create the user's file along the way.
    QVERIFY(!QFileInfo::exists(UserIniPath()));
    // No file named is no file: nothing is read and nothing written.
    QCOMPARE(IniReadString("TITRES", "0", "vide", QString()), "vide");
    QVERIFY(!IniWriteString("TITRES", "0", "x", QString()).ok());
  }

  void withoutOverrideTheWritableExecutableFolder() {
    qunsetenv("QUORVANE_CONFIG_DIR");
    QVERIFY(QFileInfo(GetAppFolder()).isWritable());
    QCOMPARE(SettingsFolder(), GetAppFolder());
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestIniPaths)
#include "test_ini_paths.moc"
