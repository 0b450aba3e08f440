#include "core/patients/folder_name_index.h"
#include "core/patients/folder_search.h"
#include "core/text/name_key.h"
#include "test_main.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Path(const QString& folder, const QByteArray& name) {
  return QFile::encodeName(folder) + '/' + name;
}

// A reading that, once held, takes the names and then waits to be let go,
// as a share that stops answering would.
class HeldSource : public FolderSource {
public:
  bool readPatientFolders(const QString& folder, std::vector<std::string>& names) override {
    const bool ok = FolderSource::readPatientFolders(folder, names);
    if (holding.loadAcquire()) {
      entered.release();
      gate.acquire();
    }
    return ok;
  }
  QAtomicInt holding{0};
  QSemaphore entered;
  QSemaphore gate;
};

// Names as a practice's data folder has them, and the odd ones a folder
// shared for years collects: accents in both cases, particles, apostrophes,
// wildcard characters, hidden and "@" folders, bytes that are no UTF-8.
const char* const kSurnames[] = {"DUPONT",   "dupont",  "Dupond",  "DUPUIS",  "DUMARTIN",
                                 "MARTIN",   "LE GALL", "N'DIAYE", "HÉLÈNE",  "hélène",
                                 "ŒUVRARD",  "œuvrard", "LEFÈVRE", "LEFEVRE", "VAN DER BERG",
                                 "D*ANGELO", "QUI?",    "ÉMILE",   "émile",   "ÇA",
                                 "STRASSE",  "STRAßE",  "X",       "Xy",      "ÅSA"};
const char* const kFirstNames[] = {"MARIE", "marie", "ANNE-SOPHIE", "Anne", "ZOÉ", "zoé",
                                   "JEAN",  "",      "ÉLISE",       "MAR"};

QByteArray RandomName(std::mt19937& rng, bool badBytes = true) {
  QByteArray name = QByteArray(kSurnames[rng() % std::size(kSurnames)]);
  const QByteArray first = kFirstNames[rng() % std::size(kFirstNames)];
  if (!first.isEmpty())
    name += ' ' + first;
  if (rng() % 2)
    name += QStringLiteral(" %1-%2-19%3")
                .arg(rng() % 28 + 1, 2, 10, QLatin1Char('0'))
                .arg(rng() % 12 + 1, 2, 10, QLatin1Char('0'))
                .arg(rng() % 100, 2, 10, QLatin1Char('0'))
                .toUtf8();
  switch (rng() % 20) {
  case 0:
    return '.' + name;
  case 1:
    return '@' + name;
  case 2:
    // Latin-1 bytes, not UTF-8: no path the program builds can name it.
    return badBytes ? name + "\xE9\xFF" : name;
  default:
    return name;
  }
}

// Makes `name` as a folder, a file, or a link to either (or to nothing).
void MakeEntry(const QString& folder, const QByteArray& name, std::mt19937& rng) {
  const QByteArray path = Path(folder, name);
  switch (rng() % 10) {
  case 0:
    ::close(::open(path.constData(), O_CREAT | O_WRONLY, 0644));
    break;
  case 1:
    QVERIFY(::symlink("/nowhere/at/all", path.constData()) == 0 || errno == EEXIST);
    break;
  case 2: {
    const QByteArray target = Path(folder, "LINKED FOLDER " + QByteArray::number(rng()));
    ::mkdir(target.constData(), 0755);
    QVERIFY(::symlink(target.constData(), path.constData()) == 0 || errno == EEXIST);
    break;
  }
  default:
    QVERIFY(::mkdir(path.constData(), 0755) == 0 || errno == EEXIST);
  }
}

