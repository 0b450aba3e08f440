/*
 * Checks how the settings are loaded and saved and how the working folders follow from them:
 * default and derived folder names, the exact bytes of a saved file, restoring the window's place,
 * and the error text for each folder that cannot be made. Each slot starts from an empty home and
 * an empty config folder that init() points HOME and QUORVANE_CONFIG_DIR at. FakeDropWindow stands
 * in for the real window through hook callbacks, so the test can see what the configuration read
 * from it or did to it. Other slots cover files that cannot be saved, are UTF-16 or cannot be read
 * at all.
 */
#include "core/config/configuration.h"
#include "core/config/folder_layout.h"
#include "core/settings/settings_file.h"
#include "core/settings/settings_paths.h"

#include "test_main.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QTest>

namespace {

QByteArray readBytes(const QString& path) {
  QFile f(path);
  // A missing file gives "<missing>" rather than empty bytes, so comparing it with expected
  // content fails instead of matching a file that should be empty.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool isDir(const QString& path) {
  return QFileInfo(path).isDir();
}

// A drop window as the configuration sees it, recording what was done to it.
struct FakeDropWindow {
  // The frame the window reports while no stored geometry moves it; several slots check that it
  // stays at exactly these numbers.
  QRect frame{662, 813, 219, 195};
  // The work area the load clamps a stored geometry into (see
  // loadReadsTheFileAndRestoresTheWindow).
  QSize work{1280, 1024};
  bool autorun = true;
  // Counts calls to refreshAutorunMark, so a slot can tell whether the load reached that step.
  int autorunRefreshes = 0;

  // Every lambda captures this, so the FakeDropWindow must outlive the hooks it returns. Each call
  // builds a fresh set over the same fields.
  ConfigWindowHooks hooks() {
    ConfigWindowHooks h;
    h.frameGeometry = [this] { return frame; };
    h.workArea = [this] { return work; };
    h.setGeometry = [this](const QRect& r) { frame = r; };
    h.refreshAutorunMark = [this] { ++autorunRefreshes; };
    h.autorunMark = [this] { return autorun; };
    return h;
  }
};

} // namespace

