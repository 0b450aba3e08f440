/*
 * Tests ChoiceList, the add-if-absent helpers built on it and the text files that store lists. The
 * add helper here sends one data table through the combo, history and list-box variants, which
 * differ in how they treat empty text, the word DEFAULT and whether a balloon is due. List files
 * are read with CR LF, LF or lone CR line ends in Windows-1252 or BOM-marked UTF-8, and are
 * written as Windows-1252 with CR LF after every line. A file saved under another letter case is
 * used when the exact spelling is absent.
 */
#include "core/lists/choice_list.h"
#include "core/lists/list_files.h"

#include "test_main.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QTest>

namespace {

// Returns an empty array both for an empty file and for one that cannot be opened.
QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

enum Kind { Combo, History, ListBox };

// Always asks for notification; a ListBox kind, or any value outside the enum, reaches the
// list-box helper after the switch.
AddOutcome add(Kind kind, ChoiceList& list, const QString& text) {
  switch (kind) {
  case Combo:
    return AddIfAbsentCombo(list, text, true);
  case History:
    return AddIfAbsentHistory(list, text, true);
  case ListBox:
    break;
  }
  return AddIfAbsentListBox(list, text, true);
}

} // namespace

class TestLists : public QObject {
  Q_OBJECT

private slots:
  void addIfAbsent_data();
  void addIfAbsent();
  void notifyOnlyWhenAsked();
  void sortedInsertion();
  void reverse();
  void loadLines_data();
  void loadLines();
  void saveAndReload();
  void fileNameCase();
  void saveFailure();
};

// balloonTitle is read through QTEST only on rows where a balloon is due.
void TestLists::addIfAbsent_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QStringList>("before");
  QTest::addColumn<QString>("editText");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("after");
  QTest::addColumn<bool>("balloon");
  QTest::addColumn<QString>("balloonTitle");

  const QStringList two{"BILAN", "ECHO"};
  QTest::newRow("combo: new text, no balloon ever")
      << int(Combo) << two << ""
      << "DR X" << QStringList{"BILAN", "DR X", "ECHO"} << false << "";
  QTest::newRow("combo: present ignoring a-z case") << int(Combo) << two << ""
                                                    << "echo" << two << false << "";
  // For a combo the upper-case word DEFAULT stands for the current edit text, so ACTE is added;
  // lower-case "default" is taken as it stands.
  QTest::newRow("combo: DEFAULT is the edit line")
      << int(Combo) << two << "ACTE"
      << "DEFAULT" << QStringList{"ACTE", "BILAN", "ECHO"} << false << "";
  QTest::newRow("combo: lower-case default is a text")
      << int(Combo) << two << "ACTE"
      << "default" << QStringList{"BILAN", "default", "ECHO"} << false << "";
  // Empty text and DEFAULT with an empty edit line both add nothing to a combo.
  QTest::newRow("combo: empty counts as present") << int(Combo) << two << ""
                                                  << "" << two << false << "";
  QTest::newRow("combo: DEFAULT with an empty edit line") << int(Combo) << two << ""
                                                          << "DEFAULT" << two << false << "";
  // Case is ignored only for a-z, so "ÉCHO" and "éCHO" are two entries.
  QTest::newRow("combo: accents are compared exactly")
      << int(Combo) << QStringList{QStringLiteral("ÉCHO")} << "" << QStringLiteral("éCHO")
      << QStringList{QStringLiteral("ÉCHO"), QStringLiteral("éCHO")} << false << "";
  QTest::newRow("history: new folder with a balloon")
      << int(History) << QStringList{"DUPONT MARIE"} << ""
      << "MARTIN PAUL" << QStringList{"DUPONT MARIE", "MARTIN PAUL"} << true << "MARTIN PAUL";
  QTest::newRow("history: present ignoring case")
      << int(History) << QStringList{"DUPONT MARIE"} << ""
      << "dupont marie" << QStringList{"DUPONT MARIE"} << false << "";
  // Unlike a combo, history adds empty text, and it sorts before "A".
  QTest::newRow("history: empty text is added") << int(History) << QStringList{"A"} << ""
                                                << "" << QStringList{"", "A"} << true << "";
  QTest::newRow("history: DEFAULT is the edit line")
      << int(History) << QStringList{} << "DUP"
      << "DEFAULT" << QStringList{"DUP"} << true << "DUP";
  QTest::newRow("list box: new prefix with a balloon")
      << int(ListBox) << QStringList{} << ""
      << "ECHO" << QStringList{"ECHO"} << true << "ECHO";
  QTest::newRow("list box: present") << int(ListBox) << QStringList{"ECHO"} << ""
                                     << "echo" << QStringList{"ECHO"} << false << "";
  QTest::newRow("list box: empty ignored") << int(ListBox) << QStringList{} << ""
                                           << "" << QStringList{} << false << "";
  // A list box takes DEFAULT as an ordinary word.
  QTest::newRow("list box: DEFAULT is a text")
      << int(ListBox) << QStringList{} << "X"
      << "DEFAULT" << QStringList{"DEFAULT"} << true << "DEFAULT";
}

