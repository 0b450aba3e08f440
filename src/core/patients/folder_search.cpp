#include "core/patients/folder_search.h"

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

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

bool pieceAt(const std::string& piece, bool question, const char* name) {
  if (!question)
    return std::memcmp(piece.data(), name, piece.size()) == 0;
  for (size_t i = 0; i < piece.size(); ++i)
    if (piece[i] != '?' && piece[i] != name[i])
      return false;
  return true;
}

// Leftmost place of the piece within name[from, end), or npos.
size_t findPiece(const std::string& piece, bool question, const char* name, size_t from,
                 size_t end) {
  if (piece.size() > end - from)
    return std::string::npos;
  if (piece.empty())
    return from;
  if (!question) {
    // Names are short: a first-letter scan beats the set-up of memmem.
    const char head = piece[0];
    for (size_t i = from; i + piece.size() <= end; ++i)
      if (name[i] == head && std::memcmp(name + i + 1, piece.data() + 1, piece.size() - 1) == 0)
        return i;
    return std::string::npos;
  }
  for (size_t i = from; i + piece.size() <= end; ++i)
    if (pieceAt(piece, true, name + i))
      return i;
  return std::string::npos;
}

// A found name and the first eight letters of its case-folded form packed
// into a number, which settles most comparisons of the sort at once. Letters
// beyond ASCII all pack as 0x80 followed by zeros, so the number never
// contradicts the full comparison that breaks its ties.
struct Found {
  uint64_t head;
  QString name;
};

uint64_t headOf(const char* raw, size_t n, const QString& name) {
  uint64_t head = 0;
  bool beyond = false;
  const bool ascii = isAscii(raw, n);
  for (size_t i = 0; i < 8; ++i) {
    unsigned byte = 0;
    if (!beyond) {
      if (ascii) {
        byte =
            i < n ? static_cast<unsigned char>(asciiFold(static_cast<unsigned char>(raw[i]))) : 0;
      } else if (qsizetype(i) < name.size()) {
        const char16_t unit = name.at(qsizetype(i)).toCaseFolded().unicode();
        byte = unit < 0x80 ? unit : 0x80;
        beyond = unit >= 0x80;
      }
    }
    head = (head << 8) | byte;
  }
  return head;
}

bool isFolder(int dirFd, const dirent* entry) {
  if (entry->d_type == DT_DIR)
    return true;
  if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK)
    return false;
  // The entry does not say (some network and older file systems), or it is a
  // link, which counts as a folder when it leads to one.
  struct stat st;
  return fstatat(dirFd, entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

template <typename Accept> QStringList scanFolders(const QString& folder, Accept&& accept) {
  QStringList out;
  if (folder.isEmpty())
    return out;
  DIR* dir = opendir(QFile::encodeName(folder).constData());
  if (!dir)
    return out;
  const int fd = dirfd(dir);
  std::vector<Found> found;
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    const size_t n = strlen(name);
    if (!accept(name, n) || !isFolder(fd, entry))
      continue;
    QString text = QString::fromUtf8(name, qsizetype(n));
    const uint64_t head = headOf(name, n, text);
    found.push_back({head, std::move(text)});
  }
  closedir(dir);

  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.head != b.head)
      return a.head < b.head;
    const int folded = QString::compare(a.name, b.name, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a.name < b.name;
  });
  out.reserve(qsizetype(found.size()));
  for (Found& f : found)
    out.append(std::move(f.name));
  return out;
}

} // namespace

NamePattern::NamePattern(const QString& pattern) : m_folded(foldedUcs4(pattern)) {
  std::string piece;
  bool question = false;
  for (char32_t c : m_folded) {
    if (c >= 0x80)
      m_asciiPattern = false;
    if (c == U'*') {
      m_hasStar = true;
      m_pieces.push_back(piece);
      m_pieceHasQuestion.push_back(question);
      piece.clear();
      question = false;
      continue;
    }
    question = question || c == U'?';
    piece.push_back(char(c));
  }
  m_pieces.push_back(piece);
  m_pieceHasQuestion.push_back(question);
}

bool NamePattern::matchesAscii(const char* raw, size_t n) const {
  char name[512];
  if (n > sizeof name)
    return false;
  const std::string& first = m_pieces.front();
  // The literal beginning turns most names away within a letter or two.
  if (first.size() > n)
    return false;
  for (size_t i = 0; i < first.size(); ++i)
    if (first[i] != '?' && first[i] != asciiFold(static_cast<unsigned char>(raw[i])))
      return false;
  for (size_t i = first.size(); i < n; ++i)
    name[i] = asciiFold(static_cast<unsigned char>(raw[i]));

  if (!m_hasStar)
    return n == first.size();
  const std::string& last = m_pieces.back();
  if (first.size() + last.size() > n)
    return false;
  const size_t end = n - last.size();
  if (!pieceAt(last, m_pieceHasQuestion.back(), name + end))
    return false;
  size_t at = first.size();
  for (size_t i = 1; i + 1 < m_pieces.size(); ++i) {
    const std::string& piece = m_pieces[i];
    const size_t found = findPiece(piece, m_pieceHasQuestion[i], name, at, end);
    if (found == std::string::npos)
      return false;
    at = found + piece.size();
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

QStringList SearchPatientFolders(const QString& folder, const QString& pattern) {
  const NamePattern compiled(pattern);
  return scanFolders(folder, [&compiled](const char* name, size_t n) {
    if (n == 0 || name[0] == '.' || name[0] == '@')
      return false;
    return compiled.matches(name, n);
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