// A pattern as the searches build them from what is typed, or as typed into
// the history box: pieces of real names, another case, accents typed or
// left out, wildcards.
QString RandomPattern(std::mt19937& rng) {
  const QString surname = QString::fromUtf8(kSurnames[rng() % std::size(kSurnames)]);
  const QString first = QString::fromUtf8(kFirstNames[rng() % std::size(kFirstNames)]);
  QString typed = surname.left(int(rng() % (surname.size() + 1)));
  if (rng() % 3 == 0)
    typed = typed.toLower();
  if (!typed.isEmpty() && rng() % 5 == 0)
    typed[int(rng() % typed.size())] = QLatin1Char('?');
  switch (rng() % 6) {
  case 0:
    return FirstNameSearchPattern(first.left(int(rng() % (first.size() + 1))));
  case 1:
    return HistorySearchPattern(typed + (rng() % 2 ? QStringLiteral("*") : QString()));
  case 2:
    return QStringLiteral("*%1*%2").arg(typed, first.right(2));
  default:
    return SurnameSearchPattern(typed, first.left(int(rng() % (first.size() + 1))));
  }
}

} // namespace

class TestFolderNameIndex : public QObject {
  Q_OBJECT

private slots:
  void foldingAgreesForEveryCharacter();
  void matchesTheDirectRead_data();
  void matchesTheDirectRead();
  void ownChangesShowAtOnce();
  void namesByKey_data();
  void namesByKey();
  void anotherProgramsFolderIsNoticed_data();
  void anotherProgramsFolderIsNoticed();
  void searchesAnswerWhileAReadingIsHeld();
  void followsTheDataFolder();
};

void TestFolderNameIndex::foldingAgreesForEveryCharacter() {
  // The index finds the names that begin with a pattern's letters by their
  // place in the order; the order folds whole names, the patterns fold
  // letter by letter. Both must agree on every character.
  for (char32_t c = 1; c < 0x110000; ++c) {
    if (c >= 0xD800 && c < 0xE000)
      continue;
    const QString text = QString::fromUcs4(&c, 1);
    const QByteArray bytes = text.toUtf8();
    const std::u32string byLetter = NamePattern(text).folded();
    const QByteArray expected =
        QString::fromUcs4(byLetter.data(), qsizetype(byLetter.size())).toUtf8();
    if (FoldedUtf8(bytes.constData(), size_t(bytes.size())) != expected.toStdString())
      QFAIL(qPrintable(QStringLiteral("U+%1 folds two ways").arg(uint(c), 4, 16)));
  }
}

void TestFolderNameIndex::matchesTheDirectRead_data() {
  QTest::addColumn<int>("seed");
  for (int seed : {1, 2, 3, 4})
    QTest::addRow("seed %d", seed) << seed;
}

void TestFolderNameIndex::matchesTheDirectRead() {
  QFETCH(int, seed);
  std::mt19937 rng(seed);
  QTemporaryDir dir;
  const QString folder = dir.path();
  // Names that are no UTF-8 cannot be removed through Qt.
  const auto removeTree = qScopeGuard([&folder] { QProcess::execute("rm", {"-rf", folder}); });
  for (int i = 0; i < 400; ++i)
    MakeEntry(folder, RandomName(rng), rng);

  FolderNameIndex index(std::make_shared<FolderSource>(), FolderIndexOptions::OwnChangesOnly());
  auto check = [&](const QString& pattern) {
    const QStringList direct = SearchPatientFolders(folder, pattern);
    const QStringList fromMemory = index.search(folder, pattern).names();
    if (fromMemory != direct)
      QFAIL(qPrintable(QStringLiteral("pattern \"%1\": %2 from memory, %3 read\n%4\n%5")
                           .arg(pattern)
                           .arg(fromMemory.size())
                           .arg(direct.size())
                           .arg(fromMemory.join(QLatin1Char('|')), direct.join(QLatin1Char('|')))));
  };

  for (const QString& pattern : {QString(), QStringLiteral("*"), QStringLiteral("**"),
                                 QStringLiteral("?*"), QStringLiteral("*?"), QStringLiteral("@*"),
                                 QStringLiteral(".*"), QStringLiteral("*\uFFFD*")}) {
    check(pattern);
    if (QTest::currentTestFailed())
      return;
  }
  for (int round = 0; round < 300; ++round) {
    check(RandomPattern(rng));
    if (QTest::currentTestFailed())
      return;
    // Typing a name letter by letter, surname then first name, so that
    // each search narrows the one before; a typed '?' now and then.
    const QString surname = QString::fromUtf8(kSurnames[rng() % std::size(kSurnames)]);
    const QString first = QString::fromUtf8(kFirstNames[rng() % std::size(kFirstNames)]);
    QString typed;
    for (QChar c : surname) {
      typed += rng() % 12 == 0 ? QLatin1Char('?') : c;
      check(SurnameSearchPattern(typed, QString()));
    }
    QString typedFirst;
    for (QChar c : first) {
      typedFirst += c;
      check(SurnameSearchPattern(typed, typedFirst));
      check(FirstNameSearchPattern(typedFirst));
    }
    if (QTest::currentTestFailed())
      return;
    // Our own changes between searches.
    if (round % 10 == 0) {
      const QByteArray name = RandomName(rng, false);
      if (rng() % 2) {
        ::mkdir(Path(folder, name).constData(), 0755);
      } else {
        ::rmdir(Path(folder, name).constData());
        ::unlink(Path(folder, name).constData());
      }
      index.noteChanged(QFile::decodeName(Path(folder, name)));
    }
  }
}

