/*
 * Tests how LinuxShellServices turns open, find and scanner requests into ProgramLaunch values. A
 * finder lambda says which programs are installed, and a starter lambda records each launch or
 * refuses it instead of running it. init builds a fresh temporary root before each test, holding a
 * patient folder with a PDF and an executable script. Table rows write "@" for that root, and the
 * test functions replace it before comparing. Describe flattens a launch so that a whole launch is
 * checked in one comparison. Two tests instead use the real starter or the factory's services,
 * with PATH pointed at a written xdg-open script and restored right after the call.
 */
#include "platform/desktop/desktop_windows_x11.h"
#include "platform/platform_services.h"
#include "platform/shell/shell_linux.h"
#include "recording_platform.h"
#include "test_files.h"

#include "test_main.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QTest>

namespace {

// A desktop where exactly these programs are installed.
LinuxShellServices::Finder Installed(const QStringList& programs) {
  // Only listed names resolve, to "/usr/bin/" plus the name; any other name gives an empty string.
  // For example, Installed({"gedit"}) maps "gedit" to "/usr/bin/gedit" and "xdg-open" to an empty
  // string.
  return [programs](const QString& name) {
    return programs.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
  };
}

// An empty optional reads "(nothing)", so a row can expect that no launch is made. Empty fields
// stay in the text: a folder opened with no working folder reads "/usr/bin/xdg-open [@/X] in
// shows @/X", with two spaces where the working folder would go.
QString Describe(const std::optional<ProgramLaunch>& launch) {
  if (!launch) {
    return QStringLiteral("(nothing)");
  }
  return launch->program + QStringLiteral(" [") + launch->arguments.join(QStringLiteral("|")) +
         QStringLiteral("] in ") + launch->workingFolder + QStringLiteral(" shows ") +
         launch->openedFolder;
}

} // namespace

