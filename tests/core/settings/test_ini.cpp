/*
 * Checks the INI layer against a fixture in the format the Windows profile functions write. It
 * covers reads, in-place writes, booleans, dates, sections, deletes, refused writes, SplitText and
 * the saving and restoring of window positions. init() runs before every test and copies the
 * fixture to profile.ini in a temporary folder, so each test starts from the same bytes. Write
 * checks compare whole files byte for byte, against expected contents made by splicing the fixture
 * with replaced().
 */
#include "core/settings/ini_text.h"
#include "core/settings/settings_file.h"
#include "core/settings/settings_paths.h"
#include "core/settings/window_geometry.h"
#include "test_paths.h"

#include "test_main.h"
#include <QFile>
#include <QTemporaryDir>

#include <QTest>

namespace {

// Returning "<missing>" instead of empty bytes makes any comparison fail when the file cannot be
// opened.
QByteArray readBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return QByteArray("<missing>");
  return f.readAll();
}

// Returns void so that QVERIFY and QCOMPARE can return from it on failure. Truncation means
// shorter content leaves nothing of the old file behind.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray fixture() {
  return readBytes(testDataPath("ini/windows_profile.ini"));
}

// Replaces the single occurrence of from. An absent or repeated from aborts the run with qFatal,
// since a splice in the wrong place would make the expected bytes meaningless. The second search
// starts one byte on, so an overlapping repeat also counts.
QByteArray replaced(QByteArray bytes, const QByteArray& from, const QByteArray& to) {
  const qsizetype at = bytes.indexOf(from);
  if (at < 0 || bytes.indexOf(from, at + 1) >= 0)
    qFatal("fixture splice not unique: %s", from.constData());
  return bytes.replace(at, from.size(), to);
}

} // namespace

// m_dir lives as long as the test object, so every test function shares one folder, and m_path
// names the fixture copy inside it.
class TestIni : public QObject {
  Q_OBJECT
  QTemporaryDir m_dir;
  QString m_path;

private slots:
  void init() {
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath("profile.ini");
    // Removing the file first gives a new one even if an earlier test stopped before restoring the
    // permissions it changed.
    QFile::remove(m_path);
    writeBytes(m_path, fixture());
  }

