#pragma once

#include <QString>
#include <QStringList>

// Every occurrence of oldText replaced, found left to right without overlap
// and exact in case; what was inserted is never searched again. An empty
// oldText leaves the text as it is.
QString ReplaceAll(const QString& text, const QString& oldText, const QString& newText);

// The same, finding occurrences without regard to the case of any letter,
// accented letters included.
QString ReplaceAllNoCase(const QString& text, const QString& oldText, const QString& newText);

// Upper case for the 26 letters a-z only; accented letters stay as they are.
QString UpperAZ(const QString& text);

// Removes characters with codes 0 to 32 at both ends.
QString TrimControls(const QString& text);

struct NormalisedName {
  QString text;
  QString firstName; // the list entry as written there, when one was split off
};

// Cleans a surname or first name typed, pasted or read from a scanned letter
// before it becomes part of a folder name: the title "Mme" goes, a known first
// name inside the text is split off, eight French accents are folded, three
// punctuation marks go and common scanning look-alikes are repaired.
NormalisedName NormaliseName(const QString& text, const QStringList& firstNames);
