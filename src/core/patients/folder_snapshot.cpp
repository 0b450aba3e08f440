/*
 * Keeps an unchanging, sorted record of one folder's patient folder names and answers pattern
 * searches and name-key searches over it. build folds and sorts the names, takes name keys from an
 * earlier snapshot where it can, and packs each name, its folded form and its key side by side in
 * one text buffer. Beside that buffer it keeps a letter mask and a pair mask per entry, and an
 * index of entries sorted by key. FolderPattern cuts a pattern at its stars and derives a literal
 * prefix and the bits a name must hold; match uses these to pick a run of sorted entries, drop
 * names with one AND, and choose the check each remaining name needs. withName and withoutName
 * work on a copy and keep all these arrays aligned, and every FolderMatches holds its snapshot
 * through shared_from_this, so a snapshot must be owned by a shared_ptr.
 */
#include "core/patients/folder_snapshot.h"

#include "core/text/name_key.h"

#include <algorithm>
#include <numeric>

namespace {

// Each byte of a folded name sets one of 64 bits: a name lacking a letter of
// the pattern is turned away by one AND, before any comparison of text.
struct LetterBits {
  // One single-bit mask per byte value, indexed by the unsigned byte.
  uint64_t bit[256];
  constexpr LetterBits() : bit() {
    for (int b = 0; b < 256; ++b) {
      // Bytes not listed below share bits 41 to 62 through b % 22; for example '!' (33) gives 41 +
      // 11 = 52.
      int at = 41 + b % 22;
      if (b >= 'a' && b <= 'z')
        at = b - 'a';
      else if (b >= '0' && b <= '9')
        at = 26 + (b - '0');
      else if (b >= 0x80)
        at = 63;
      else if (b == ' ')
        at = 36;
      else if (b == '-')
        at = 37;
      else if (b == '\'')
        at = 38;
      else if (b == '.')
        at = 39;
      else if (b == '_')
        at = 40;
      bit[b] = uint64_t(1) << at;
    }
  }
};
// Built at compile time, so lookups need no setup and no lock across threads.
constexpr LetterBits kLetterBits;

// Two bytes side by side set one of 64 bits too: "mar" needs "ma" and "ar".
inline uint64_t pairBit(unsigned char a, unsigned char b) {
  // The top six bits of a 32-bit mix of both bytes pick a bit from 0 to 63.
  return uint64_t(1) << (((uint32_t(a) * 0x9E3779B1u) ^ (uint32_t(b) * 0x85EBCA77u)) >> 26);
}

// ORs into the caller's masks, so several runs can add up into one pair of masks. A one-byte text
// sets a letter bit but no pair bit.
void addBits(std::string_view text, uint64_t& letters, uint64_t& pairs) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    letters |= kLetterBits.bit[c];
    if (i > 0)
      pairs |= pairBit(static_cast<unsigned char>(text[i - 1]), c);
  }
}

// Converts a code-point string to UTF-8 bytes by way of QString.
std::string utf8(const std::u32string& text) {
  return QString::fromUcs4(text.data(), qsizetype(text.size())).toStdString();
}

// Rejects surrogates, values past 0x10FFFF and U+FFFD, the replacement character. Text holding any
// of these is not compared byte by byte.
bool plainCodePoint(char32_t c) {
  return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF && c != 0xFFFD);
}

// The name key of a folder name, and how much of it names the person: a
// closing " dd-mm-yyyy" adds its eight digits to the key.
std::pair<std::string, uint32_t> nameKeyOf(std::string_view name) {
  std::string key = NameKey(QString::fromUtf8(name.data(), qsizetype(name.size()))).toStdString();
  uint32_t person = uint32_t(key.size());
  static constexpr char kShape[] = " 00-00-0000";
  constexpr size_t kLength = sizeof kShape - 1;
  // The length checks keep the substr calls below in range. A key shorter than eight bytes cannot
  // end in the eight date digits.
  if (name.size() >= kLength && key.size() >= 8) {
    const std::string_view tail = name.substr(name.size() - kLength);
    std::string digits;
    bool dated = true;
    for (size_t i = 0; i < kLength && dated; ++i) {
      const bool digit = tail[i] >= '0' && tail[i] <= '9';
      // A '0' in the shape asks for any digit; every other place must hold that exact character.
      // The loop stops at the first place that does not fit.
      dated = kShape[i] == '0' ? digit : tail[i] == kShape[i];
      if (digit)
        digits += tail[i];
    }
    // For a name ending " 01-02-1985", digits is "01021985". If a 20-byte key ends in those
    // digits, person becomes 12. Otherwise the whole key counts as the person.
    if (dated && std::string_view(key).substr(key.size() - 8) == digits)
      person -= 8;
  }
  return {std::move(key), person};
}

} // namespace