// The size comparison stands in for out.added, since each helper adds at most one item.
void TestLists::addIfAbsent() {
  QFETCH(int, kind);
  QFETCH(QStringList, before);
  QFETCH(QString, editText);
  QFETCH(QString, text);
  QFETCH(QStringList, after);
  QFETCH(bool, balloon);
  ChoiceList list;
  list.setItems(before);
  list.setEditText(editText);
  const AddOutcome out = add(Kind(kind), list, text);
  QCOMPARE(list.items(), after);
  QCOMPARE(out.added, after.size() > before.size());
  QCOMPARE(out.balloonDue, balloon);
  if (balloon)
    QTEST(out.text, "balloonTitle");
  QCOMPARE(list.editText(), editText); // the edit line is never touched
}

// With notification off no balloon is due, even though each item is new.
void TestLists::notifyOnlyWhenAsked() {
  ChoiceList list;
  QVERIFY(!AddIfAbsentHistory(list, "A", false).balloonDue);
  QVERIFY(!AddIfAbsentListBox(list, "B", false).balloonDue);
  QVERIFY(AddIfAbsentListBox(list, "C", true).balloonDue);
  QCOMPARE(list.items(), (QStringList{"A", "B", "C"}));
  QCOMPARE(QStringView(kAddedBalloonText), QStringLiteral("Ajouté à la liste"));
}

// Ordering ignores case, so CONSULT goes after both spellings of bilan and before echo; add
// returns its insertion index, 3 here.
void TestLists::sortedInsertion() {
  ChoiceList sorted;
  sorted.setItems({"echo", "Bilan", "ACTE", "bilan"});
  QCOMPARE(sorted.items(), (QStringList{"ACTE", "Bilan", "bilan", "echo"}));
  QCOMPARE(sorted.add("CONSULT"), qsizetype(3));
  QCOMPARE(sorted.items(), (QStringList{"ACTE", "Bilan", "bilan", "CONSULT", "echo"}));

  // A list built with false keeps the given order and appends new items at the end.
  ChoiceList plain(false);
  plain.setItems({"Z", "A"});
  plain.add("M");
  QCOMPARE(plain.items(), (QStringList{"Z", "A", "M"}));
}

// An unsorted list is reversed, empty items included, while a sorted list keeps its sorted order.
void TestLists::reverse() {
  ChoiceList plain(false);
  plain.setItems({"DUPONT", "MARTIN", "", "ABEL"});
  ReverseItems(plain);
  QCOMPARE(plain.items(), (QStringList{"ABEL", "", "MARTIN", "DUPONT"}));
  ChoiceList sorted;
  sorted.setItems({"B", "A"});
  ReverseItems(sorted);
  QCOMPARE(sorted.items(), (QStringList{"A", "B"}));
}

