/*
 * Turns a raw letter into the Document that the reading works on. It normalises line breaks,
 * blanks and table separators, takes the letter's reference date, and then finds the dates read
 * against that date, so the reference must be computed first. It then cuts the text into lines and
 * each line into word tokens, marked by letter case and by the vocabulary lists. All positions are
 * offsets into the normalised doc.text, not the raw input, because the CR LF pairs have already
 * been shortened to one character.
 */
#include "core/reading/letter_words.h"

#include "core/reading/identity_extraction.h"
#include "core/reading/identity_vocabulary.h"
#include "core/text/name_key.h"

#include <QRegularExpression>

namespace reading_detail {

namespace {

// Requires at least one letter and no lower-case one; non-letters are ignored. "DE-LA" passes,
// while a lone apostrophe does not.
bool isUpperWord(const QString& word) {
  bool letters = false;
  for (const QChar c : word) {
    if (c.isLetter()) {
      letters = true;
      if (c.isLower())
        return false;
    }
  }
  return letters;
}

// Requires at least one lower-case letter. "Anne-Sophie" passes, but "A", "DUPONT", "McDonald"
// (upper case inside a part) and "d'Arc" (a lower-case part start) all fail.
bool isCapitalWord(const QString& word) {
  // Each part after a hyphen or apostrophe begins upper case, the rest is lower.
  bool partStart = true;
  bool sawLower = false;
  for (const QChar c : word) {
    if (!c.isLetter()) {
      partStart = true;
      continue;
    }
    if (partStart) {
      if (!c.isUpper())
        return false;
      partStart = false;
    } else if (c.isUpper()) {
      return false;
    } else {
      sawLower = true;
    }
  }
  return sawLower;
}

QString normaliseText(const QString& raw) {
  QString t = raw;
  // CR LF pairs go first, so that the later CR-to-LF step does not leave two breaks for one.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  for (QChar& c : t) {
    switch (c.unicode()) {
    case '\r':
    case '\f':
    case '\v':
    case 0x2028:
    case 0x2029:
      c = QLatin1Char('\n');
      break;
    case 0x00A0:
    case 0x202F:
    case 0x2007:
      c = QLatin1Char(' ');
      break;
    case '\t':
    case '|':
      // A table cell boundary: kept apart from a single blank between words.
      c = QLatin1Char('\t');
      break;
    default:
      break;
    }
  }
  return t;
}

} // namespace

Document analyse(const QString& raw, const QDate& today) {
  Document doc;
  doc.text = normaliseText(raw);
  doc.reference = LetterReferenceDate(doc.text, today);
  doc.dates = FindFrenchDates(doc.text, doc.reference);

  // A word is a run of letters joined by straight or typographic apostrophes or hyphens.
  // "Anne-Sophie" is one token, and "Dupont," gives "Dupont".
  static const QRegularExpression word(QStringLiteral("\\p{L}+(?:['\\x{2019}\\-]\\p{L}+)*"));
  static const QRegularExpression clock(QStringLiteral("\\b\\d{1,2}[:h]\\d{2}\\b"));
  qsizetype start = 0;
  // The "<=" makes an empty text, or a text ending in a newline, yield a final empty line. lines
  // is therefore never empty, which Document::lineOf relies on.
  while (start <= doc.text.size()) {
    qsizetype end = doc.text.indexOf(QLatin1Char('\n'), start);
    if (end < 0)
      end = doc.text.size();
    Line line;
    line.start = start;
    line.end = end;
    const QString lineText = doc.text.mid(start, end - start);
    for (auto it = word.globalMatch(lineText); it.hasNext();) {
      const auto m = it.next();
      Token t;
      t.start = start + m.capturedStart();
      t.end = start + m.capturedEnd();
      t.text = m.captured();
      t.fold = FoldName(t.text);
      t.upper = isUpperWord(t.text);
      t.capital = isCapitalWord(t.text);
      t.particle = particles().contains(t.fold);
      const bool letterCount = NameKey(t.text).size() >= 2;
      t.nameLike = letterCount && (t.upper || t.capital) && !t.particle &&
                   !stopWords().contains(t.fold) && t.text.at(0).isUpper();
      line.tokens.append(t);
    }
    const QString folded = foldWords(lineText);
    // A fax header needs both FAX (or TELECOPIE) as a whole word and a clock time or page mark
    // such as "14:30", "9h05" or "P.2". A letterhead's fax number line with neither is not marked.
    line.fax = (containsPhrase(folded, QStringLiteral("FAX")) ||
                containsPhrase(folded, QStringLiteral("TELECOPIE"))) &&
               (clock.match(lineText).hasMatch() ||
                lineText.contains(QRegularExpression(QStringLiteral("\\bP\\.?\\s?\\d{1,3}\\b"))));
    doc.lines.append(line);
    // Steps past the newline. At the end of the text this exceeds the size and ends the loop.
    start = end + 1;
  }
  return doc;
}

} // namespace reading_detail