// --- FolderPattern -----------------------------------------------------------

FolderPattern::FolderPattern(const QString& pattern) : m_matcher(pattern) {
  // Cuts the folded pattern at each '*'. "ma*r*" gives {"ma", "r", ""}, and a pattern with no star
  // gives a single piece.
  std::u32string piece;
  for (char32_t c : m_matcher.folded()) {
    if (c == U'*') {
      m_hasStar = true;
      m_cut.push_back(piece);
      piece.clear();
      continue;
    }
    if (c == U'?')
      m_hasQuestionMark = true;
    if (!plainCodePoint(c))
      m_plainText = false;
    piece.push_back(c);
  }
  m_cut.push_back(piece);

  for (const std::u32string& cut : m_cut) {
    m_pieces.push_back(utf8(cut));
    // The runs between question marks must stand in the name as they are.
    size_t from = 0;
    // Each run between question marks adds its own bits, so no pair bit is required across a '?'.
    // For "a?b" the runs are "a" and "b". The <= bound lets an empty run at the end be visited and
    // ends the loop once from passes the size.
    while (from <= cut.size()) {
      size_t to = cut.find(U'?', from);
      if (to == std::u32string::npos)
        to = cut.size();
      addBits(utf8(cut.substr(from, to - from)), m_needLetters, m_needPairs);
      from = to + 1;
    }
  }
  // With no required bits, every name passes the bit test. The early return leaves the prefix
  // empty and every shortcut flag false, so match sends each name to m_matcher.
  if (!m_plainText) {
    // A pattern holding a character UTF-8 cannot carry is left to the
    // search's own check, name by name.
    m_needLetters = m_needPairs = 0;
    return;
  }
  const std::u32string& first = m_cut.front();
  // The first piece already ends at the first '*'. Cutting it at its first '?' gives the bytes
  // every match must begin with; with no '?', find gives npos and the whole piece is kept.
  m_literalPrefix = utf8(first.substr(0, first.find(U'?')));
  // For "ab*" or "ab**", any name that begins with the prefix matches. "*" alone has an empty
  // prefix, so it matches every entry.
  m_prefixOnly = m_hasStar && first.find(U'?') == std::u32string::npos &&
                 std::all_of(m_cut.begin() + 1, m_cut.end(),
                             [](const std::u32string& p) { return p.empty(); });
  // Only "*text*" gives three pieces with empty ends, such as {"", "mar", ""}.
  m_containsOnly = !m_hasQuestionMark && m_cut.size() == 3 && m_cut[0].empty() &&
                   !m_cut[1].empty() && m_cut[2].empty();
  // Letters, digits and the name separators each have a bit of their own.
  if (m_containsOnly && m_pieces[1].size() == 1) {
    // One byte in the piece means one ASCII character, so the LetterBits bit for it is that
    // character's alone.
    const auto c = static_cast<unsigned char>(m_pieces[1][0]);
    m_exactByLetters = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
                       c == '\'' || c == '.' || c == '_';
  }
}

bool FolderPattern::narrows(const FolderPattern& earlier) const {
  // A non-plain pattern carries no pieces that can be compared, so no reuse is claimed.
  if (!m_plainText || !earlier.m_plainText)
    return false;
  // With no stars on either side, or a different number of pieces, only an identical pattern is
  // known to match the same names.
  if (!m_hasStar || !earlier.m_hasStar || m_cut.size() != earlier.m_cut.size())
    return m_cut == earlier.m_cut;
  // Each piece holds the earlier one at the same place (a question mark
  // standing for itself): a name the new pattern matches, the old one does.
  const size_t last = m_cut.size() - 1;
  // Earlier "*ma*" and new "*mar*" cut to {"", "ma", ""} and {"", "mar", ""}. The ends match,
  // "mar" holds "ma", and so the new pattern narrows the earlier one.
  if (!m_cut.front().starts_with(earlier.m_cut.front()) ||
      !m_cut[last].ends_with(earlier.m_cut[last]))
    return false;
  for (size_t i = 1; i < last; ++i)
    if (m_cut[i].find(earlier.m_cut[i]) == std::u32string::npos)
      return false;
  return true;
}