class TestShellLinux : public QObject {
  Q_OBJECT

private slots:
  // Qt runs init before every test function and every data row, so each one gets a new root;
  // resetting the unique_ptr deletes the previous directory and everything in it.
  void init() {
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_root = m_dir->path();
    // The folder and its PDF serve the folder and document rows; "missing document" relies on
    // DATA/absent.pdf never being written.
    WriteFile(m_root + QStringLiteral("/DATA/DUPONT MARIE 03-04-1980/lettre.pdf"), "%PDF");
    WriteFile(m_root + QStringLiteral("/programme.sh"), "#!/bin/sh\n");
    // The owner gets execute permission so the row "an executable file is opened, never run"
    // really tests an executable: it must still go to xdg-open as a document.
    QFile::setPermissions(m_root + QStringLiteral("/programme.sh"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  // What each open request starts, on desktops with different programs.
  void openTable_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QString>("workingFolder"); // "@" stands for the temporary root
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("expected"); // as Describe() writes it, "@" for the root

    const QStringList desktop = {QStringLiteral("xdg-open"), QStringLiteral("gedit"),
                                 QStringLiteral("lowriter")};
    // The name is matched regardless of case, as the next row's "notepad.exe" shows. With
    // xdg-open, the memo is joined to the working folder and the launch carries no working folder;
    // without it, mousepad is run inside the working folder.
    QTest::newRow("memo: the text file with the desktop's editor")
        << "NOTEPAD.EXE"
        << "_MEMO.TXT"
        << "@" << desktop << "/usr/bin/xdg-open [@/_MEMO.TXT] in  shows ";
    QTest::newRow("memo without xdg-open: an editor found")
        << "notepad.exe"
        << "_MEMO.TXT"
        << "@" << QStringList{QStringLiteral("mousepad")}
        << "/usr/bin/mousepad [@/_MEMO.TXT] in @ shows ";
    // A full Windows path to notepad maps to the same editor; with no parameters, gedit starts
    // with no arguments rather than going through xdg-open.
    QTest::newRow("notepad with a Windows path, no file")
        << "C:\\WINDOWS\\NOTEPAD.EXE"
        << ""
        << "" << desktop << "/usr/bin/gedit [] in  shows ";
    QTest::newRow("word processor: LibreOffice Writer")
        << "WRITE.EXE"
        << ""
        << "" << desktop << "/usr/bin/lowriter [] in  shows ";
    // With no lowriter installed but libreoffice present, the Writer module is asked for with the
    // --writer argument.
    QTest::newRow("word processor through libreoffice")
        << "WRITE.EXE"
        << ""
        << "" << QStringList{QStringLiteral("libreoffice")}
        << "/usr/bin/libreoffice [--writer] in  shows ";
    QTest::newRow("no word processor installed")
        << "WRITE.EXE"
        << ""
        << "" << QStringList{QStringLiteral("xdg-open")} << "(nothing)";
    // Only a folder fills the "shows" part; the document rows that follow leave it empty.
    QTest::newRow("folder: the file manager, remembered")
        << "@/DATA/DUPONT MARIE 03-04-1980"
        << ""
        << "" << desktop
        << "/usr/bin/xdg-open [@/DATA/DUPONT MARIE 03-04-1980] in  shows @/DATA/DUPONT MARIE "
           "03-04-1980";
    QTest::newRow("document")
        << "@/DATA/DUPONT MARIE 03-04-1980/lettre.pdf"
        << ""
        << "" << desktop
        << "/usr/bin/xdg-open [@/DATA/DUPONT MARIE 03-04-1980/lettre.pdf] in  shows ";
    // A relative target is resolved against the working folder, yet the launch itself carries no
    // working folder.
    QTest::newRow("document relative to the working folder")
        << "DATA/DUPONT MARIE 03-04-1980/lettre.pdf"
        << ""
        << "@" << desktop
        << "/usr/bin/xdg-open [@/DATA/DUPONT MARIE 03-04-1980/lettre.pdf] in  shows ";
    // With nothing installed, the expected program part is empty, and the document is still the
    // only argument.
    QTest::newRow("document without xdg-open: Qt asks the desktop")
        << "@/DATA/DUPONT MARIE 03-04-1980/lettre.pdf"
        << ""
        << "" << QStringList() << " [@/DATA/DUPONT MARIE 03-04-1980/lettre.pdf] in  shows ";
    QTest::newRow("an executable file is opened, never run")
        << "@/programme.sh"
        << ""
        << "" << desktop << "/usr/bin/xdg-open [@/programme.sh] in  shows ";
    QTest::newRow("missing document") << "@/DATA/absent.pdf"
                                      << ""
                                      << "" << desktop << "(nothing)";
    QTest::newRow("Windows program without equivalent") << "CALC.EXE"
                                                        << ""
                                                        << "" << desktop << "(nothing)";
    // Parameters are split like a command line: the quotes group "scan 1.png" into one argument,
    // and "$(reboot)" stays literal text because no shell reads it.
    QTest::newRow("program by name, arguments split without a shell")
        << "gimp"
        << "-n \"scan 1.png\" $(reboot)"
        << "@" << QStringList{QStringLiteral("gimp")}
        << "/usr/bin/gimp [-n|scan 1.png|$(reboot)] in @ shows ";
    QTest::newRow("empty target") << ""
                                  << ""
                                  << "" << desktop << "(nothing)";
  }
  // The starter lambda accepts any launch, and only resolveOpen's returned launch is compared.
  void openTable() {
    QFETCH(QString, target);
    QFETCH(QString, parameters);
    QFETCH(QString, workingFolder);
    QFETCH(QStringList, installed);
    QFETCH(QString, expected);
    // QString::replace changes every '@', so a row may use the root several times.
    target.replace(QLatin1Char('@'), m_root);
    workingFolder.replace(QLatin1Char('@'), m_root);
    expected.replace(QLatin1Char('@'), m_root);
    LinuxShellServices shell(
        nullptr, [](const ProgramLaunch&) { return true; }, Installed(installed));
    QCOMPARE(Describe(shell.resolveOpen(target, parameters, workingFolder)), expected);
  }

  // Notepad offers to create a missing file; the memo opens on the first day.
  void memoIsCreatedWhenMissing() {
    LinuxShellServices shell(
        nullptr, [](const ProgramLaunch&) { return true; },
        Installed({QStringLiteral("xdg-open")}));
    QVERIFY(!QFileInfo::exists(m_root + QStringLiteral("/_MEMO.TXT")));
    // The request itself creates the missing memo: it is absent before the call and an empty file
    // after it, so the editor opens an existing file.
    QVERIFY(shell.resolveOpen(QStringLiteral("NOTEPAD.EXE"), QStringLiteral("_MEMO.TXT"), m_root));
    QCOMPARE(QFileInfo(m_root + QStringLiteral("/_MEMO.TXT")).size(), 0);
  }

  void findTable_data() {
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("expected");
    // catfish gets the folder as its argument and its working folder, and it is chosen even though
    // xdg-open is installed. mate-search-tool gets the folder as --path=. With neither installed,
    // the folder is simply opened, so "shows" is filled.
    QTest::newRow("catfish") << QStringList{QStringLiteral("catfish"), QStringLiteral("xdg-open")}
                             << "/usr/bin/catfish [@/DATA] in @/DATA shows ";
    QTest::newRow("mate search tool")
        << QStringList{QStringLiteral("mate-search-tool")}
        << "/usr/bin/mate-search-tool [--path=@/DATA] in @/DATA shows ";
    QTest::newRow("no search tool: the folder")
        << QStringList{QStringLiteral("xdg-open")} << "/usr/bin/xdg-open [@/DATA] in  shows @/DATA";
  }
  void findTable() {
    QFETCH(QStringList, installed);
    QFETCH(QString, expected);
    expected.replace(QLatin1Char('@'), m_root);
    LinuxShellServices shell(
        nullptr, [](const ProgramLaunch&) { return true; }, Installed(installed));
    // The trailing slash passed here is absent from every expected row ("@/DATA", not "@/DATA/").
    QCOMPARE(Describe(shell.resolveFind(m_root + QStringLiteral("/DATA/"))), expected);
  }

  // Opening a folder starts one program and tells the desktop windows, so
  // that "close the folder windows" finds a window titled with its name.
  void openingAFolderIsRemembered() {
    // The desktop windows record the folders the shell reports, and the starter keeps every launch
    // it is given.
    RecordingDesktopWindows windows;
    QList<ProgramLaunch> started;
    LinuxShellServices shell(
        &windows,
        [&](const ProgramLaunch& launch) {
          started << launch;
          return true;
        },
        Installed({QStringLiteral("xdg-open")}));
    const QString folder = m_root + QStringLiteral("/DATA/DUPONT MARIE 03-04-1980");
    shell.open(folder);
    shell.open(folder + QStringLiteral("/lettre.pdf"));
    // Both requests launch something, but only the folder is reported; opening the PDF inside it
    // reports nothing.
    QCOMPARE(started.size(), 2);
    QCOMPARE(windows.openedFolders, QStringList{folder});
  }

  // Each row gives the configured program, the installed programs, what the starter returns, the
  // program expected to start (empty for none), and the exact error text (empty on success).
  void scanner_data() {
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<bool>("startWorks");
    QTest::addColumn<QString>("started");
    QTest::addColumn<QString>("error");
    const QStringList all = {QStringLiteral("simple-scan"), QStringLiteral("skanlite"),
                             QStringLiteral("gscan2pdf")};
    QTest::newRow("first usual program") << "" << all << true << "/usr/bin/simple-scan"
                                         << "";
    QTest::newRow("next usual program")
        << "" << QStringList{QStringLiteral("gscan2pdf")} << true << "/usr/bin/gscan2pdf"
        << "";
    QTest::newRow("configured by name")
        << "xsane" << QStringList{QStringLiteral("xsane")} + all << true << "/usr/bin/xsane"
        << "";
    QTest::newRow("configured by path") << "@/programme.sh" << all << true << "@/programme.sh"
                                        << "";
    // A configured Windows path is dropped without an error, and the first usual program starts
    // instead.
    QTest::newRow("Windows organiser left in the settings")
        << "C:\\Program Files\\pfu\\scansnap\\organizer\\pfussorg.exe" << all << true
        << "/usr/bin/simple-scan"
        << "";
    QTest::newRow("none installed")
        << "" << QStringList() << true << ""
        << "Aucun programme de numérisation n'est installé (simple-scan, "
           "skanlite ou gscan2pdf).";
    QTest::newRow("configured missing, none installed")
        << "xsane" << QStringList() << true << ""
        << "Le programme de numérisation « xsane » est introuvable et aucun des programmes "
           "habituels (simple-scan, skanlite ou gscan2pdf) n'est installé.";
    // A refused start still counts as one attempt, and the error names the full path that was
    // tried.
    QTest::newRow("start refused") << "" << all << false << "/usr/bin/simple-scan"
                                   << "Le programme de numérisation « /usr/bin/simple-scan » n'a "
                                      "pas pu être lancé.";
  }
  void scanner() {
    QFETCH(QString, configured);
    QFETCH(QStringList, installed);
    QFETCH(bool, startWorks);
    QFETCH(QString, started);
    QFETCH(QString, error);
    configured.replace(QLatin1Char('@'), m_root);
    started.replace(QLatin1Char('@'), m_root);
    QStringList programs;
    // The starter's answer comes only from the row, so the error text depends on startWorks and on
    // what is found.
    LinuxShellServices shell(
        nullptr,
        [&](const ProgramLaunch& launch) {
          programs << launch.program;
          return startWorks;
        },
        Installed(installed));
    const Result result = shell.openScannerProgram(configured);
    QCOMPARE(result.error(), error);
    // At most one start is expected: none when nothing is found, and exactly one otherwise, even
    // when it is refused. The next usual program is not tried.
    QCOMPARE(programs, started.isEmpty() ? QStringList() : QStringList{started});
  }

  // The real starter, with a stand-in xdg-open on PATH: the path reaches it
  // as one argument, whatever it holds, and no shell ever reads it.
  void realLaunchPassesOneArgument() {
    // The written xdg-open prints its argument count, then each argument on its own line, into
    // args.txt.
    const QString bin = m_root + QStringLiteral("/bin");
    const QString record = m_root + QStringLiteral("/args.txt");
    WriteFile(bin + QStringLiteral("/xdg-open"),
              "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + QFile::encodeName(record) + "\"\n");
    QFile::setPermissions(bin + QStringLiteral("/xdg-open"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    // The script folder comes first on PATH so that its xdg-open is found before a system one.
    // PATH is restored as soon as open returns, so only that call sees the change.
    qputenv("PATH", QFile::encodeName(bin) + ":/usr/bin:/bin");
    // The name holds a command substitution, backticks, a semicolon and an accented letter; a
    // shell reading it would run touch and create "pwned".
    const QString document = m_root + QStringLiteral("/scan $(touch pwned) `id`; échographie.pdf");
    WriteFile(document, "%PDF");

    LinuxShellServices shell;
    shell.open(document);
    qputenv("PATH", oldPath);

    // The launch does not finish within open, so the test polls for up to 10 s until the record
    // file has content.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(record).size() > 0, 10000);
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // "1" followed by the exact path means the path arrived as one argument, byte for byte.
    QCOMPARE(QString::fromUtf8(file.readAll()),
             QStringLiteral("1\n") + document + QLatin1Char('\n'));
    // The check covers both the root and the test's current directory, because a shell's touch
    // would create the file in whichever working directory it ran in.
    QVERIFY(!QFileInfo::exists(m_root + QStringLiteral("/pwned")));
    QVERIFY(!QFileInfo::exists(QDir::currentPath() + QStringLiteral("/pwned")));
  }

  // The services the program runs with, the shell telling the desktop
  // windows which folders it opened.
  void factoryGivesEveryService() {
    // The factory must fill all four services, with X11 desktop windows and the Linux shell.
    PlatformServices services = CreatePlatformServices();
    QVERIFY(services.shell && services.autostart && services.windows && services.word);
    auto* windows = dynamic_cast<X11DesktopWindows*>(services.windows.get());
    QVERIFY(windows);
    QVERIFY(dynamic_cast<LinuxShellServices*>(services.shell.get()));
    // A stand-in file manager, so that nothing real opens.
    const QString bin = m_root + QStringLiteral("/bin");
    WriteFile(bin + QStringLiteral("/xdg-open"), "#!/bin/sh\n");
    QFile::setPermissions(bin + QStringLiteral("/xdg-open"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    // Here PATH holds only the script folder, so no other xdg-open can be found.
    qputenv("PATH", QFile::encodeName(bin));
    services.shell->open(m_root + QStringLiteral("/DATA/DUPONT MARIE 03-04-1980"));
    qputenv("PATH", oldPath);
    // The shell from the factory reports the opened folder to the same windows object the factory
    // returned.
    QCOMPARE(windows->openedFolders(),
             QStringList{m_root + QStringLiteral("/DATA/DUPONT MARIE 03-04-1980")});
  }

private:
  // m_dir owns the root of the current test and is replaced in init; m_root keeps its path for
  // building file names.
  std::unique_ptr<QTemporaryDir> m_dir;
  QString m_root;
};

QUORVANE_GUILESS_TEST_MAIN(TestShellLinux)
#include "test_shell_linux.moc"