// A final line end adds no empty line: "A\r\n\r\nA\r\n\n" gives A, empty, A, empty.
void TestLists::loadLines_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QStringList>("lines");
  QTest::newRow("CR LF") << QByteArray("A\r\nB\r\n") << QStringList{"A", "B"};
  QTest::newRow("last line unterminated") << QByteArray("A\r\nB") << QStringList{"A", "B"};
  QTest::newRow("LF and CR alone") << QByteArray("A\nB\rC") << QStringList{"A", "B", "C"};
  QTest::newRow("empty lines and duplicates kept")
      << QByteArray("A\r\n\r\nA\r\n\n") << QStringList{"A", "", "A", ""};
  QTest::newRow("empty file") << QByteArray() << QStringList{};
  // Both rows decode to the same text, one from Windows-1252 bytes, the other from UTF-8 behind a
  // byte-order mark.
  QTest::newRow("Windows-1252") << QByteArray("H\xc9L\xc8NE\r\n")
                                << QStringList{QStringLiteral("HÉLÈNE")};
  QTest::newRow("UTF-8 from a Linux editor")
      << QByteArray("\xef\xbb\xbfH\xc3\x89L\xc3\x88NE\n") << QStringList{QStringLiteral("HÉLÈNE")};
}

// The test writes PRENOMS.TXT, the file name the Prenoms list is loaded from.
void TestLists::loadLines() {
  QFETCH(QByteArray, bytes);
  QTemporaryDir dir;
  QVERIFY(writeFile(dir.filePath("PRENOMS.TXT"), bytes));
  const auto lines = LoadListFile(dir.path(), QStringView(ListFiles::Prenoms).toString());
  QVERIFY(lines.has_value());
  QTEST(*lines, "lines");
}

void TestLists::saveAndReload() {
  QTemporaryDir dir;
  const QStringList lines{QStringLiteral("HÉLÈNE"), "", "ANNE", "ANNE"};
  const QString name = QStringView(ListFiles::SousDossiers).toString();
  QVERIFY(SaveListFile(dir.path(), name, lines).ok());
  QCOMPARE(readFile(dir.filePath("SOUS_DOSSIERS.TXT")),
           QByteArray("H\xc9L\xc8NE\r\n\r\nANNE\r\nANNE\r\n"));
  // Empty lines and duplicates survive a save and reload unchanged.
  QCOMPARE(*LoadListFile(dir.path(), name), lines);

  // An empty list writes an empty file; a missing file loads as nothing.
  QVERIFY(SaveListFile(dir.path(), name, {}).ok());
  QCOMPARE(readFile(dir.filePath("SOUS_DOSSIERS.TXT")), QByteArray());
  // An empty file loads as an empty list, while a missing file gives no value at all.
  QVERIFY(!LoadListFile(dir.path(), "DOCTEURS.TXT").has_value());
}

// Checks which spelling of a list file's name is read and written.
void TestLists::fileNameCase() {
  QTemporaryDir dir;
  // A file saved by hand under another case is the one read and rewritten.
  QVERIFY(writeFile(dir.filePath("Liste_1.TXT"), "ECHO\r\n"));
  QCOMPARE(*LoadListFile(dir.path(), "LISTE_1.TXT"), QStringList{"ECHO"});
  QVERIFY(SaveListFile(dir.path(), "LISTE_1.TXT", {"BILAN"}).ok());
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"Liste_1.TXT"});
  QCOMPARE(readFile(dir.filePath("Liste_1.TXT")), QByteArray("BILAN\r\n"));
  // A new file takes the spelling given.
  QVERIFY(SaveListFile(dir.path(), "Liste_Prefixes.txt", {"X"}).ok());
  QVERIFY(QFile::exists(dir.filePath("Liste_Prefixes.txt")));
  // Both spellings present: the exact one wins.
  QVERIFY(writeFile(dir.filePath("LISTE_1.TXT"), "EXACT\r\n"));
  QCOMPARE(*LoadListFile(dir.path(), "LISTE_1.TXT"), QStringList{"EXACT"});
  QCOMPARE(*LoadListFile(dir.path(), "Liste_1.TXT"), QStringList{"BILAN"});
}

// Saving into a folder that does not exist fails, and the error names the full target path.
void TestLists::saveFailure() {
  QTemporaryDir dir;
  const Result r = SaveListFile(dir.filePath("MISSING"), "DOCTEURS.TXT", {"A"});
  QVERIFY(!r.ok());
  QVERIFY2(r.error().startsWith(QStringLiteral("Impossible d'écrire la liste « ") +
                                dir.filePath("MISSING/DOCTEURS.TXT")),
           qPrintable(r.error()));
}

QUORVANE_GUILESS_TEST_MAIN(TestLists)
#include "test_lists.moc"
