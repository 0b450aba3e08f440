/*
 * Finds day-first dates in French letter text with three patterns: numbers with one repeated
 * separator, ISO year-month-day, and a day with a month word. Each match becomes a QDate. Only
 * valid dates with years from 1880 to 2150 are kept, and the result is sorted by position. A
 * two-digit year goes in the century at or before the reference year. The file also writes and
 * reads the dd-MM-yyyy date that ends a folder name.
 */
#include "core/reading/french_dates.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Returns 1 to 12 when the folded word starts a month name and is at least that month's minimum
// length, otherwise 0. For example, "fév." folds to "fev", which starts "fevrier" with 3 letters,
// so it gives 2. "jui" is below the minimum of 4 for both "juin" and "juillet", so it gives 0.
int monthFromWord(const QString& word) {
  // Compared without accents and case; abbreviations as letters print them.
  QString w = word.toLower();
  w.replace(QChar(0xE9), QLatin1Char('e')).replace(QChar(0xFB), QLatin1Char('u'));
  w.remove(QLatin1Char('.'));
  static const struct {
    const char* prefix;
    int minLength;
    int month;
  } kMonths[] = {{"janvier", 4, 1},   {"fevrier", 3, 2},  {"mars", 4, 3},      {"avril", 3, 4},
                 {"mai", 3, 5},       {"juin", 4, 6},     {"juillet", 4, 7},   {"aout", 4, 8},
                 {"septembre", 4, 9}, {"octobre", 3, 10}, {"novembre", 3, 11}, {"decembre", 3, 12}};
  for (const auto& m : kMonths) {
    const QString full = QString::fromLatin1(m.prefix);
    if (w.size() >= m.minLength && full.startsWith(w))
      return m.month;
  }
  return 0;
}

// With a reference year of 2024, 85 gives 2085, which is later, so it becomes 1985. 24 gives 2024,
// which is not later, so it is kept.
int fullYear(int year, int digits, const QDate& reference) {
  if (digits == 4)
    return year;
  const int refYear = reference.isValid() ? reference.year() : QDate::currentDate().year();
  int candidate = (refYear / 100) * 100 + year;
  if (candidate > refYear)
    candidate -= 100;
  return candidate;
}

bool plausibleYear(int year) {
  return year >= 1880 && year <= 2150;
}

} // namespace

QList<DateMention> FindFrenchDates(const QString& text, const QDate& reference) {
  QList<DateMention> found;
  // Numeric, day first. Blanks around the separators come from scans.
  static const QRegularExpression numeric(
      QStringLiteral("(?<![\\d/.\\-])(\\d{1,2}) ?([/.\\-]) ?(\\d{1,2}) ?\\2 "
                     "?(\\d{4}|\\d{2})(?![\\d]|[/.\\-]\\d)"));
  static const QRegularExpression iso(
      QStringLiteral("(?<![\\d/.\\-])(\\d{4})-(\\d{2})-(\\d{2})(?![\\d]|[/.\\-]\\d)"));
  // The year must have four digits. The day may be "1er", "1 er", "ler", "Ier" or one or two
  // digits.
  static const QRegularExpression written(
      QStringLiteral(
          "(?<![\\w])(1er|1\\s?er|[lI]er|\\d{1,2})\\s+([A-Za-z\\x{00E9}\\x{00C9}\\x{00FB}"
          "\\x{00DB}]{3,9}\\.?)\\s+(\\d{4})(?!\\d)"),
      QRegularExpression::CaseInsensitiveOption);

  // Rejects impossible dates such as 31/02 or month 0, because QDate marks them invalid.
  auto add = [&](const QDate& date, qsizetype start, qsizetype end) {
    if (date.isValid() && plausibleYear(date.year()))
      found.append({date, start, end});
  };

  for (auto it = numeric.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    const int day = m.captured(1).toInt();
    const int month = m.captured(3).toInt();
    const QString y = m.captured(4);
    // A decimal number such as 12.5 is caught by the year rule: two dots and
    // a year are needed.
    add(QDate(fullYear(y.toInt(), int(y.size()), reference), month, day), m.capturedStart(),
        m.capturedEnd());
  }
  for (auto it = iso.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    add(QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()),
        m.capturedStart(), m.capturedEnd());
  }
  for (auto it = written.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    const int month = monthFromWord(m.captured(2));
    if (month == 0)
      continue;
    // "1er", and "ler" or "Ier" as a scan reads it.
    QString dayText = m.captured(1);
    // Every day text ending in "er" is one of the forms of the first day.
    if (dayText.endsWith(QLatin1String("er")))
      dayText = QStringLiteral("1");
    add(QDate(m.captured(3).toInt(), month, dayText.toInt()), m.capturedStart(), m.capturedEnd());
  }
  // Each of the three passes appends in its own order, so sorting by start puts the matches back
  // in text order.
  std::sort(found.begin(), found.end(),
            [](const DateMention& a, const DateMention& b) { return a.start < b.start; });
  return found;
}

QString FolderDateText(const QDate& date) {
  return date.toString(QStringLiteral("dd-MM-yyyy"));
}

QDate FolderNameDate(const QString& folderName, QString* namePart) {
  // Needs a blank before the date and nothing but blanks after it. "DUPONT 01-02-1985" gives 1
  // February 1985.
  static const QRegularExpression trailing(QStringLiteral("\\s(\\d{2})-(\\d{2})-(\\d{4})\\s*$"));
  const auto m = trailing.match(folderName);
  QDate date;
  if (m.hasMatch())
    date = QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
  // If the pattern matches but the date is invalid, such as 31-02-1985, the whole folder name is
  // kept as the name part.
  if (namePart)
    *namePart = (date.isValid() ? folderName.left(m.capturedStart()) : folderName).trimmed();
  return date;
}