bool FolderPattern::matchesFolded(std::string_view name) const {
  // Without question marks, matching the folded bytes is matching the folded
  // letters: a piece found in UTF-8 always begins on a letter.
  if (!m_hasStar)
    return name == m_pieces.front();
  const std::string& first = m_pieces.front();
  const std::string& last = m_pieces.back();
  // The size test keeps the first and last pieces from overlapping: "ab*ba" is refused for "aba",
  // whose 3 bytes are fewer than 2 + 2.
  if (name.size() < first.size() + last.size() || !name.starts_with(first) || !name.ends_with(last))
    return false;
  // The middle pieces are searched left to right, each at its leftmost place after the one before.
  // Leaving out the last piece's bytes keeps a middle piece from using them.
  const std::string_view between = name.substr(0, name.size() - last.size());
  size_t at = first.size();
  for (size_t i = 1; i + 1 < m_pieces.size(); ++i) {
    const size_t found = between.find(m_pieces[i], at);
    if (found == std::string_view::npos)
      return false;
    at = found + m_pieces[i].size();
  }
  return true;
}

// --- FolderMatches -----------------------------------------------------------

qsizetype FolderMatches::size() const {
  // A default FolderMatches has no rows and begin equal to end, so its size is 0.
  return m_rows ? qsizetype(m_rows->size()) : qsizetype(m_end - m_begin);
}

uint32_t FolderMatches::entryAt(qsizetype i) const {
  return m_rows ? (*m_rows)[size_t(i)] : m_begin + uint32_t(i);
}

std::string_view FolderMatches::nameBytes(qsizetype i) const {
  return m_snapshot->nameBytes(entryAt(i));
}

QString FolderMatches::name(qsizetype i) const {
  return m_snapshot->name(entryAt(i));
}

QStringList FolderMatches::names() const {
  QStringList out;
  out.reserve(size());
  for (qsizetype i = 0; i < size(); ++i)
    out.append(name(i));
  return out;
}

// --- FolderSnapshot ----------------------------------------------------------

std::string_view FolderSnapshot::nameOf(const Entry& e) const {
  // Each entry's bytes sit together in m_text as name, then folded form, then key.
  return std::string_view(m_text).substr(e.text, e.nameLength);
}

std::string_view FolderSnapshot::foldOf(const Entry& e) const {
  return std::string_view(m_text).substr(e.text + e.nameLength, e.foldLength);
}

std::string_view FolderSnapshot::keyOf(const Entry& e) const {
  return std::string_view(m_text).substr(e.text + e.nameLength + e.foldLength, e.keyLength);
}

std::string_view FolderSnapshot::nameBytes(qsizetype i) const {
  return nameOf(m_entries[size_t(i)]);
}

QString FolderSnapshot::name(qsizetype i) const {
  const std::string_view bytes = nameBytes(i);
  return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

size_t FolderSnapshot::lowerBound(std::string_view folded, std::string_view name) const {
  // The order is folded bytes first, then raw name bytes, the same order build sorts by. Passing
  // an empty name gives the first entry whose folded form is not less than folded.
  const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), 0, [&](const Entry& e, int) {
    const int byFold = foldOf(e).compare(folded);
    return byFold != 0 ? byFold < 0 : nameOf(e) < name;
  });
  return size_t(at - m_entries.begin());
}

bool FolderSnapshot::contains(std::string_view name) const {
  const std::string folded = FoldedUtf8(name.data(), name.size());
  const size_t at = lowerBound(folded, name);
  // Two names can fold alike, so the raw bytes at the found place must be compared too.
  return at < m_entries.size() && nameOf(m_entries[at]) == name;
}

void FolderSnapshot::appendEntry(std::string_view name, std::string_view folded,
                                 std::string_view key, uint32_t personLength) {
  Entry e;
  // Offsets and lengths are stored as uint32_t.
  e.text = uint32_t(m_text.size());
  e.nameLength = uint32_t(name.size());
  e.foldLength = uint32_t(folded.size());
  e.keyLength = uint32_t(key.size());
  e.personLength = personLength;
  m_text.append(name).append(folded).append(key);
  m_entries.push_back(e);
  uint64_t letters = 0, pairs = 0;
  // The masks come from the folded form, the text match compares against.
  addBits(folded, letters, pairs);
  m_letters.push_back(letters);
  m_pairs.push_back(pairs);
}

