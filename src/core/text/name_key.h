#pragma once

#include <QString>

// Two spellings of one name must meet: what the secretary types, what a letter
// prints and what an old folder is called differ in case, accents, runs of
// blanks, hyphens and apostrophes, never in letters. Every comparison of names
// (near-duplicate folders, homonyms, the live search, a name read from a
// letter) goes through these two functions, so that they all agree.

// Upper case, accents and ligatures taken off (é → E, Œ → OE), hyphens,
// apostrophes, underscores and dots become blanks, runs of blanks become one,
// no blank at either end: "Le  Gall-d'Arc" → "LE GALL D ARC".
QString FoldName(const QString& text);

// FoldName without any blank: "LE GALL", "Le-Gall" and "LEGALL" give one key.
// Equal keys mean "the same name written another way".
QString NameKey(const QString& text);
