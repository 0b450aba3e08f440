/*
 * Checks XdgAutostart, which adds, removes and reads a desktop entry file named after the key
 * under the XDG config folder's autostart directory. init points XDG_CONFIG_HOME at a fresh
 * temporary folder before each test row, so every row starts from its own empty tree. messages
 * covers the reply and the file left for each starting state, fullDiskKeepsTheOldEntry makes the
 * write fail through FileSizeLimit, isAutorunFollowsTheEntry checks what counts as enabled, and
 * execQuoting checks how the program path is escaped in the Exec line.
 */
#include "file_size_limit.h"
#include "platform/autostart/autostart_xdg.h"
#include "test_files.h"

#include "test_main.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QTest>

namespace {

const QString kName = QStringLiteral("QUORVANE");
const QString kProgram = QStringLiteral("/opt/quorvane/quorvane");

// Builds an entry with a comment line and a quoted Exec line; extra lines are appended after Exec.
QByteArray EntryFor(const QString& program, const QByteArray& extra = QByteArray()) {
  return "[Desktop Entry]\nType=Application\nName=QUORVANE\n# ajouté à la main\nExec=\"" +
         program.toUtf8() + "\"\n" + extra;
}

} // namespace

class TestAutostartXdg : public QObject {
  Q_OBJECT

private slots:
  void init() {
    // Resetting the pointer deletes the previous QTemporaryDir, which removes its folder.
    m_root.reset(new QTemporaryDir);
    QVERIFY(m_root->isValid());
    // The variable must be set before any XdgAutostart is built in the test.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_root->path()));
    m_entry = m_root->filePath(QStringLiteral("autostart/QUORVANE.desktop"));
  }

  // What each click on the menu item shows and leaves on disk.
  void messages_data() {
    QTest::addColumn<QString>("before"); // none, same, moved, hidden, nofolder, blocked
    QTest::addColumn<bool>("set");
    QTest::addColumn<bool>("show");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("entryAfter");

    const QString started =
        QStringLiteral("QUORVANE sera désormais lancé automatiquement au démarrage de la session");
    // With show true, writing a new entry returns the message; the silent row below writes it
    // without one.
    QTest::newRow("set, no entry") << "none" << true << true << started << "" << true;
    QTest::newRow("set, no entry, silent") << "none" << true << false << ""
                                           << "" << true;
    // An entry already running this program is left alone: no message even with show, and the file
    // bytes are checked unchanged below.
    QTest::newRow("set, already there: nothing written or shown") << "same" << true << true << ""
                                                                  << "" << true;
    QTest::newRow("set, program moved") << "moved" << true << true << started << "" << true;
    // An entry with Hidden=true is rewritten like a missing one.
    QTest::newRow("set, entry turned off by the desktop")
        << "hidden" << true << true << started << "" << true;
    // With a file where the autostart folder should be, the entry cannot be written and the error
    // names the key.
    QTest::newRow("set, cannot write")
        << "blocked" << true << true << ""
        << "Echec à la définition des données pour 'QUORVANE'" << false;
    QTest::newRow("remove, present") << "same" << false << true << "Clé effacée: QUORVANE"
                                     << "" << false;
    QTest::newRow("remove, present, silent") << "same" << false << false << ""
                                             << "" << false;
    QTest::newRow("remove, absent") << "none" << false << true << "Clé Non Trouvée: QUORVANE"
                                    << "" << false;
    QTest::newRow("remove, absent, silent") << "none" << false << false << ""
                                            << "" << false;
    // This row expects the message even though show is false.
    QTest::newRow("remove, no autostart folder")
        << "nofolder" << false << false << "Clé non trouvée"
        << "" << false;
  }
  void messages() {
    QFETCH(QString, before);
    QFETCH(bool, set);
    QFETCH(bool, show);
    QFETCH(QString, message);
    QFETCH(QString, error);
    QFETCH(bool, entryAfter);

    // none creates an empty autostart folder, while nofolder creates nothing at all.
    if (before == QLatin1String("none")) {
      QDir().mkpath(m_root->filePath(QStringLiteral("autostart")));
    } else if (before == QLatin1String("same")) {
      WriteFile(m_entry, EntryFor(kProgram));
    } else if (before == QLatin1String("moved")) {
      WriteFile(m_entry, EntryFor(QStringLiteral("/ancien/quorvane")));
    } else if (before == QLatin1String("hidden")) {
      WriteFile(m_entry, EntryFor(kProgram, "Hidden=true\n"));
    } else if (before == QLatin1String("blocked")) {
      WriteFile(m_root->filePath(QStringLiteral("autostart")), "un fichier, pas un dossier");
    }
    // Read before the call (empty when there is no file), to check that the same entry is not
    // rewritten.
    const QByteArray contentBefore = ReadFile(m_entry);

    XdgAutostart autostart(kProgram);
    const AutostartReply reply =
        set ? autostart.enable(kName, kProgram, show) : autostart.disable(kName, show);

    QCOMPARE(reply.message, message);
    QCOMPARE(reply.result.error(), error);
    QCOMPARE(QFileInfo::exists(m_entry), entryAfter);
    if (set && error.isEmpty()) {
      QVERIFY(autostart.isEnabled(kName));
      // entryCommand gives the Exec value as written, quotes included.
      QCOMPARE(autostart.entryCommand(kName), QStringLiteral("\"/opt/quorvane/quorvane\""));
    }
    if (before == QLatin1String("same") && set) {
      QCOMPARE(ReadFile(m_entry), contentBefore);
    }
  }