void FolderSnapshot::sortKeys() {
  m_byKey.resize(m_entries.size());
  std::iota(m_byKey.begin(), m_byKey.end(), 0u);
  // Ties between equal keys go by entry index. withName inserts with the same rule, so the index
  // stays in this order.
  std::sort(m_byKey.begin(), m_byKey.end(), [this](uint32_t a, uint32_t b) {
    const int byKey = keyOf(m_entries[a]).compare(keyOf(m_entries[b]));
    return byKey != 0 ? byKey < 0 : a < b;
  });
}

std::shared_ptr<const FolderSnapshot>
FolderSnapshot::build(const QString& folder, bool readable, std::vector<std::string> names,
                      const std::shared_ptr<const FolderSnapshot>& previous) {
  struct Item {
    std::string folded;
    // Points into names, a by-value parameter that is not changed after this loop. The pointers
    // stay valid for the whole call.
    const std::string* name;
  };
  std::vector<Item> items;
  items.reserve(names.size());
  for (const std::string& name : names)
    items.push_back({FoldedUtf8(name.data(), name.size()), &name});
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    const int byFold = a.folded.compare(b.folded);
    return byFold != 0 ? byFold < 0 : *a.name < *b.name;
  });

  // Keys are taken from previous only when it is a reading of the same folder with the same
  // readable flag.
  const FolderSnapshot* before =
      previous && previous->m_folder == folder && previous->m_readable == readable ? previous.get()
                                                                                   : nullptr;
  // The same names in the same order return previous itself, and nothing is copied.
  if (before && before->m_entries.size() == items.size() &&
      std::equal(
          items.begin(), items.end(), before->m_entries.begin(),
          [before](const Item& item, const Entry& e) { return before->nameOf(e) == *item.name; }))
    return previous;

  std::shared_ptr<FolderSnapshot> out(new FolderSnapshot);
  out->m_folder = folder;
  out->m_readable = readable;
  out->m_entries.reserve(items.size());
  out->m_letters.reserve(items.size());
  out->m_pairs.reserve(items.size());
  size_t bytes = 0;
  for (const Item& item : items)
    bytes += item.name->size() * 3 + item.folded.size();
  out->m_text.reserve(bytes);

  // Both lists are in the same order: a name already known takes its key
  // from the previous snapshot, which spares the costly key of every name at
  // each reading of the folder.
  size_t j = 0;
  for (const Item& item : items) {
    std::string_view key;
    uint32_t person = 0;
    bool known = false;
    std::pair<std::string, uint32_t> computed;
    if (before) {
      // Both lists are sorted in the same order, so j only moves forward and the merge takes one
      // pass over each. j stops at the first earlier entry not before the item.
      while (j < before->m_entries.size()) {
        const Entry& e = before->m_entries[j];
        const int byFold = before->foldOf(e).compare(item.folded);
        if (byFold > 0 || (byFold == 0 && before->nameOf(e) >= *item.name))
          break;
        ++j;
      }
      // Only identical raw bytes reuse the key. key then views before->m_text, which stays alive
      // through previous.
      if (j < before->m_entries.size() && before->nameOf(before->m_entries[j]) == *item.name) {
        key = before->keyOf(before->m_entries[j]);
        person = before->m_entries[j].personLength;
        known = true;
      }
    }
    if (!known) {
      computed = nameKeyOf(*item.name);
      key = computed.first;
      person = computed.second;
    }
    out->appendEntry(*item.name, item.folded, key, person);
  }
  out->m_text.shrink_to_fit();
  out->sortKeys();
  return out;
}

