// Internal to core/reading (namespace reading_detail): a letter's text cut into lines and words.
#pragma once

#include "core/reading/french_dates.h"

#include <QDate>
#include <QList>
#include <QString>

namespace reading_detail {

// A word of a line: where it stands in the text, and what its letter case
// and the word lists make of it.
struct Token {
  qsizetype start = 0;
  qsizetype end = 0;
  QString text;
  QString fold;
  bool upper = false;   // "DUPONT"
  bool capital = false; // "Dupont", "Anne-Sophie"
  bool particle = false;
  bool nameLike = false;
};

// A line of the text, from its first character to the one before its newline.
struct Line {
  qsizetype start = 0;
  qsizetype end = 0;
  QList<Token> tokens;
  bool fax = false; // a fax machine's header line
};

// The letter's text, its lines and words, and the dates it gives.
struct Document {
  QString text;
  QList<Line> lines;
  QList<DateMention> dates;
  QDate reference;

  int lineOf(qsizetype pos) const {
    int lo = 0, hi = int(lines.size()) - 1;
    while (lo < hi) {
      const int mid = (lo + hi + 1) / 2;
      if (lines[mid].start <= pos)
        lo = mid;
      else
        hi = mid - 1;
    }
    return lo;
  }
  QString lineText(int i) const { return text.mid(lines[i].start, lines[i].end - lines[i].start); }
  bool blank(int i) const { return lineText(i).trimmed().isEmpty(); }
};

// Cuts the text into lines and words and finds its dates, read against the
// letter's own date up to `today`.
Document analyse(const QString& raw, const QDate& today);

} // namespace reading_detail