void TestFolderNameIndex::ownChangesShowAtOnce() {
  QTemporaryDir dir;
  const QString folder = dir.path();
  QDir d(folder);
  for (const char* name : {"DUPONT MARIE 01-02-1985", "DUPONT ANNE", "DURAND ZOE"})
    QVERIFY(d.mkdir(QString::fromUtf8(name)));
  FolderNameIndex index(std::make_shared<FolderSource>(), FolderIndexOptions::OwnChangesOnly());
  QCOMPARE(index.search(folder, "DUP**").names(),
           (QStringList{"DUPONT ANNE", "DUPONT MARIE 01-02-1985"}));

  // Created by the filing, the path given as the filing builds it.
  QVERIFY(d.mkpath("DUPONT PAUL/SCANS"));
  index.noteChanged(folder + "//DUPONT PAUL");
  QCOMPARE(index.search(folder, "DUPO**").names(),
           (QStringList{"DUPONT ANNE", "DUPONT MARIE 01-02-1985", "DUPONT PAUL"}));
  QCOMPARE(index.snapshot(folder)->foldersOfPerson("Dupont", "Paul"), QStringList{"DUPONT PAUL"});

  // Merged: the source went to the trash, the target stays.
  QVERIFY(QDir(folder + "/DUPONT ANNE").removeRecursively());
  index.noteChanged(folder + "/DUPONT ANNE");
  QCOMPARE(index.search(folder, "DUPON**").names(),
           (QStringList{"DUPONT MARIE 01-02-1985", "DUPONT PAUL"}));

  // Something below a patient folder names that folder; a file made in its
  // place is no folder; what lies outside the data folder is not ours.
  QVERIFY(QDir(folder + "/DUPONT PAUL").removeRecursively());
  QFile file(folder + "/DUPONT PAUL");
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.close();
  index.noteChanged(folder + "/DUPONT PAUL/SCANS/letter.pdf");
  index.noteChanged(folder + "/../DUPONT MARIE 01-02-1985");
  index.noteChanged(folder);
  QCOMPARE(index.search(folder, "DUP**").names(), QStringList{"DUPONT MARIE 01-02-1985"});
  QCOMPARE(index.search(folder, "*").names(),
           (QStringList{"DUPONT MARIE 01-02-1985", "DURAND ZOE"}));
}

