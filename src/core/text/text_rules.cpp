/*
 * Text helpers for names: literal replace-all in both case modes, upper-casing of a-z only,
 * trimming of control characters and spaces, and the cleaning of a typed or scanned name.
 * NormaliseName removes "Mme", takes out the first listed first name found past the third
 * character, strips some accents and punctuation, rewrites look-alike character sequences and
 * trims the result. PatientNamePart runs NormaliseName, then upper-cases a-z and collapses each
 * run of blanks into one space. Each step works on the previous step's output, so their order
 * shapes the result.
 */
#include "core/text/text_rules.h"

namespace {

QString replaceAll(const QString& text, const QString& oldText, const QString& newText,
                   Qt::CaseSensitivity cs) {
  // An empty search string would match at every position, so the text is returned unchanged
  // instead.
  if (oldText.isEmpty())
    return text;
  QString out;
  qsizetype from = 0;
  for (;;) {
    const qsizetype at = text.indexOf(oldText, from, cs);
    if (at < 0)
      break;
    out += QStringView(text).mid(from, at - from);
    out += newText;
    from = at + oldText.size();
  }
  // When nothing matched, the original string is returned and no copy is built.
  if (from == 0)
    return text;
  out += QStringView(text).mid(from);
  return out;
}

QChar upperAZ(QChar c) {
  // Only ASCII a-z changes; accented letters keep their case, unlike with QString::toUpper.
  return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QChar(c.unicode() - 'a' + 'A') : c;
}

// Where the entry, upper-cased a-z, first occurs in a text already so
// upper-cased; -1 when it does not. Called once per entry of a list of
// thousands, so it compares in place rather than building an upper-cased copy
// of every entry.
qsizetype indexOfUpperAZ(const QString& upperText, const QString& entry) {
  const qsizetype n = upperText.size();
  const qsizetype m = entry.size();
  // entry.front() needs a non-empty entry. NormaliseName passes only entries with at least two
  // letters.
  const QChar first = upperAZ(entry.front());
  // Example: with text "DUPONT JEAN" and entry "Jean", the first 'J' matches at 7, then E, A and N
  // follow, so 7 is returned.
  for (qsizetype at = 0; at + m <= n; ++at) {
    if (upperText[at] != first)
      continue;
    qsizetype j = 1;
    while (j < m && upperText[at + j] == upperAZ(entry[j]))
      ++j;
    if (j == m)
      return at;
  }
  return -1;
}

} // namespace

QString ReplaceAll(const QString& text, const QString& oldText, const QString& newText) {
  return replaceAll(text, oldText, newText, Qt::CaseSensitive);
}

QString ReplaceAllNoCase(const QString& text, const QString& oldText, const QString& newText) {
  return replaceAll(text, oldText, newText, Qt::CaseInsensitive);
}

QString UpperAZ(const QString& text) {
  QString out = text;
  for (QChar& c : out)
    c = upperAZ(c);
  return out;
}

QString TrimControls(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text.at(begin).unicode() <= 32)
    ++begin;
  while (end > begin && text.at(end - 1).unicode() <= 32)
    --end;
  return text.mid(begin, end - begin);
}

NormalisedName NormaliseName(const QString& text, const QStringList& firstNames) {
  NormalisedName result;
  // The match is case-sensitive and can fall anywhere, so "Mme" inside a longer word is removed as
  // well.
  QString s = ReplaceAll(text, QStringLiteral("Mme"), QString());

  // A known first name that does not start within the first three
  // characters is taken out of the surname; the first hit ends the walk.
  const QString upper = UpperAZ(s);
  for (const QString& entry : firstNames) {
    if (!IsStorableFirstName(entry))
      continue;
    const qsizetype at = indexOfUpperAZ(upper, entry);
    // A name at the start is left alone. For example, "JEAN DUPONT" finds JEAN at 0 and keeps it,
    // while "DUPONT JEAN" finds it at 7, and every occurrence is then removed, whatever its case.
    if (at >= 3) {
      s = ReplaceAllNoCase(s, entry, QString());
      result.firstName = entry;
      break;
    }
  }

  static const std::pair<QChar, QChar> kAccents[] = {
      {QChar(0xE9), QLatin1Char('e')}, {QChar(0xE8), QLatin1Char('e')},
      {QChar(0xEA), QLatin1Char('e')}, {QChar(0xE2), QLatin1Char('a')},
      {QChar(0xF4), QLatin1Char('o')}, {QChar(0xFB), QLatin1Char('u')},
      {QChar(0xEE), QLatin1Char('i')}, {QChar(0xE7), QLatin1Char('c')}};
  for (const auto& [accented, plain] : kAccents)
    s.replace(accented, plain);

  for (const QChar mark : {QLatin1Char(','), QLatin1Char('.'), QLatin1Char(';')})
    s.remove(mark);

  static const std::pair<QString, QString> kLookAlikes[] = {
      {QStringLiteral("1"), QStringLiteral("I")},
      {QStringLiteral("II"), QStringLiteral("H")},
      {QStringLiteral("I)"), QStringLiteral("D")},
      {QString(QChar(0xCF)) + QLatin1Char('I'), QStringLiteral("H")},
      {QString(QChar(0xCF)), QStringLiteral("T")},
      {QStringLiteral("LTS"), QStringLiteral("LIS")},
      {QStringLiteral("HTR"), QStringLiteral("HIR")}};
  for (const auto& [from, to] : kLookAlikes)
    s = ReplaceAll(s, from, to);

  result.text = TrimControls(s);
  return result;
}

bool IsStorableFirstName(const QString& firstName) {
  int letters = 0;
  for (const QChar c : firstName)
    if (c.isLetter() && ++letters >= 2)
      return true;
  return false;
}

NormalisedName PatientNamePart(const QString& text, const QStringList& firstNames) {
  NormalisedName result = NormaliseName(text, firstNames);
  const QString upper = UpperAZ(result.text);
  QString collapsed;
  collapsed.reserve(upper.size());
  bool blank = false;
  for (const QChar c : upper) {
    // Every character up to space counts as blank. Leading blanks add nothing because the output
    // is still empty, and trailing blanks never produce a space.
    if (c.unicode() <= 32) {
      blank = true;
      continue;
    }
    if (blank && !collapsed.isEmpty())
      collapsed += QLatin1Char(' ');
    blank = false;
    collapsed += c;
  }
  result.text = collapsed;
  return result;
}
