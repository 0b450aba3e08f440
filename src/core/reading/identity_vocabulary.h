// Internal to core/reading (namespace reading_detail): the words a letter's reading looks for.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <initializer_list>

namespace reading_detail {

// Words of a letter as the reading compares them: every run of characters
// that are neither letters nor digits is one blank, then FoldName (upper case,
// no accents). "né(e) le" → "NE E LE", "D.D.N." → "D D N".
QString foldWords(const QString& text);

// Whether the folded words hold the phrase as whole words, anywhere or at the end.
bool containsPhrase(const QString& foldedWords, const QString& phrase);
bool endsWithPhrase(const QString& foldedWords, const QString& phrase);

// Where a phrase last starts in the folded words, or -1.
qsizetype lastPhrase(const QString& foldedWords, const QString& phrase);

QStringList phrases(std::initializer_list<const char*> list);

// The words before a name that tell who it is, as folded phrases.
const QStringList& doctorWords();
const QStringList& partnerWords();
const QStringList& babyWords();
const QStringList& motherWords();
const QStringList& patientWords();

// Words that begin a doctor's own line below a name: the signature.
const QStringList& professionWords();

// The labels that stand before a date of birth.
const QStringList& birthLabels();

// Words that never belong to a name, whatever their case.
const QSet<QString>& stopWords();

// Words of a compound surname written apart: "LE GALL", "DE LA TOUR", "VAN DER BERG".
const QSet<QString>& particles();

// Whether the folded words before a date end with a birth label.
bool isBirthLabel(const QString& foldedBefore);

// Whether the folded words hold any of the phrases.
bool hasAny(const QString& folded, const QStringList& words);

} // namespace reading_detail
