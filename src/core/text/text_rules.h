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
// punctuation marks go and common scanning look-alikes are repaired. A list
// entry of fewer than two letters ("M", an initial) is never split off: it
// would cut that letter out of every surname.
NormalisedName NormaliseName(const QString& text, const QStringList& firstNames);

// Whether a first name may enter the stored first-name list, and so be split
// off surnames: it holds at least two letters.
bool IsStorableFirstName(const QString& firstName);

// The one form a surname or first name takes in a patient folder's name,
// whichever way it came (typed, captured from the document, read from the
// clipboard, picked in a menu): NormaliseName, upper case (a-z), and every
// run of blanks made one. With a first-name list, a first name found inside
// the text is split off as NormaliseName does; without one nothing is.
NormalisedName PatientNamePart(const QString& text, const QStringList& firstNames = {});