std::shared_ptr<const FolderSnapshot> FolderSnapshot::withName(std::string_view name) const {
  // An empty name, or one already present, returns this same snapshot.
  if (name.empty() || contains(name))
    return shared_from_this();
  const std::string folded = FoldedUtf8(name.data(), name.size());
  // Found in this snapshot before the copy; the copy's entries are in the same order.
  const uint32_t at = uint32_t(lowerBound(folded, name));
  // The copy also copies m_text, so this snapshot and any results that hold it stay as they were.
  std::shared_ptr<FolderSnapshot> out(new FolderSnapshot(*this));
  const std::pair<std::string, uint32_t> computed = nameKeyOf(name);
  const std::string& key = computed.first;
  out->appendEntry(name, folded, key, computed.second);
  // appendEntry put it last: move it to its place.
  std::rotate(out->m_entries.begin() + at, out->m_entries.end() - 1, out->m_entries.end());
  std::rotate(out->m_letters.begin() + at, out->m_letters.end() - 1, out->m_letters.end());
  std::rotate(out->m_pairs.begin() + at, out->m_pairs.end() - 1, out->m_pairs.end());
  // Rotating moved every entry from at onward up by one, so index entries pointing there move with
  // them. With at = 2, rows 2 and 3 become 3 and 4.
  for (uint32_t& row : out->m_byKey)
    if (row >= at)
      ++row;
  const auto place = std::lower_bound(
      out->m_byKey.begin(), out->m_byKey.end(), at, [&out, &key](uint32_t row, uint32_t self) {
        const int byKey = out->keyOf(out->m_entries[row]).compare(key);
        return byKey != 0 ? byKey < 0 : row < self;
      });
  out->m_byKey.insert(place, at);
  return out;
}

std::shared_ptr<const FolderSnapshot> FolderSnapshot::withoutName(std::string_view name) const {
  const std::string folded = FoldedUtf8(name.data(), name.size());
  const uint32_t at = uint32_t(lowerBound(folded, name));
  // A name not present returns this same snapshot.
  if (at >= m_entries.size() || nameOf(m_entries[at]) != name)
    return shared_from_this();
  // The text of the name stays behind unused until the next reading.
  std::shared_ptr<FolderSnapshot> out(new FolderSnapshot(*this));
  out->m_entries.erase(out->m_entries.begin() + at);
  out->m_letters.erase(out->m_letters.begin() + at);
  out->m_pairs.erase(out->m_pairs.begin() + at);
  // Removes the index entry for at, then moves larger rows down by one to follow the erased
  // entries.
  std::erase(out->m_byKey, at);
  for (uint32_t& row : out->m_byKey)
    if (row > at)
      --row;
  return out;
}

FolderMatches FolderSnapshot::run(uint32_t begin, uint32_t end) const {
  FolderMatches out;
  // The result holds the snapshot, so the indices it keeps point to entries that stay alive.
  out.m_snapshot = shared_from_this();
  out.m_begin = begin;
  out.m_end = end;
  return out;
}

FolderMatches FolderSnapshot::list(std::vector<uint32_t> rows) const {
  FolderMatches out;
  out.m_snapshot = shared_from_this();
  // Kept in a shared const vector, so copies of the result share one list of rows.
  out.m_rows = std::make_shared<const std::vector<uint32_t>>(std::move(rows));
  return out;
}

