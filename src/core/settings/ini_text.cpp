/*
 * Holds an INI text as a list of lines, each with its own ending, so that text() rebuilds the
 * input character for character. findSection gives the span from a section's first header to the
 * next header, and findKey searches only that span. Every lookup and edit goes through this pair,
 * so only a section's first appearance and a key's first line are ever read or changed.
 */
#include "core/settings/ini_text.h"

#include <algorithm>

namespace {

bool isBlank(QChar c) {
  return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QStringView trimBlanks(QStringView s) {
  qsizetype begin = 0;
  qsizetype end = s.size();
  while (begin < end && isBlank(s[begin]))
    ++begin;
  while (end > begin && isBlank(s[end - 1]))
    --end;
  return s.mid(begin, end - begin);
}

// The name of a section header, or a null view when the line is none.
QStringView sectionName(const QString& line) {
  const QStringView s = trimBlanks(line);
  if (!s.startsWith(QLatin1Char('[')))
    return {};
  const qsizetype close = s.indexOf(QLatin1Char(']'));
  if (close < 0)
    return {};
  const QStringView name = trimBlanks(s.mid(1, close - 1));
  // An empty name must still differ from the null view that means "not a header", so "[]" ends the
  // previous section.
  return name.isNull() ? QStringView(u"") : name;
}

bool isComment(const QString& line) {
  const QStringView s = trimBlanks(line);
  return s.startsWith(QLatin1Char(';'));
}

// Splits a key line at its first '='; false for comments and lines without one.
bool splitKeyLine(const QString& line, QStringView* key, QStringView* value) {
  if (isComment(line) || trimBlanks(line).startsWith(QLatin1Char('[')))
    return false;
  // The first '=' splits the line, so a value may itself hold '='.
  const qsizetype eq = line.indexOf(QLatin1Char('='));
  if (eq < 0)
    return false;
  *key = trimBlanks(QStringView(line).left(eq));
  *value = trimBlanks(QStringView(line).mid(eq + 1));
  return true;
}

QString readValue(QStringView raw) {
  // Only a pair of quotes at both ends is dropped: a value opening with a quote but not closing
  // with one stays as written, and two quotes alone read as empty.
  if (raw.size() >= 2 && raw.front() == QLatin1Char('"') && raw.back() == QLatin1Char('"'))
    raw = raw.mid(1, raw.size() - 2);
  return raw.left(IniText::MaxValueLength).toString();
}

QString oneLine(QString s) {
  s.replace(QLatin1Char('\r'), QLatin1Char(' '));
  s.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return s;
}

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

IniText::IniText(const QString& text) {
  qsizetype start = 0;
  const qsizetype n = text.size();
  while (start < n) {
    qsizetype i = start;
    // A line ends at CR, at LF or at CR LF; a lone CR counts as an ending of its own.
    while (i < n && text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n'))
      ++i;
    Line line{text.mid(start, i - start), QString()};
    // The last line has no ending when the text ends without one; a text ending in a line break
    // adds no empty line, and an empty text gives no lines.
    if (i < n) {
      const bool crlf =
          text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n');
      line.ending = text.mid(i, crlf ? 2 : 1);
      i += crlf ? 2 : 1;
    }
    m_lines.append(line);
    start = i;
  }
}

IniText::Span IniText::findSection(const QString& section) const {
  Span span;
  const QString wanted = trimBlanks(section).toString();
  for (int i = 0; i < m_lines.size(); ++i) {
    const QStringView name = sectionName(m_lines[i].content);
    if (name.isNull())
      continue;
    // Once the wanted header is found, the next header of any name ends its span, even a repeat of
    // the same name.
    if (span.header >= 0) {
      span.end = i;
      return span;
    }
    if (name.compare(wanted, Qt::CaseInsensitive) == 0)
      span.header = i;
  }
  if (span.header >= 0)
    span.end = int(m_lines.size());
  return span;
}

int IniText::findKey(const Span& span, const QString& key) const {
  if (span.header < 0)
    return -1;
  const QString wanted = trimBlanks(key).toString();
  // An empty key never matches, not even a line such as "=x".
  if (wanted.isEmpty())
    return -1;
  for (int i = span.header + 1; i < span.end; ++i) {
    QStringView k, v;
    if (splitKeyLine(m_lines[i].content, &k, &v) && k.compare(wanted, Qt::CaseInsensitive) == 0)
      return i;
  }
  return -1;
}

bool IniText::contains(const QString& section, const QString& key) const {
  return findKey(findSection(section), key) >= 0;
}

QString IniText::value(const QString& section, const QString& key,
                       const QString& defaultValue) const {
  const int at = findKey(findSection(section), key);
  if (at < 0)
    return defaultValue;
  QStringView k, v;
  splitKeyLine(m_lines[at].content, &k, &v);
  return readValue(v);
}

QList<QPair<QString, QString>> IniText::sectionEntries(const QString& section) const {
  QList<QPair<QString, QString>> entries;
  const Span span = findSection(section);
  if (span.header < 0)
    return entries;
  for (int i = span.header + 1; i < span.end; ++i) {
    QStringView k, v;
    if (!splitKeyLine(m_lines[i].content, &k, &v) || k.isEmpty())
      continue;
    // Duplicates compare without case, so "Key" after "KEY" is skipped and the first spelling and
    // value stay.
    const bool seen = std::any_of(entries.cbegin(), entries.cend(), [&](const auto& e) {
      return QStringView(e.first).compare(k, Qt::CaseInsensitive) == 0;
    });
    if (!seen)
      entries.append({k.toString(), readValue(v)});
  }
  return entries;
}

void IniText::setValue(const QString& section, const QString& key, const QString& value) {
  const QString cleanSection = oneLine(trimBlanks(section).toString());
  const QString cleanKey = oneLine(trimBlanks(key).toString());
  const QString cleanValue = oneLine(value);

  const Span span = findSection(cleanSection);
  const int at = findKey(span, cleanKey);
  if (at >= 0) {
    // Everything up to the '=' stays as it stands; only the value changes.
    QString& line = m_lines[at].content;
    // The text before '=' keeps its spacing and case; the new value replaces the old one with any
    // blanks or quotes it had.
    line = line.left(line.indexOf(QLatin1Char('=')) + 1) + cleanValue;
    return;
  }

  // The previous last line needs an ending before anything follows it.
  auto terminate = [this](int index) {
    if (index >= 0 && index < m_lines.size() && m_lines[index].ending.isEmpty())
      m_lines[index].ending = kCrLf;
  };
  const Line keyLine{cleanKey + QLatin1Char('=') + cleanValue, kCrLf};
  if (span.header >= 0) {
    // The new key goes right after the section's last non-blank line, or right after the header,
    // so trailing blank lines stay below it.
    int last = span.header;
    for (int i = span.header + 1; i < span.end; ++i)
      if (!trimBlanks(m_lines[i].content).isEmpty())
        last = i;
    terminate(last);
    m_lines.insert(last + 1, keyLine);
    return;
  }
  // Without the section, the header and key go at the very end; in an empty text the index is -1
  // and terminate does nothing.
  terminate(int(m_lines.size()) - 1);
  m_lines.append(Line{QLatin1Char('[') + cleanSection + QLatin1Char(']'), kCrLf});
  m_lines.append(keyLine);
}

bool IniText::removeKey(const QString& section, const QString& key) {
  const int at = findKey(findSection(section), key);
  if (at < 0)
    return false;
  // Only the key's first line goes; a later duplicate in the section then becomes the one read.
  m_lines.removeAt(at);
  return true;
}

QString IniText::text() const {
  QString out;
  for (const Line& line : m_lines) {
    out += line.content;
    out += line.ending;
  }
  return out;
}