void TestFolderNameIndex::namesByKey_data() {
  QTest::addColumn<QString>("query");
  QTest::addColumn<QString>("surname");
  QTest::addColumn<QString>("firstName");
  QTest::addColumn<QStringList>("sameName");
  QTest::addColumn<QStringList>("samePerson");
  const QStringList dupontMarie{"DUPONT MARIE 01-02-1985", "Dupont-Marie 01-02-1985"};
  QTest::newRow("one name written three ways")
      << NameKey("Dupont Marie 01 02 1985") << "Dupont"
      << "Marie" << dupontMarie
      << QStringList{"DU PONT  MARIE", "DUPONT MARIE 01-02-1985", "DUPONT MARIE 03-04-1990",
                     "Dupont-Marie 01-02-1985"};
  QTest::newRow("accents and ligatures fold away")
      << NameKey("Œuvrard Hélène") << QStringLiteral("OEUVRARD") << QStringLiteral("HELENE")
      << QStringList{QStringLiteral("ŒUVRARD HÉLÈNE")}
      << QStringList{QStringLiteral("oeuvrard helene 05-06-1977"),
                     QStringLiteral("ŒUVRARD HÉLÈNE")};
  QTest::newRow("a longer first name is someone else")
      << NameKey("DUPONT MARIEANNE") << "DUPONT"
      << "MARIEANNE" << QStringList{"DUPONT MARIEANNE"} << QStringList{"DUPONT MARIEANNE"};
  QTest::newRow("nobody") << NameKey("MARTIN PAUL") << "MARTIN"
                          << "PAUL" << QStringList{} << QStringList{};
}

void TestFolderNameIndex::namesByKey() {
  QFETCH(QString, query);
  QFETCH(QString, surname);
  QFETCH(QString, firstName);
  QFETCH(QStringList, sameName);
  QFETCH(QStringList, samePerson);
  QTemporaryDir dir;
  QDir d(dir.path());
  for (const char* name : {"DUPONT MARIE 01-02-1985", "Dupont-Marie 01-02-1985",
                           "DUPONT MARIE 03-04-1990", "DUPONT MARIEANNE", "ŒUVRARD HÉLÈNE",
                           "oeuvrard helene 05-06-1977", "@DUPONT MARIE", "LE GALL ANNE"})
    QVERIFY(d.mkdir(QString::fromUtf8(name)));
  FolderNameIndex index(std::make_shared<FolderSource>(), FolderIndexOptions::OwnChangesOnly());
  const auto before = index.snapshot(dir.path());
  // One more, added by our own hand: the lookups follow at once.
  QVERIFY(d.mkdir("DU PONT  MARIE"));
  index.noteChanged(d.filePath("DU PONT  MARIE"));
  const auto snapshot = index.snapshot(dir.path());
  QVERIFY(snapshot != before);
  QCOMPARE(snapshot->foldersWithNameKey(query), sameName);
  QCOMPARE(snapshot->foldersOfPerson(surname, firstName), samePerson);
}

void TestFolderNameIndex::anotherProgramsFolderIsNoticed_data() {
  QTest::addColumn<bool>("notifications");
  QTest::addColumn<bool>("periodic");
  QTest::addColumn<int>("stampCheckGapMs");
  QTest::addColumn<bool>("stampUnmoved");
  // Each row lets one way of noticing work, and only that one.
  QTest::newRow("notification") << true << false << -1 << false;
  QTest::newRow("stamp checked by a search") << false << false << 0 << false;
  // On a share whose folder times cannot be trusted, the periodic re-read
  // still finds it.
  QTest::newRow("periodic re-read") << false << true << -1 << true;
}

