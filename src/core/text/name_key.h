#pragma once

#include <QString>
#include <QStringList>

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

// The NameKeys of `name` written with its leading particles left out or
// replaced by another one: "LE GALL ANNE" gives the keys of "GALL ANNE",
// "DE GALL ANNE", "LA GALL ANNE" and so on; "GALL ANNE" gives "LEGALLANNE"
// among others. The name's own key is not among them. Two names of which one
// has a key among the other's variants differ only by a particle: perhaps
// one person written two ways, perhaps two people.
QStringList ParticleVariantKeys(const QString& name);
