#pragma once

#include "core/patients/folder_search.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class FolderSnapshot;

// A pattern of the folder searches ('*' any run of characters, '?' any one,
// letter case ignored) prepared for matching a whole snapshot: the literal
// beginning that picks a run of the sorted names, the letters a name must
// hold, and the check of each remaining name. It matches exactly what
// SearchPatientFolders matches.
class FolderPattern {
public:
  explicit FolderPattern(const QString& pattern);

  // Whether every name this pattern matches is also matched by `earlier`
  // (the pattern of the keystroke before, extended), so that a search may
  // look only among the earlier one's results.
  bool narrows(const FolderPattern& earlier) const;

private:
  friend class FolderSnapshot;

  bool matchesFolded(std::string_view folded) const;

  NamePattern m_matcher;             // the search's own check, for patterns with '?'
  std::vector<std::u32string> m_cut; // the case-folded pattern cut at its stars
  std::vector<std::string> m_pieces; // the same pieces in UTF-8, to compare folded names
  std::string m_literalPrefix;       // the folded beginning up to the first '*' or '?'
  bool m_hasStar = false;
  bool m_hasQuestionMark = false;
  bool m_prefixOnly = false;     // a literal beginning followed only by stars
  bool m_plainText = true;       // no character that UTF-8 cannot carry as such
  bool m_containsOnly = false;   // "*" + letters + "*": the letters anywhere
  bool m_exactByLetters = false; // one letter anywhere: its bit decides
  uint64_t m_needLetters = 0;
  uint64_t m_needPairs = 0;
};

// The folders a search found in one snapshot, in the search's order. It holds
// its snapshot, so that it stays valid whatever the index does meanwhile, and
// copying it copies no name: a caller takes only the names it shows.
class FolderMatches {
public:
  FolderMatches() = default;

  qsizetype size() const;
  bool isEmpty() const { return size() == 0; }
  QString name(qsizetype i) const;
  std::string_view nameBytes(qsizetype i) const;
  // Every name, copied, for a caller that wants a plain list.
  QStringList names() const;
  const std::shared_ptr<const FolderSnapshot>& snapshot() const { return m_snapshot; }

private:
  friend class FolderSnapshot;

  uint32_t entryAt(qsizetype i) const;

  std::shared_ptr<const FolderSnapshot> m_snapshot;
  // Either a run of the snapshot's entries or, when m_rows is set, a list.
  uint32_t m_begin = 0;
  uint32_t m_end = 0;
  std::shared_ptr<const std::vector<uint32_t>> m_rows;
};

// The patient folders of one data folder as they were at one reading, in the
// order the search gives them, with their folded names and name keys. A
// snapshot never changes once built: any thread may read it, and a change of
// the folder makes a new one.
class FolderSnapshot : public std::enable_shared_from_this<FolderSnapshot> {
public:
  // The snapshot of `names` (the patient folder names of one reading, in any
  // order) of `folder`; `readable` is false when the folder could not be
  // read. Name keys already computed by `previous` are taken over; when
  // `previous` holds exactly these names, it is returned itself.
  static std::shared_ptr<const FolderSnapshot>
  build(const QString& folder, bool readable, std::vector<std::string> names,
        const std::shared_ptr<const FolderSnapshot>& previous = nullptr);

  // A copy of this snapshot with the name added or taken away (our own
  // creation or removal of a folder); this one itself when nothing changes.
  std::shared_ptr<const FolderSnapshot> withName(std::string_view name) const;
  std::shared_ptr<const FolderSnapshot> withoutName(std::string_view name) const;

  const QString& folder() const { return m_folder; }
  bool readable() const { return m_readable; }
  qsizetype size() const { return qsizetype(m_entries.size()); }
  QString name(qsizetype i) const;
  std::string_view nameBytes(qsizetype i) const;
  bool contains(std::string_view name) const;

  // The folders `pattern` matches: what SearchPatientFolders(folder(),
  // pattern) gives, in its order.
  FolderMatches match(const QString& pattern) const { return match(FolderPattern(pattern)); }
  // The same, looking only among `earlier` when it is a search of this
  // snapshot by a pattern that `pattern` narrows.
  FolderMatches match(const FolderPattern& pattern, const FolderMatches* earlier = nullptr,
                      const FolderPattern* earlierPattern = nullptr) const;

  // The folders whose whole name has this NameKey: one folder name written
  // another way ("DUPONT-MARIE 01-02-1985" and "Dupont Marie 01 02 1985").
  QStringList foldersWithNameKey(const QString& nameKey) const;
  // The folders of one person whatever the date of birth in their name: the
  // name without its closing date ("dd-mm-yyyy") has the NameKey of the
  // surname and first name (homonyms, or a person filed twice).
  QStringList foldersOfPerson(const QString& surname, const QString& firstName) const;

  // The memory the snapshot holds, in bytes.
  size_t memoryBytes() const;

private:
  struct Entry {
    uint32_t text = 0;         // where the name, its folded form and its key begin
    uint32_t nameLength = 0;   // the file system's bytes
    uint32_t foldLength = 0;   // FoldedUtf8 of the name
    uint32_t keyLength = 0;    // NameKey of the name, in UTF-8
    uint32_t personLength = 0; // the key's part before the date of birth
  };

  FolderSnapshot() = default;
  std::string_view foldOf(const Entry& e) const;
  std::string_view keyOf(const Entry& e) const;
  std::string_view nameOf(const Entry& e) const;
  // Where (folded, name) stands or would stand in the order.
  size_t lowerBound(std::string_view folded, std::string_view name) const;
  void appendEntry(std::string_view name, std::string_view folded, std::string_view key,
                   uint32_t personLength);
  void sortKeys();
  std::vector<uint32_t> keyRun(std::string_view keyPrefix) const;
  QStringList namesInOrder(std::vector<uint32_t> rows) const;
  FolderMatches run(uint32_t begin, uint32_t end) const;
  FolderMatches list(std::vector<uint32_t> rows) const;

  QString m_folder;
  bool m_readable = false;
  std::string m_text;
  std::vector<Entry> m_entries;    // in the search's order
  std::vector<uint64_t> m_letters; // per entry: the letters of its folded name
  std::vector<uint64_t> m_pairs;   // per entry: its pairs of adjacent letters
  std::vector<uint32_t> m_byKey;   // entries in the order of their name keys
};
