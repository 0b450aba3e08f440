#include "core/patients/folder_search.h"

#include <QFile>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace {

char32_t foldChar(char32_t c) {
  if (c < 0x80)
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
  return QChar::toCaseFolded(c);
}

std::u32string foldedUcs4(const QString& text) {
  std::u32string out;
  out.reserve(text.size());
  for (char32_t c : text.toUcs4())
    out.push_back(foldChar(c));
  return out;
}

// Glob matching with the classic single back-track point: on a mismatch after
// a '*', the star takes one more character. Linear in practice.
template <typename Name> bool globMatch(const std::u32string& p, size_t n, Name&& at) {
  size_t pi = 0, ni = 0;
  size_t starP = std::u32string::npos, starN = 0;
  while (ni < n) {
    if (pi < p.size() && p[pi] == U'*') {
      starP = pi++;
      starN = ni;
    } else if (pi < p.size() && (p[pi] == U'?' || p[pi] == at(ni))) {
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

inline char32_t asciiFold(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? char32_t(c + ('a' - 'A')) : char32_t(c);
}

bool isAscii(const char* s, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80)
      return false;
  return true;
}

// What a name sorts by: its case-folded UTF-8, so that the order is a plain
// byte comparison (code point order of the folded name).
std::string sortKey(const char* name, size_t n) {
  std::string key(name, n);
  if (isAscii(name, n)) {
    for (char& c : key)
      if (c >= 'A' && c <= 'Z')
        c = char(c + ('a' - 'A'));
    return key;
  }
  return QString::fromUtf8(name, qsizetype(n)).toCaseFolded().toStdString();
}

struct Found {
  std::string key;
  std::string name;
};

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
    found.push_back({sortKey(name, n), std::string(name, n)});
  }
  closedir(dir);
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.key != b.key ? a.key < b.key : a.name < b.name;
  });
  out.reserve(qsizetype(found.size()));
  for (const Found& f : found)
    out.append(QFile::decodeName(QByteArray::fromRawData(f.name.data(), qsizetype(f.name.size()))));
  return out;
}

} // namespace

NamePattern::NamePattern(const QString& pattern) : m_folded(foldedUcs4(pattern)) {
  for (char32_t c : m_folded) {
    if (c == U'*' || c == U'?')
      break;
    m_prefix.push_back(c);
  }
}

bool NamePattern::matches(const char* name, size_t n) const {
  if (isAscii(name, n)) {
    // Most names are plain ASCII: fold byte by byte, and let the literal
    // beginning of the pattern turn most of them away at the first letters.
    if (m_prefix.size() > n)
      return false;
    for (size_t i = 0; i < m_prefix.size(); ++i)
      if (m_prefix[i] != asciiFold(static_cast<unsigned char>(name[i])))
        return false;
    // A pattern letter outside ASCII, once folded, can never equal a folded
    // ASCII letter, so the byte path gives the right answer for it too.
    return globMatch(m_folded, n,
                     [name](size_t i) { return asciiFold(static_cast<unsigned char>(name[i])); });
  }
  const std::u32string folded = foldedUcs4(QString::fromUtf8(name, qsizetype(n)));
  return globMatch(m_folded, folded.size(), [&folded](size_t i) { return folded[i]; });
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