FolderMatches FolderSnapshot::match(const FolderPattern& pattern, const FolderMatches* earlier,
                                    const FolderPattern* earlierPattern) const {
  // The names are sorted by their folded form: those beginning with the
  // pattern's literal beginning stand together.
  uint32_t begin = 0;
  uint32_t end = uint32_t(m_entries.size());
  const std::string& prefix = pattern.m_literalPrefix;
  // Folded forms that begin with prefix sit together in sorted order, so a lower bound and a
  // partition point enclose them. A plain pattern with no star gets this range even when its
  // prefix is empty.
  if (!prefix.empty() || (pattern.m_plainText && !pattern.m_hasStar)) {
    begin = uint32_t(lowerBound(prefix, {}));
    end = uint32_t(
        std::partition_point(m_entries.begin() + begin, m_entries.end(),
                             [&](const Entry& e) { return foldOf(e).starts_with(prefix); }) -
        m_entries.begin());
  }
  // A name without wildcards is found whole.
  if (pattern.m_plainText && !pattern.m_hasStar && !pattern.m_hasQuestionMark) {
    uint32_t to = begin;
    // The prefix sorts before any longer folded form that begins with it. So the entries equal to
    // it come first, in raw-byte order when several fold alike.
    while (to < end && foldOf(m_entries[to]).size() == prefix.size())
      ++to;
    return run(begin, to);
  }
  if (pattern.m_prefixOnly)
    return run(begin, end);

  const uint64_t needLetters = pattern.m_needLetters;
  const uint64_t needPairs = pattern.m_needPairs;
  const char* const text = m_text.data();
  std::vector<uint32_t> rows;
  // The candidates: the keystroke before found a superset, or the run.
  const bool narrowing = earlier && earlierPattern && earlier->m_snapshot.get() == this &&
                         pattern.narrows(*earlierPattern);
  auto scan = [&](auto&& accept) {
    auto consider = [&](uint32_t i) {
      // The AND tests come before accept, so most names are turned away without any text being
      // compared.
      if ((m_letters[i] & needLetters) == needLetters && (m_pairs[i] & needPairs) == needPairs &&
          accept(m_entries[i]))
        rows.push_back(i);
    };
    // Earlier results list their indices in rising order, so filtering them keeps the search
    // order. Rows outside the prefix range are skipped.
    if (narrowing) {
      rows.reserve(size_t(earlier->size()));
      for (qsizetype k = 0, n = earlier->size(); k < n; ++k)
        if (const uint32_t i = earlier->entryAt(k); i >= begin && i < end)
          consider(i);
    } else {
      rows.reserve(end - begin);
      for (uint32_t i = begin; i < end; ++i)
        consider(i);
    }
  };
  if (pattern.m_exactByLetters) {
    // One letter anywhere: its bit says it all.
    scan([](const Entry&) { return true; });
  } else if (pattern.m_containsOnly) {
    const std::string_view piece = pattern.m_pieces[1];
    scan([&](const Entry& e) {
      return std::string_view(text + e.text + e.nameLength, e.foldLength).find(piece) !=
             std::string_view::npos;
    });
  } else if (pattern.m_plainText && !pattern.m_hasQuestionMark) {
    scan([&](const Entry& e) {
      return pattern.matchesFolded(std::string_view(text + e.text + e.nameLength, e.foldLength));
    });
  } else {
    // Question marks and non-plain patterns go to the search's own check on the raw name bytes.
    scan([&](const Entry& e) { return pattern.m_matcher.matches(text + e.text, e.nameLength); });
  }
  // Up to the whole range was reserved, so the unused room is given back before the result is
  // stored.
  rows.shrink_to_fit();
  return list(std::move(rows));
}

std::vector<uint32_t> FolderSnapshot::keyRun(std::string_view keyPrefix) const {
  // m_byKey is in key order, so keys below the prefix come first, followed by the keys that begin
  // with it.
  const auto from = std::partition_point(m_byKey.begin(), m_byKey.end(), [&](uint32_t row) {
    return keyOf(m_entries[row]) < keyPrefix;
  });
  const auto to = std::partition_point(from, m_byKey.end(), [&](uint32_t row) {
    return keyOf(m_entries[row]).starts_with(keyPrefix);
  });
  return std::vector<uint32_t>(from, to);
}

QStringList FolderSnapshot::namesInOrder(std::vector<uint32_t> rows) const {
  // Entry indices in rising order give the search's order, not the key order keyRun returns.
  std::sort(rows.begin(), rows.end());
  QStringList out;
  out.reserve(qsizetype(rows.size()));
  for (uint32_t row : rows)
    out.append(name(row));
  return out;
}

QStringList FolderSnapshot::foldersWithNameKey(const QString& nameKey) const {
  const std::string key = nameKey.toStdString();
  std::vector<uint32_t> rows = keyRun(key);
  // Keeping only keys exactly as long as the prefix turns the prefix run into an exact key match.
  std::erase_if(rows, [&](uint32_t row) { return m_entries[row].keyLength != key.size(); });
  return namesInOrder(std::move(rows));
}

QStringList FolderSnapshot::foldersOfPerson(const QString& surname,
                                            const QString& firstName) const {
  const std::string key = NameKey(surname + QLatin1Char(' ') + firstName).toStdString();
  std::vector<uint32_t> rows = keyRun(key);
  // For a 12-byte person key, an entry is kept only if its key begins with those bytes and its
  // person part is 12 bytes long. Its key is then those 12 bytes alone, or those bytes followed by
  // 8 date digits.
  std::erase_if(rows, [&](uint32_t row) { return m_entries[row].personLength != key.size(); });
  return namesInOrder(std::move(rows));
}

size_t FolderSnapshot::memoryBytes() const {
  // Counts the reserved capacity of each buffer, not just the part in use.
  return sizeof(*this) + m_text.capacity() + m_entries.capacity() * sizeof(Entry) +
         (m_letters.capacity() + m_pairs.capacity()) * sizeof(uint64_t) +
         m_byKey.capacity() * sizeof(uint32_t) + size_t(m_folder.capacity()) * sizeof(QChar);
}
