#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

// A '*' and '?' pattern compiled once and matched against many names without
// regard to case ('*' any run of characters, the empty one included; '?' any
// one character). Names are given as the file system's UTF-8 bytes.
class NamePattern {
public:
  explicit NamePattern(const QString& pattern);
  bool matches(const char* name, size_t length) const;
  // The pattern with every letter case-folded, as the names are compared.
  const std::u32string& folded() const { return m_folded; }

private:
  bool matchesAscii(const char* name, size_t length) const;

  std::u32string m_folded; // the whole pattern, case-folded, for names beyond ASCII
  // The same pattern cut at its stars, for ASCII names: the first piece must
  // begin the name, the last must end it, the others are searched between.
  bool m_asciiPattern = true;
  bool m_hasStar = false;
  std::vector<std::string> m_pieces;
};

// The patient folders of `folder` whose names match `pattern`, sorted without
// regard to case. Only folders count; names beginning with "." (hidden
// folders) or "@" never do. A folder that does not exist or cannot be read
// gives an empty list. Each call reads the folder afresh.
QStringList SearchPatientFolders(const QString& folder, const QString& pattern);

// Whether an entry of the data folder may be a patient folder by its name:
// not empty, not hidden (".") and not one of the "@" folders.
bool IsPatientFolderName(const char* name, size_t length);

// A name case-folded, in UTF-8: found folders are ordered by it (then by
// their own bytes), and it is the text the patterns match.
std::string FoldedUtf8(const char* name, size_t length);

// The sub-folders of `folder` whose names begin with "@", sorted without
// regard to case.
QStringList ListAtFolders(const QString& folder);

// The patterns of the three searches, built from the fields' texts as they
// stand (neither trimmed nor normalised).
QString SurnameSearchPattern(const QString& surname, const QString& firstName);
QString FirstNameSearchPattern(const QString& firstName);
QString HistorySearchPattern(const QString& historyText);