  // A disk that fills up while the new entry is written: the old entry
  // stays whole and the failure is said.
  void fullDiskKeepsTheOldEntry() {
    const QByteArray before = EntryFor(QStringLiteral("/ancien/quorvane"), QByteArray(300, '#'));
    WriteFile(m_entry, before);
    XdgAutostart autostart(kProgram);
    AutostartReply reply;
    {
      // The limit holds only for the enable call and is released before the files are read back.
      FileSizeLimit limit(64);
      QVERIFY(limit.ok());
      reply = autostart.enable(kName, kProgram, true);
    }
    QCOMPARE(reply.result.error(),
             QStringLiteral("Echec à la définition des données pour 'QUORVANE'"));
    QCOMPARE(ReadFile(m_entry), before);
    // Listing hidden files too shows that no temporary file was left beside the entry.
    QCOMPARE(
        QDir(m_root->filePath(QStringLiteral("autostart"))).entryList(QDir::Files | QDir::Hidden),
        QStringList{QStringLiteral("QUORVANE.desktop")});
  }

  // The check mark follows the entry: on only when it runs this very program
  // and the desktop has not turned it off.
  void isAutorunFollowsTheEntry_data() {
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("expected");
    QTest::newRow("this program") << EntryFor(kProgram) << true;
    QTest::newRow("another path") << EntryFor(QStringLiteral("/ancien/quorvane")) << false;
    // The program path is compared case-sensitively.
    QTest::newRow("case differs") << EntryFor(QStringLiteral("/opt/Quorvane/quorvane")) << false;
    // An unquoted Exec value does not count, even with the right path.
    QTest::newRow("unquoted") << QByteArray("[Desktop Entry]\nExec=/opt/quorvane/quorvane\n")
                              << false;
    QTest::newRow("Hidden=true") << EntryFor(kProgram, "Hidden=true\n") << false;
    QTest::newRow("GNOME switch off")
        << EntryFor(kProgram, "X-GNOME-Autostart-enabled=false\n") << false;
    // Only Exec in the [Desktop Entry] group counts.
    QTest::newRow("Exec in another group")
        << QByteArray("[Desktop Action x]\nExec=\"/opt/quorvane/quorvane\"\n") << false;
    QTest::newRow("no entry") << QByteArray() << false;
  }
  void isAutorunFollowsTheEntry() {
    QFETCH(QByteArray, entry);
    QFETCH(bool, expected);
    if (!entry.isEmpty()) {
      WriteFile(m_entry, entry);
    }
    QCOMPARE(XdgAutostart(kProgram).isEnabled(kName), expected);
  }

  // The Exec line as the desktop-entry format wants it: the argument quoted,
  // " ` $ \ escaped inside the quotes, % doubled, then backslashes doubled
  // again by the string escaping of the file.
  void execQuoting_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("execLine");
    QTest::newRow("plain") << "/usr/bin/quorvane" << QByteArray("Exec=\"/usr/bin/quorvane\"");
    // Spaces and accents stay as they are inside the quotes.
    QTest::newRow("spaces and accents")
        << "/home/sécrétariat/Mes programmes/quorvane"
        << QByteArray("Exec=\"/home/sécrétariat/Mes programmes/quorvane\"");
    // A quote becomes \" inside the quotes, then its backslash is doubled by the file escaping,
    // giving \\" in the file.
    QTest::newRow("quotes") << "/opt/le \"bon\" dossier/quorvane"
                            << QByteArray("Exec=\"/opt/le \\\\\"bon\\\\\" dossier/quorvane\"");
    // Backtick and dollar get the same two-step escape as a quote, while % is only doubled.
    QTest::newRow("backtick, dollar, percent")
        << "/opt/a`b$c%d/quorvane" << QByteArray("Exec=\"/opt/a\\\\`b\\\\$c%%d/quorvane\"");
    // One backslash becomes two inside the quotes, then four after the file escaping.
    QTest::newRow("backslash") << "/opt/a\\b/quorvane"
                               << QByteArray("Exec=\"/opt/a\\\\\\\\b/quorvane\"");
  }
  void execQuoting() {
    QFETCH(QString, program);
    QFETCH(QByteArray, execLine);
    XdgAutostart autostart(program);
    const AutostartReply reply = autostart.enable(kName, program, false);
    QVERIFY(reply.result.ok());
    const QList<QByteArray> lines = ReadFile(m_entry).split('\n');
    QVERIFY2(lines.contains(execLine), ReadFile(m_entry).constData());
    QVERIFY(lines.contains("[Desktop Entry]"));
    QVERIFY(lines.contains("Type=Application"));
    // Read back, the entry is recognised as running this program.
    QVERIFY(autostart.isEnabled(kName));
    // A path that differs by one character is not recognised, so the match is exact.
    QVERIFY(!XdgAutostart(program + QLatin1Char('x')).isEnabled(kName));
  }

private:
  // Recreated by init for each row; holds the folder that XDG_CONFIG_HOME points to.
  std::unique_ptr<QTemporaryDir> m_root;
  QString m_entry;
};

// The autostart tests need no GUI, so the GUI-less test main runs them.
QUORVANE_GUILESS_TEST_MAIN(TestAutostartXdg)
#include "test_autostart_xdg.moc"
