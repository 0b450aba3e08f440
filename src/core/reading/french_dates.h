#pragma once

#include <QDate>
#include <QList>
#include <QString>

// A date written in a letter, and where it stands in the text.
struct DateMention {
  QDate date;
  qsizetype start = 0; // first character of the date in the text
  qsizetype end = 0;   // one past its last character
};

// The dates a French letter writes, all day-first: 01/02/1985, 1/2/85,
// 01.02.85, 01-02-1985, 1er février 1985, 1 fév. 1985, and the ISO
// 1985-02-01. A two-digit year is read in the century that puts it at or
// before `reference` (85 → 1985, 12 → 2012 in 2024). Impossible dates
// (31/02) and numbers glued to other digits are not dates.
QList<DateMention> FindFrenchDates(const QString& text, const QDate& reference);

// "dd-mm-yyyy", the form of a date in a patient folder's name.
QString FolderDateText(const QDate& date);

// The date that ends a patient folder's name ("DUPONT MARIE 01-02-1985"),
// invalid when the name ends otherwise; `namePart` receives what stands
// before it, trimmed (the whole name when there is no date).
QDate FolderNameDate(const QString& folderName, QString* namePart = nullptr);