void TestFolderNameIndex::anotherProgramsFolderIsNoticed() {
  QFETCH(bool, notifications);
  QFETCH(bool, periodic);
  QFETCH(int, stampCheckGapMs);
  QFETCH(bool, stampUnmoved);
  QTemporaryDir dir;
  QVERIFY(QDir(dir.path()).mkdir("DUPONT MARIE"));
  FolderIndexOptions options;
  options.notifications = notifications;
  options.periodicReread = periodic;
  options.rereadIntervalMs = 100;
  options.stampCheckGapMs = stampCheckGapMs;
  FolderNameIndex index(std::make_shared<FolderSource>(), options);
  QCOMPARE(index.search(dir.path(), "DUPONT*").names(), QStringList{"DUPONT MARIE"});
  // Let the reading thread's first reading (and the watch it sets) land.
  QTRY_VERIFY(index.readingsTaken() >= 2);

  struct stat before;
  QCOMPARE(::stat(QFile::encodeName(dir.path()).constData(), &before), 0);
  QCOMPARE(QProcess::execute("mkdir", {dir.path() + "/DUPONT PAUL"}), 0);
  if (stampUnmoved) {
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(dir.path()).constData(), times, 0), 0);
  }
  QTRY_COMPARE_WITH_TIMEOUT(index.search(dir.path(), "DUPONT*").names(),
                            (QStringList{"DUPONT MARIE", "DUPONT PAUL"}), 5000);
}

void TestFolderNameIndex::searchesAnswerWhileAReadingIsHeld() {
  QTemporaryDir dir;
  QDir d(dir.path());
  QVERIFY(d.mkdir("DUPONT MARIE"));
  auto source = std::make_shared<HeldSource>();
  FolderNameIndex index(source, FolderIndexOptions::OwnChangesOnly());
  QCOMPARE(index.search(dir.path(), "DUP**").names(), QStringList{"DUPONT MARIE"});
  QTRY_COMPARE(index.readingsTaken(), 2); // the reading thread's first one

  // Another desk makes a folder; the reading that would show it hangs.
  QVERIFY(d.mkdir("DUPONT ANNE"));
  source->holding.storeRelease(1);
  index.reread();
  QVERIFY(source->entered.tryAcquire(1, 5000));

  // The window's searches go on from the snapshot held...
  QCOMPARE(index.search(dir.path(), "DUP**").names(), QStringList{"DUPONT MARIE"});
  QCOMPARE(index.search(dir.path(), "DUPONT M*").names(), QStringList{"DUPONT MARIE"});
  // ...and our own new folder shows at once, though the hanging reading
  // was taken before it was made.
  QVERIFY(d.mkdir("DUPONT PAUL"));
  index.noteChanged(d.filePath("DUPONT PAUL"));
  QCOMPARE(index.search(dir.path(), "DUP**").names(), (QStringList{"DUPONT MARIE", "DUPONT PAUL"}));

  // A refresh asked now is answered by a reading begun after it, not by the
  // one hanging since before.
  int answeredAt = 0;
  index.reread([&] { answeredAt = index.readingsTaken(); });

  source->holding.storeRelease(0);
  source->gate.release();
  QTRY_COMPARE(answeredAt, 4);
  QCOMPARE(index.search(dir.path(), "DUP**").names(),
           (QStringList{"DUPONT ANNE", "DUPONT MARIE", "DUPONT PAUL"}));
}

void TestFolderNameIndex::followsTheDataFolder() {
  QTemporaryDir first, second;
  QVERIFY(QDir(first.path()).mkdir("DUPONT MARIE"));
  QVERIFY(QDir(second.path()).mkdir("DURAND ZOE"));
  FolderNameIndex index(std::make_shared<FolderSource>(), FolderIndexOptions::OwnChangesOnly());
  QSignalSpy updated(&index, &FolderNameIndex::updated);
  index.prime(first.path());
  QTRY_VERIFY(updated.count() >= 1);
  QCOMPARE(index.search(first.path(), "*").names(), QStringList{"DUPONT MARIE"});
  // Another data folder chosen in the options: searched at once, alone.
  QCOMPARE(index.search(second.path(), "*").names(), QStringList{"DURAND ZOE"});
  QCOMPARE(index.search(first.path() + "/NOWHERE", "*").names(), QStringList{});
  QVERIFY(!index.snapshot(first.path() + "/NOWHERE")->readable());
  QCOMPARE(index.search(QString(), "*").names(), QStringList{});
}

QUORVANE_GUILESS_TEST_MAIN(TestFolderNameIndex)
#include "test_folder_name_index.moc"