  // A file as the Windows profile functions leave it, with a hand edit or two.
  void readsLikeWindows_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // The default passed to every read, so a row expecting it asserts that the key was not found.
    const QString none = "<default>";
    QTest::newRow("plain") << "Quorvane"
                           << "Form1"
                           << "662:813:219:195";
    QTest::newRow("section and key ignore case") << "quorVANE"
                                                 << "FORM1"
                                                 << "662:813:219:195";
    QTest::newRow("blanks around section, key and value") << "DOSSIERS"
                                                          << "ROOT"
                                                          << "C:\\ROOT";
    // The section and key asked for are trimmed before matching.
    QTest::newRow("asked with blanks") << " DOSSIERS "
                                       << " root "
                                       << "C:\\ROOT";
    QTest::newRow("outer quotes dropped") << "DOSSIERS"
                                          << "DATA"
                                          << "C:\\ROOT\\DATA";
    QTest::newRow("one quote kept") << "DOSSIERS"
                                    << "QUOTE"
                                    << "\"one side";
    QTest::newRow("semicolon and hash inside a value") << "DOSSIERS"
                                                       << "INNER"
                                                       << "a;b # c";
    // A commented-out CONF line gives no key, while a line starting with # is an ordinary key
    // named #HELP.
    QTest::newRow("commented key is absent") << "DOSSIERS"
                                             << "CONF" << none;
    QTest::newRow("hash is no comment") << "DOSSIERS"
                                        << "#HELP"
                                        << "hash starts a key";
    // When a key appears twice in a section, the first value is returned, matched regardless of
    // case.
    QTest::newRow("first duplicate wins") << "DOSSIERS"
                                          << "data"
                                          << "C:\\ROOT\\DATA";
    QTest::newRow("line without = is no key") << "DOSSIERS"
                                              << "no equals sign here" << none;
    QTest::newRow("empty value is a value") << "DOSSIERS"
                                            << "EMPTY"
                                            << "";
    QTest::newRow("tabs are blanks") << "DOSSIERS"
                                     << "TABBED"
                                     << "value with tabs";
    // Keys under a second header with the same name are not found; only the first occurrence of a
    // section is read.
    QTest::newRow("repeated section adds nothing") << "DOSSIERS"
                                                   << "CONF" << none;
    QTest::newRow("windows-1252 text") << "OPTIONS"
                                       << "NOM"
                                       << "H\u00E9l\u00E8ne";
    QTest::newRow("before the first section") << ""
                                              << "stray" << none;
    // A header is named only by its text between the brackets, so asking for the whole line,
    // trailing text included, finds no section.
    QTest::newRow("text after ] ignored") << "DOSSIERS  trailing text"
                                          << "ROOT" << none;
    QTest::newRow("last line without newline") << "LAST"
                                               << "KEY"
                                               << "no final newline";
    QTest::newRow("missing section") << "NOPE"
                                     << "KEY" << none;
    QTest::newRow("missing key") << "LAST"
                                 << "NOPE" << none;
  }
  void readsLikeWindows() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(IniReadString(section, key, "<default>", m_path), expected);
  }

  // Each write changes one line or adds lines; every other byte stays.
  void writesInPlace_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray f = fixture();
    // The key's own spelling and the blanks around it up to = stay. The new value follows =
    // directly, and the old trailing blanks are dropped.
    QTest::newRow("existing key keeps its place and its prefix")
        << "dossiers"
        << "ROOT"
        << "/home/cab/ROOT"
        << replaced(f, "  root  =  C:\\ROOT  \r\n", "  root  =/home/cab/ROOT\r\n");
    QTest::newRow("first duplicate is the one replaced")
        << "DOSSIERS"
        << "DATA"
        << "x" << replaced(f, "DATA=\"C:\\ROOT\\DATA\"", "DATA=x");
    // A new key goes after the section's last key line and before the blank line that follows it.
    // In repeated sections it goes into the first.
    QTest::newRow("new key after the section's last line, before the blank line")
        << "DOSSIERS"
        << "HELP"
        << "/aide"
        << replaced(f, "\tvalue with tabs\t\r\n", "\tvalue with tabs\t\r\nHELP=/aide\r\n");
    QTest::newRow("new key in the first of repeated sections")
        << "DOSSIERS"
        << "CONF"
        << "/conf"
        << replaced(f, "\tvalue with tabs\t\r\n", "\tvalue with tabs\t\r\nCONF=/conf\r\n");
    // When the section ends the file without a final line break, a CRLF is written before the new
    // line.
    QTest::newRow("new key in the last section ends the last line first")
        << "last"
        << "OTHER"
        << "v" << f + "\r\nOTHER=v\r\n";
    QTest::newRow("new section at the end, no blank line") << "NEW"
                                                           << "K"
                                                           << "v" << f + "\r\n[NEW]\r\nK=v\r\n";
    // Each CR and each LF becomes one space, so a CRLF gives two. The value stays on its own line
    // and cannot open a section or add a key.
    QTest::newRow("line breaks in a value become spaces")
        << "LAST"
        << "KEY"
        << "a\r\n[EVIL]\r\nX=1\nb\rc"
        << replaced(f, "KEY=no final newline", "KEY=a  [EVIL]  X=1 b c");
    QTest::newRow("accents written in windows-1252")
        << "OPTIONS"
        << "NOM"
        << "Lef\u00E8vre" << replaced(f, "NOM=H\xe9l\xe8ne", "NOM=Lef\xe8vre");
    QTest::newRow("empty value") << "OPTIONS"
                                 << "SOUSDOS"
                                 << "" << replaced(f, "SOUSDOS=oui", "SOUSDOS=");
  }
  void writesInPlace() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, expected);
    QVERIFY(IniWriteString(section, key, value, m_path).ok());
    QCOMPARE(readBytes(m_path), expected);
    // A read trims the value, so the expected read-back is the written value with each line break
    // as a space and the ends trimmed.
    QString readBack = value;
    readBack.replace('\r', ' ').replace('\n', ' ');
    QCOMPARE(IniReadString(section, key, "<default>", m_path), readBack.trimmed());
  }

  void lineBreakInValueInjectsNoKey() {
    QVERIFY(IniWriteString("IDENTITE", "NOM", "DUPONT\r\n[OPTIONS]\r\nAUTORUN=1", m_path).ok());
    QCOMPARE(IniReadString("IDENTITE", "NOM", "", m_path), "DUPONT  [OPTIONS]  AUTORUN=1");
    // AUTORUN keeps the fixture's own value, proving that the text written into NOM created no
    // key.
    QCOMPARE(IniReadString("OPTIONS", "AUTORUN", "", m_path), "0x1");
  }

  // Sections appear in the order they were first written. A key for an existing section goes at
  // that section's end, even after later sections exist. A new file uses CRLF, and IniWriteDate
  // writes dd/MM/yyyy.
  void newFileGetsSectionsInOrder() {
    const QString path = m_dir.filePath("new/_INDEX.INI");
    QVERIFY(QDir().mkpath(m_dir.filePath("new")));
    QVERIFY(IniWriteString("IDENTITE", "NOM", "DUPONT", path).ok());
    QVERIFY(IniWriteString("FICHIER", "DATE_CREATION", "14/12/2024 09:05:03", path).ok());
    QVERIFY(IniWriteString("IDENTITE", "PRENOM", "MARIE", path).ok());
    QVERIFY(IniWriteDate("IDENTITE", "DATE_NAISS", QDate(1985, 2, 1), path).ok());
    QVERIFY(IniWriteString("DOCUMENTS", "LISTE_PREFIXES", "", path).ok());
    QCOMPARE(readBytes(path), QByteArray("[IDENTITE]\r\nNOM=DUPONT\r\nPRENOM=MARIE\r\n"
                                         "DATE_NAISS=01/02/1985\r\n[FICHIER]\r\n"
                                         "DATE_CREATION=14/12/2024 09:05:03\r\n"
                                         "[DOCUMENTS]\r\nLISTE_PREFIXES=\r\n"));
  }

  // Reads split lines on LF, CR or CRLF, and rewriting K leaves every line ending as it was.
  void lineEndingsReadAndKept_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("afterWrite");
    QTest::newRow("LF") << QByteArray("[A]\nK=1\nL=2\n") << QByteArray("[A]\nK=9\nL=2\n");
    QTest::newRow("CR") << QByteArray("[A]\rK=1\rL=2") << QByteArray("[A]\rK=9\rL=2");
    QTest::newRow("mixed") << QByteArray("[A]\r\nK=1\rL=2\n") << QByteArray("[A]\r\nK=9\rL=2\n");
  }
  void lineEndingsReadAndKept() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, afterWrite);
    writeBytes(m_path, bytes);
    QCOMPARE(IniReadString("a", "l", "", m_path), "2");
    QVERIFY(IniWriteString("A", "K", "9", m_path).ok());
    QCOMPARE(readBytes(m_path), afterWrite);
  }

  // The file is read as UTF-8. The rewrite turns it into UTF-8 with a byte-order mark, because a
  // character already in it has no windows-1252 form. Old lines keep LF, while the added line ends
  // in CRLF.
  void utf8FileReadAndCharacterKeptWhenItCannotBeWindows1252() {
    writeBytes(m_path, "[A]\nNOM=Nguy\xE1\xBB\x85n\n");
    QCOMPARE(IniReadString("A", "NOM", "", m_path), "Nguy\u1EC5n");
    QVERIFY(IniWriteString("A", "PRENOM", "\u00C9lise", m_path).ok());
    QCOMPARE(readBytes(m_path), QByteArray("\xEF\xBB\xBF[A]\nNOM=Nguy\xE1\xBB\x85n\n"
                                           "PRENOM=\xC3\x89lise\r\n"));
    QCOMPARE(IniReadString("A", "PRENOM", "", m_path), "\u00C9lise");
  }

  // The write succeeds with 3000 characters, but a read returns only the first 2047.
  void valueReadUpTo2047Characters() {
    const QString longValue(3000, 'x');
    QVERIFY(IniWriteString("A", "LONG", longValue, m_path).ok());
    QCOMPARE(IniReadString("A", "LONG", "", m_path), QString(2047, 'x'));
  }

  // An absent file gives each default and an empty section, and a delete succeeds without creating
  // the file.
  void missingFileGivesDefaults() {
    const QString path = m_dir.filePath("absent.ini");
    QCOMPARE(IniReadString("A", "K", "dflt", path), "dflt");
    QCOMPARE(IniReadBool("A", "K", true, path), true);
    QVERIFY(IniReadSection("A", path).isEmpty());
    QVERIFY(IniDeleteKey("A", "K", path).ok());
    QVERIFY(!QFile::exists(path));
  }

  void sectionAndDelete() {
    const auto entries = IniReadSection("dossiers", m_path);
    QStringList keys;
    for (const auto& e : entries)
      keys << e.first;
    // Keys come in file order and with their file spelling. The repeated DATA is listed once, and
    // the commented key not at all; its value has the outer quotes dropped.
    QCOMPARE(keys, (QStringList{"root", "DATA", "#HELP", "QUOTE", "INNER", "EMPTY", "TABBED"}));
    QCOMPARE(entries.at(1).second, "C:\\ROOT\\DATA");

    QVERIFY(IniDeleteKey("DOSSIERS", "INNER", m_path).ok());
    // A delete removes the key's line together with its line break and leaves every other byte.
    QCOMPARE(readBytes(m_path), replaced(fixture(), "INNER=a;b # c\r\n", ""));
  }

  // A refused write names the file and leaves what was there.
  void writeRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("read-only file") << "readonly";
    QTest::newRow("missing folder") << "nofolder";
    QTest::newRow("path is a folder") << "folder";
    QTest::newRow("folder is a file") << "notdir";
  }
  // Each kind makes the write fail a different way: a read-only file, a path under a missing
  // folder, a path that is itself a folder, and a path under a plain file.
  void writeRefused() {
    QFETCH(QString, kind);
    QString path = m_path;
    if (kind == "readonly")
      QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ReadGroup));
    else if (kind == "nofolder")
      path = m_dir.filePath("missing/profile.ini");
    else if (kind == "folder")
      QVERIFY(QDir(m_dir.path()).mkpath(path = m_dir.filePath("afolder")));
    else
      path = m_path + "/inner.ini";
    const Result r = IniWriteString("DOSSIERS", "ROOT", "changed", path);
    QVERIFY(!r.ok());
    // Only the start of the message is checked: the text, then the path, then a CR.
    QVERIFY2(r.error().startsWith(QString("Impossible d'\u00E9crire dans ") + path + "\r"),
             qPrintable(r.error()));
    QCOMPARE(readBytes(m_path), fixture());
    // Hidden files are listed too, so a temporary file left by the failed write would show up
    // here. afolder is a folder and is not listed.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"profile.ini"});
    // Restores write permission for the tests that follow. A failed check above returns before
    // this line, which is why init() removes the file first.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
  }

  // The stored text is read as an integer, decimal with an optional sign or hexadecimal after 0x,
  // and is true when non-zero. Text that is not a whole integer within range gives the default, so
  // the two columns differ.
  void booleans_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("whenDefaultFalse");
    QTest::addColumn<bool>("whenDefaultTrue");
    QTest::newRow("1") << "1" << true << true;
    QTest::newRow("0") << "0" << false << false;
    QTest::newRow("any non-zero") << "-7" << true << true;
    QTest::newRow("plus sign") << "+2" << true << true;
    QTest::newRow("blanks around") << "  1  " << true << true;
    // Outer quotes are dropped before parsing, as for any read.
    QTest::newRow("quoted") << "\"1\"" << true << true;
    QTest::newRow("hex one") << "0x1" << true << true;
    QTest::newRow("hex zero") << "0X00" << false << false;
    QTest::newRow("hex letters") << "0xfF" << true << true;
    QTest::newRow("bare 0x") << "0x" << false << true;
    QTest::newRow("bad hex") << "0xZ" << false << true;
    QTest::newRow("oui") << "oui" << false << true;
    QTest::newRow("true is no integer") << "true" << false << true;
    QTest::newRow("empty") << "" << false << true;
    QTest::newRow("decimal with text") << "1a" << false << true;
    QTest::newRow("too large for an integer") << "99999999999" << false << true;
  }
  void booleans() {
    QFETCH(QString, stored);
    QFETCH(bool, whenDefaultFalse);
    QFETCH(bool, whenDefaultTrue);
    QVERIFY(IniWriteString("OPTIONS", "FLAG", stored, m_path).ok());
    QCOMPARE(IniReadBool("OPTIONS", "FLAG", false, m_path), whenDefaultFalse);
    QCOMPARE(IniReadBool("OPTIONS", "FLAG", true, m_path), whenDefaultTrue);
  }

  void booleansWritten() {
    QVERIFY(IniWriteBool("OPTIONS", "SOUSDOS", true, m_path).ok());
    QCOMPARE(IniReadString("OPTIONS", "SOUSDOS", "", m_path), "1");
    QVERIFY(IniWriteBool("OPTIONS", "SOUSDOS", false, m_path).ok());
    QCOMPARE(IniReadString("OPTIONS", "SOUSDOS", "", m_path), "0");
  }

  void splitText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("geometry") << "662:813:219:195"
                              << ":" << QStringList{"662", "813", "219", "195"};
    QTest::newRow("empty inner part kept") << "1:2::4"
                                           << ":" << QStringList{"1", "2", "", "4"};
    // Only one trailing empty part is dropped, so "::" gives two empty parts, not three.
    QTest::newRow("trailing separator") << "1:2:"
                                        << ":" << QStringList{"1", "2"};
    QTest::newRow("leading separator") << ":1"
                                       << ":" << QStringList{"", "1"};
    QTest::newRow("only separators") << "::"
                                     << ":" << QStringList{"", ""};
    // An empty separator returns the text whole, and empty text returns no parts.
    QTest::newRow("empty separator") << "abc"
                                     << "" << QStringList{"abc"};
    QTest::newRow("empty text") << ""
                                << ":" << QStringList{};
    QTest::newRow("empty text and separator") << ""
                                              << "" << QStringList{};
    // Matches are taken left to right without overlap, so the first two of the three dashes split
    // and -c remains.
    QTest::newRow("longer separator") << "a--b---c"
                                      << "--" << QStringList{"a", "b", "-c"};
  }
  void splitText() {
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QStringList, parts);
    QCOMPARE(SplitText(text, separator), parts);
  }

  void geometry_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QRect>("current");
    QTest::addColumn<QRect>("expected");
    const QRect drop(662, 813, 219, 195);
    QTest::newRow("as stored") << "100:200:300:400" << drop << QRect(100, 200, 300, 400);
    // Positions are stored as left:top:width:height on a 1280 x 1024 work area. A left past 1280
    // becomes 1280 - 219, using the current width, while the stored width of 500 is kept.
    QTest::newRow("left beyond the work area uses the old width")
        << "3000:10:500:195" << drop << QRect(1280 - 219, 10, 500, 195);
    QTest::newRow("left on the edge stays")
        << "1280:10:219:195" << drop << QRect(1280, 10, 219, 195);
    // A negative top is raised to 0, while a negative left and a top below the bottom both stay.
    QTest::newRow("negative top") << "10:-20:219:195" << drop << QRect(10, 0, 219, 195);
    QTest::newRow("negative left kept") << "-50:10:219:195" << drop << QRect(-50, 10, 219, 195);
    QTest::newRow("width capped") << "0:0:5000:195" << drop << QRect(0, 0, 1280, 195);
    QTest::newRow("height capped") << "0:0:219:4000" << drop << QRect(0, 0, 219, 1024);
    QTest::newRow("below the bottom kept") << "0:3000:219:195" << drop << QRect(0, 3000, 219, 195);
    QTest::newRow("extra parts ignored") << "1:2:3:4:5" << drop << QRect(1, 2, 3, 4);
    QTest::newRow("fewer than four parts: unchanged") << "1:2:3" << drop << drop;
    // SplitText drops the trailing empty part, leaving three parts, so this counts as too few.
    QTest::newRow("trailing separator: unchanged") << "1:2:3:" << drop << drop;
    QTest::newRow("empty: unchanged") << "" << drop << drop;
  }
  void geometry() {
    QFETCH(QString, stored);
    QFETCH(QRect, current);
    QFETCH(QRect, expected);
    QRect restored;
    QVERIFY(ApplyFormPosition(stored, current, QSize(1280, 1024), &restored).ok());
    QCOMPARE(restored, expected);
  }

  void geometryNotAnInteger_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("part");
    QTest::newRow("letters") << "10:abc:300:400"
                             << "abc";
    // SplitText keeps an empty inner part, so it gets parsed and fails like letters would. The
    // error quotes that part, and the output rectangle is left untouched.
    QTest::newRow("empty part") << "1:2::4"
                                << "";
    QTest::newRow("decimal point") << "1.5:2:3:4"
                                   << "1.5";
  }
  void geometryNotAnInteger() {
    QFETCH(QString, stored);
    QFETCH(QString, part);
    QRect restored(1, 1, 1, 1);
    const Result r = ApplyFormPosition(stored, QRect(0, 0, 10, 10), QSize(800, 600), &restored);
    QVERIFY(!r.ok());
    QCOMPARE(r.error(), QString("'%1' n'est pas une valeur enti\u00E8re correcte").arg(part));
    QCOMPARE(restored, QRect(1, 1, 1, 1));
  }

  void geometrySavedAndRestored() {
    const QString section = GetExeBaseName(false);
    // Saving writes the rectangle as given, unclamped, under the section named by
    // GetExeBaseName(false).
    QVERIFY(SaveFormPosition("Form1", QRect(3000, -20, 219, 195), m_path).ok());
    QCOMPARE(IniReadString(section, "Form1", "", m_path), "3000:-20:219:195");
    QRect restored;
    QVERIFY(
        RestoreFormPosition("form1", QRect(5, 5, 219, 100), QSize(1280, 1024), &restored, m_path)
            .ok());
    // Restoring finds the key whatever its case and clamps it: left 3000 gives 1280 - 219 = 1061,
    // and top -20 gives 0.
    QCOMPARE(restored, QRect(1061, 0, 219, 195));
    // A missing key restores the window where it stands.
    QVERIFY(
        RestoreFormPosition("Frm_VISUDOC", QRect(5, 6, 7, 8), QSize(1280, 1024), &restored, m_path)
            .ok());
    QCOMPARE(restored, QRect(5, 6, 7, 8));
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestIni)
#include "test_ini.moc"