class TestConfiguration : public QObject {
  Q_OBJECT
  QTemporaryDir m_home;
  QTemporaryDir m_config;
  QString m_root;

private slots:
  // QTest calls init() before every slot; removing and remaking both temporary folders gives each
  // slot an empty home and config folder, even after an earlier slot wrote files.
  void init() {
    QVERIFY(m_home.isValid() && m_config.isValid());
    QDir(m_home.path()).removeRecursively();
    QDir(m_config.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_home.path()));
    QVERIFY(QDir().mkpath(m_config.path()));
    // QDir::homePath() follows HOME on Unix, so the default ROOT lands inside m_home.
    qputenv("HOME", m_home.path().toLocal8Bit());
    qputenv("QUORVANE_CONFIG_DIR", m_config.path().toLocal8Bit());
    m_root = m_home.path() + "/ROOT";
  }

  // No settings file and no root yet: ROOT and DATA are made, CONF/QUORVANE
  // cannot be (CONF is missing and only one level is ever created), so the
  // load stops there and AIDE waits. The folders the options dialog derives
  // are saved on closing, and the next start makes what is missing.
  void firstStart() {
    AppState state;
    FakeDropWindow window;
    const Result first = LoadConfiguration(state, window.hooks());
    QVERIFY(!first.ok());
    QCOMPARE(first.error(), QString("Impossible de cr\u00E9er le dossier CONF"));
    QCOMPARE(state.folders.appFolder, GetAppFolder());
    // The settings file is named from the program name, "@", the current user name and ".INI",
    // inside the config folder set in init().
    QCOMPARE(state.folders.settingsFile,
             m_config.path() + "/test_configuration@" + CurrentUserName() + ".INI");
    QCOMPARE(state.folders.root, m_root);
    QCOMPARE(state.folders.data, m_root + "/DATA");
    QCOMPARE(state.folders.conf, m_root + "/CONF/QUORVANE");
    QCOMPARE(state.folders.help, m_root + "/AIDE");
    QVERIFY(isDir(m_root) && isDir(m_root + "/DATA"));
    QVERIFY(!isDir(m_root + "/CONF"));
    QVERIFY(!isDir(m_root + "/AIDE"));
    QCOMPARE(window.autorunRefreshes, 1);
    // No Form1 key exists yet, so the frame is left at its starting value.
    QCOMPARE(window.frame, QRect(662, 813, 219, 195));
    QVERIFY(!QFileInfo::exists(state.folders.settingsFile)); // a load writes nothing

    // Derivation gives the lowercase data, conf and help under the same root; saving them lets the
    // next load make all three, since each is only one level below the existing root.
    ApplyRootFolders(state, DeriveFoldersFromRoot(state.folders.root));
    QVERIFY(SaveConfiguration(state, window.hooks()).ok());

    AppState next;
    QVERIFY(LoadConfiguration(next, window.hooks()).ok());
    QCOMPARE(next.folders.data, m_root + "/data");
    QCOMPARE(next.folders.conf, m_root + "/conf");
    QCOMPARE(next.folders.help, m_root + "/help");
    QVERIFY(isDir(m_root + "/data") && isDir(m_root + "/conf") && isDir(m_root + "/help"));
  }

  void savedFileHoldsTheKeysInOrder() {
    AppState state;
    state.folders.settingsFile = m_config.path() + "/user.INI";
    ApplyRootFolders(state, DeriveFoldersFromRoot("/srv/cabinet"));
    FakeDropWindow window;
    window.autorun = false;
    QVERIFY(SaveConfiguration(state, window.hooks()).ok());
    // Expected bytes: CRLF line endings, the window section named after the program first, then
    // OPTIONS, then DOSSIERS. Form1 is x:y:width:height from the fake frame, and AUTORUN=0 comes
    // from autorun being false.
    QCOMPARE(readBytes(state.folders.settingsFile),
             QByteArray("[test_configuration]\r\nForm1=662:813:219:195\r\n"
                        "[OPTIONS]\r\nAUTORUN=0\r\n"
                        "[DOSSIERS]\r\nROOT=/srv/cabinet\r\nDATA=/srv/cabinet/data\r\n"
                        "CONF=/srv/cabinet/conf\r\nHELP=/srv/cabinet/help\r\n"));
  }

  void loadReadsTheFileAndRestoresTheWindow() {
    const QString ini = UserIniPath();
    const QString root = m_home.path() + "/CABINET";
    // Section and key are written in lower case, yet the load is expected to find them, so the
    // lookup must not depend on case.
    QVERIFY(IniWriteString("dossiers", "root", root, ini).ok());
    QVERIFY(IniWriteString("test_configuration", "Form1", "3000:-20:5000:195", ini).ok());
    AppState state;
    FakeDropWindow window;
    const Result r = LoadConfiguration(state, window.hooks());
    // The defaults follow the root just read; CONF/QUORVANE again has no parent.
    QCOMPARE(state.folders.data, root + "/DATA");
    QCOMPARE(r.error(), QString("Impossible de cr\u00E9er le dossier CONF"));
    // Worked example: the stored 3000:-20:5000:195 in a 1280-wide work area is expected to become
    // x 1280-219=1061, y 0, width 1280 and height 195.
    QCOMPARE(window.frame, QRect(1280 - 219, 0, 1280, 195));
    QVERIFY(isDir(root + "/DATA"));
  }

  // A geometry that is not a number ends the load before the check mark and
  // before any folder is made.
  void badGeometryStopsTheLoad() {
    QVERIFY(IniWriteString("test_configuration", "Form1", "10:haut:300:400", UserIniPath()).ok());
    AppState state;
    FakeDropWindow window;
    const Result r = LoadConfiguration(state, window.hooks());
    QVERIFY(!r.ok());
    QCOMPARE(r.error(), QString("'haut' n'est pas une valeur enti\u00E8re correcte"));
    // The root default is already set when the geometry fails to parse, even though nothing after
    // that point ran.
    QCOMPARE(state.folders.root, m_root);
    QCOMPARE(window.autorunRefreshes, 0);
    QCOMPARE(window.frame, QRect(662, 813, 219, 195));
    QVERIFY(!QFileInfo::exists(m_root));
  }

  void folderErrors_data() {
    // Each row names a path under the home that is made a plain file, the error expected and the
    // folders that must not exist afterwards.
    QTest::addColumn<QString>("blocked"); // made a plain file so the folder cannot be
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("notMade");
    // Folders are made in the order root, data, conf, help, and the load stops at the first
    // failure, so every later folder stays unmade; a blocked help leaves nothing unmade.
    QTest::newRow("root") << "ROOT"
                          << "Impossible de cr\u00E9er le dossier ROOT"
                          << QStringList{"data", "conf", "help"};
    QTest::newRow("data") << "ROOT/data"
                          << "Impossible de cr\u00E9er le dossier DOS_DATA"
                          << QStringList{"conf", "help"};
    QTest::newRow("conf") << "ROOT/conf"
                          << "Impossible de cr\u00E9er le dossier CONF" << QStringList{"help"};
    QTest::newRow("help") << "ROOT/help"
                          << "Impossible de cr\u00E9er le dossier AIDE" << QStringList{};
  }
  void folderErrors() {
    QFETCH(QString, blocked);
    QFETCH(QString, message);
    QFETCH(QStringList, notMade);
    AppState state;
    state.folders.settingsFile = UserIniPath();
    ApplyRootFolders(state, DeriveFoldersFromRoot(m_root));
    // Saving first puts the lowercase derived folders into the settings, so the load below tries
    // those paths.
    QVERIFY(SaveConfiguration(state).ok());
    // Except when the root itself is blocked, the root must exist as a real folder so that the
    // plain file can sit inside it.
    if (blocked != "ROOT")
      QVERIFY(QDir().mkdir(m_root));
    // Worked example: the blocked value "ROOT/data" gives m_home/ROOT/data, a file where the data
    // folder should be.
    QFile file(m_home.path() + "/" + blocked);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const Result r = LoadConfiguration(state);
    QCOMPARE(r.error(), message);
    for (const QString& name : notMade)
      QVERIFY2(!QFileInfo::exists(m_root + "/" + name), qPrintable(name));
  }

  void refusedSaveKeepsTheFile() {
    AppState state;
    state.folders.settingsFile = UserIniPath();
    ApplyRootFolders(state, DeriveFoldersFromRoot("/old"));
    QVERIFY(SaveConfiguration(state).ok());
    const QByteArray before = readBytes(state.folders.settingsFile);
    // Owner read-only, so the next save cannot open the file for writing.
    QVERIFY(QFile::setPermissions(state.folders.settingsFile, QFile::ReadOwner));
    ApplyRootFolders(state, DeriveFoldersFromRoot("/new"));
    FakeDropWindow window;
    const Result r = SaveConfiguration(state, window.hooks());
    // The reason follows a bare \r after the path, as in the other error texts.
    QCOMPARE(r.error(), QString("Impossible d'\u00E9crire dans ") + state.folders.settingsFile +
                            "\rle fichier est en lecture seule");
    QCOMPARE(readBytes(state.folders.settingsFile), before);

    // The parent folder "missing" does not exist, and the save is expected not to create it.
    state.folders.settingsFile = m_config.path() + "/missing/user.INI";
    QCOMPARE(SaveConfiguration(state).error(), QString("Impossible d'\u00E9crire dans ") +
                                                   state.folders.settingsFile +
                                                   "\rle dossier n'existe pas");
    QVERIFY(!QFileInfo::exists(m_config.path() + "/missing"));
  }

  // A settings file saved as "Unicode" by a Windows editor: UTF-16 with its
  // byte-order mark, either order, read as the text it is.
  void utf16SettingsFile_data() {
    QTest::addColumn<bool>("bigEndian");
    QTest::newRow("little-endian") << false;
    QTest::newRow("big-endian") << true;
  }
  void utf16SettingsFile() {
    QFETCH(bool, bigEndian);
    const QString text = "[DOSSIERS]\r\nROOT=" + m_home.path() +
                         "/Cabinet Hélène\r\nDATA=" + m_home.path() + "/Cabinet Hélène/données\r\n";
    // The two bytes of the byte-order mark: FE FF for big-endian, FF FE for little-endian.
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
      // Splits each UTF-16 unit into its two bytes; for example é (U+00E9) has high byte 0x00 and
      // low byte 0xE9, written 00 E9 big-endian or E9 00 little-endian.
      const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
      bytes += bigEndian ? QByteArray{1, high} + low : QByteArray{1, low} + high;
    }
    QFile file(UserIniPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    AppState state;
    (void)LoadConfiguration(state);
    QCOMPARE(state.folders.root, m_home.path() + "/Cabinet Hélène");
    QCOMPARE(state.folders.data, m_home.path() + "/Cabinet Hélène/données");
    QVERIFY(isDir(state.folders.data));
  }

  // A per-user file of random bytes: kept aside under a new name, byte for
  // byte; the user told which file and where it went; no folder made from
  // defaults, nothing saved over it, nothing filed until a data folder is
  // chosen.
  void unreadableSettingsFileIsSetAside() {
    const QString ini = UserIniPath();
    QByteArray garbage;
    // 512 bytes from a fixed formula, so the kept copy can be compared with the original byte for
    // byte.
    for (int i = 0; i < 512; ++i)
      garbage += char((i * 73 + 11) % 256);
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(garbage);
    file.close();

    AppState state;
    const Result loaded = LoadConfiguration(state);
    QVERIFY(!loaded.ok());
    QVERIFY2(loaded.error().startsWith("Le fichier de configuration " + ini + " est illisible"),
             qPrintable(loaded.error()));
    // The set-aside copy is named after the settings file, followed by ".illisible-" and a suffix,
    // in the same folder.
    const QStringList aside =
        QDir(m_config.path()).entryList({QFileInfo(ini).fileName() + ".illisible-*"});
    QCOMPARE(aside.size(), 1);
    const QString kept = m_config.path() + "/" + aside.first();
    QVERIFY2(loaded.error().contains("sous le nom " + kept), qPrintable(loaded.error()));
    QCOMPARE(readBytes(kept), garbage);
    QVERIFY(!QFileInfo::exists(ini));
    // The data folder stays empty rather than falling back to a default, which is why nothing can
    // be filed and no ROOT is made.
    QVERIFY(state.folders.data.isEmpty());
    QVERIFY(!QFileInfo::exists(m_root));

    const Result saved = SaveConfiguration(state);
    QVERIFY(!saved.ok());
    QVERIFY(!QFileInfo::exists(ini));
    QCOMPARE(readBytes(kept), garbage);

    // A second bad file later is kept too, never over the first.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A shorter second bad file must get a name of its own, so the count goes up to 2 and the
    // first copy keeps all 512 bytes.
    file.write(garbage.left(100));
    file.close();
    QVERIFY(!LoadConfiguration(state).ok());
    QCOMPARE(QDir(m_config.path()).entryList({QFileInfo(ini).fileName() + ".illisible-*"}).size(),
             2);
    QCOMPARE(readBytes(kept), garbage);
  }

  void derivedFolders_data() {
    QTest::addColumn<QString>("root");
    QTest::addColumn<QStringList>("folders");
    QTest::newRow("typed root") << "/srv/CABINET"
                                << QStringList{"/srv/CABINET/data", "/srv/CABINET/conf",
                                               "/srv/CABINET/help"};
    // The root is joined to each name with one more "/" and no cleaning, so a trailing separator
    // gives a double slash.
    QTest::newRow("trailing separator kept as typed")
        << "/srv/CABINET/"
        << QStringList{"/srv/CABINET//data", "/srv/CABINET//conf", "/srv/CABINET//help"};
    QTest::newRow("relative") << "cab" << QStringList{"cab/data", "cab/conf", "cab/help"};
  }
  void derivedFolders() {
    QFETCH(QString, root);
    QFETCH(QStringList, folders);
    const RootFolders l = DeriveFoldersFromRoot(root);
    QCOMPARE(l.root, root);
    QCOMPARE((QStringList{l.data, l.conf, l.help}), folders);
    AppState state;
    ApplyRootFolders(state, l);
    // ApplyRootFolders is expected to copy the root and all three derived folders into the state
    // unchanged.
    QCOMPARE((QStringList{state.folders.root, state.folders.data, state.folders.conf,
                          state.folders.help}),
             (QStringList{root} + folders));
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestConfiguration)
#include "test_configuration.moc"
