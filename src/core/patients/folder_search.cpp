#include "core/patients/folder_search.h"

#include "core/system/system_files.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

inline char asciiFold(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : char(c);
}

char32_t foldChar(char32_t c) {
  return c < 0x80 ? char32_t(asciiFold(static_cast<unsigned char>(c))) : QChar::toCaseFolded(c);
}

std::u32string foldedUcs4(const QString& text) {
  std::u32string out;
  out.reserve(size_t(text.size()));
  for (char32_t c : text.toUcs4())
    out.push_back(foldChar(c));
  return out;
}

bool isAscii(const char* s, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80)
      return false;
  return true;
}

// Glob matching with the classic single back-track point: on a mismatch after
// a '*', the star takes one more character.
bool globMatch(const std::u32string& p, const std::u32string& name) {
  size_t pi = 0, ni = 0;
  size_t starP = std::u32string::npos, starN = 0;
  while (ni < name.size()) {
    if (pi < p.size() && p[pi] == U'*') {
      starP = pi++;
      starN = ni;
    } else if (pi < p.size() && (p[pi] == U'?' || p[pi] == name[ni])) {
      ++pi;
      ++ni;
    } else if (starP != std::u32string::npos) {
      pi = starP + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == U'*')
    ++pi;
  return pi == p.size();
}

// ASCII folding by table: the scan below runs over every letter of every name.
struct FoldTable {
  unsigned char map[256];
  constexpr FoldTable() : map() {
    for (int c = 0; c < 256; ++c)
      map[c] = static_cast<unsigned char>((c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c);
  }
};
constexpr FoldTable kFold;

inline char folded(const char* name, size_t i) {
  return char(kFold.map[static_cast<unsigned char>(name[i])]);
}

// Whether the piece (already folded, '?' for any letter) stands at `name`.
bool pieceAt(const std::string& piece, const char* name) {
  for (size_t i = 0; i < piece.size(); ++i)
    if (piece[i] != folded(name, i) && piece[i] != '?')
      return false;
  return true;
}

// Leftmost place of the piece within name[from, end), or npos.
size_t findPiece(const std::string& piece, const char* name, size_t from, size_t end) {
  if (piece.size() > end - from)
    return std::string::npos;
  if (piece.empty())
    return from;
  const char head = piece[0];
  const size_t last = end - piece.size();
  if (head == '?') {
    for (size_t i = from; i <= last; ++i)
      if (pieceAt(piece, name + i))
        return i;
    return std::string::npos;
  }
  // Names are short: a first-letter scan beats the set-up of memmem.
  for (size_t i = from; i <= last; ++i)
    if (folded(name, i) == head && pieceAt(piece, name + i))
      return i;
  return std::string::npos;
}

// Names are kept in blocks that never move, so that a search keeping tens of
// thousands of them copies nothing as it grows.
class NameArena {
public:
  const char* add(const char* text, size_t n) {
    if (m_blocks.empty() || m_used + n > kBlock) {
      m_blocks.push_back(std::make_unique<char[]>(std::max(kBlock, n)));
      m_used = 0;
    }
    char* at = m_blocks.back().get() + m_used;
    std::memcpy(at, text, n);
    m_used += n;
    return at;
  }

private:
  static constexpr size_t kBlock = 64 * 1024;
  std::vector<std::unique_ptr<char[]>> m_blocks;
  size_t m_used = 0;
};

// A found name with its sort key: the case-folded UTF-8 of the name, so that
// the order is a plain byte comparison (code point order of the folded name).
// For an ASCII name the key is folded on the fly; only names beyond ASCII
// keep a key of their own. The first 24 key bytes, packed into three
// numbers, settle most comparisons at once.
struct Found {
  uint64_t head[3];
  const char* name;
  const char* key; // null for an ASCII name
  uint32_t nameLength;
  uint32_t keyLength;

  unsigned char keyAt(size_t i) const {
    return key ? static_cast<unsigned char>(key[i])
               : static_cast<unsigned char>(asciiFold(static_cast<unsigned char>(name[i])));
  }
};

void packHead(Found& f) {
  for (size_t word = 0; word < 3; ++word) {
    uint64_t packed = 0;
    for (size_t i = word * 8; i < word * 8 + 8; ++i)
      packed = (packed << 8) | (i < f.keyLength ? f.keyAt(i) : 0u);
    f.head[word] = packed;
  }
}

bool foundLess(const Found& a, const Found& b) {
  if (a.head[0] != b.head[0])
    return a.head[0] < b.head[0];
  if (a.head[1] != b.head[1])
    return a.head[1] < b.head[1];
  if (a.head[2] != b.head[2])
    return a.head[2] < b.head[2];
  const size_t common = std::min(a.keyLength, b.keyLength);
  for (size_t i = 24; i < common; ++i) {
    const unsigned char x = a.keyAt(i), y = b.keyAt(i);
    if (x != y)
      return x < y;
  }
  if (a.keyLength != b.keyLength)
    return a.keyLength < b.keyLength;
  return std::string_view(a.name, a.nameLength) < std::string_view(b.name, b.nameLength);
}

template <typename Accept> QStringList scanFolders(const QString& folder, Accept&& accept) {
  QStringList out;
  NameArena arena;
  std::vector<Found> found;
  SystemFiles::ForEachSubfolder(folder, accept, [&](const char* name, size_t n) {
    Found f;
    f.name = arena.add(name, n);
    f.nameLength = uint32_t(n);
    f.key = nullptr;
    f.keyLength = uint32_t(n);
    if (!isAscii(name, n)) {
      const std::string folded = FoldedUtf8(name, n);
      f.key = arena.add(folded.data(), folded.size());
      f.keyLength = uint32_t(folded.size());
    }
    packHead(f);
    found.push_back(f);
  });
  std::sort(found.begin(), found.end(), foundLess);
  out.reserve(qsizetype(found.size()));
  for (const Found& f : found)
    out.append(QString::fromUtf8(f.name, qsizetype(f.nameLength)));
  return out;
}

} // namespace

NamePattern::NamePattern(const QString& pattern) : m_folded(foldedUcs4(pattern)) {
  std::string piece;
  for (char32_t c : m_folded) {
    if (c >= 0x80)
      m_asciiPattern = false;
    if (c == U'*') {
      m_hasStar = true;
      m_pieces.push_back(piece);
      piece.clear();
      continue;
    }
    piece.push_back(char(c));
  }
  m_pieces.push_back(piece);
}

bool NamePattern::matchesAscii(const char* name, size_t n) const {
  const std::string& first = m_pieces.front();
  // The literal beginning turns most names away within a letter or two.
  if (first.size() > n || !pieceAt(first, name))
    return false;
  if (!m_hasStar)
    return n == first.size();
  const std::string& last = m_pieces.back();
  if (first.size() + last.size() > n)
    return false;
  const size_t end = n - last.size();
  if (!pieceAt(last, name + end))
    return false;
  size_t at = first.size();
  for (size_t i = 1; i + 1 < m_pieces.size(); ++i) {
    const size_t found = findPiece(m_pieces[i], name, at, end);
    if (found == std::string::npos)
      return false;
    at = found + m_pieces[i].size();
  }
  return true;
}

bool NamePattern::matches(const char* name, size_t n) const {
  if (isAscii(name, n)) {
    // A letter beyond ASCII in the pattern, once folded, can never equal a
    // folded ASCII letter.
    return m_asciiPattern && matchesAscii(name, n);
  }
  return globMatch(m_folded, foldedUcs4(QString::fromUtf8(name, qsizetype(n))));
}

bool IsPatientFolderName(const char* name, size_t length) {
  return length > 0 && name[0] != '.' && name[0] != '@';
}

std::string FoldedUtf8(const char* name, size_t length) {
  if (isAscii(name, length)) {
    std::string out(name, length);
    for (char& c : out)
      c = asciiFold(static_cast<unsigned char>(c));
    return out;
  }
  return QString::fromUtf8(name, qsizetype(length)).toCaseFolded().toStdString();
}

QStringList SearchPatientFolders(const QString& folder, const QString& pattern) {
  const NamePattern compiled(pattern);
  return scanFolders(folder, [&compiled](const char* name, size_t n) {
    return IsPatientFolderName(name, n) && compiled.matches(name, n);
  });
}

QStringList ListAtFolders(const QString& folder) {
  return scanFolders(folder, [](const char* name, size_t) { return name[0] == '@'; });
}

QString SurnameSearchPattern(const QString& surname, const QString& firstName) {
  return surname + QLatin1Char('*') + firstName + QLatin1Char('*');
}

QString FirstNameSearchPattern(const QString& firstName) {
  return QLatin1Char('*') + firstName + QLatin1Char('*');
}

QString HistorySearchPattern(const QString& historyText) {
  return historyText;
}
