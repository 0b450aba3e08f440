#pragma once

#include <QDate>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <random>

// An evaluation set for the patient proposal: a practice's patients (with
// homonyms, married and birth names) and French medical letters about them,
// each carrying the distractors real letters hold. Everything is made at run
// time from a seed; nothing large is stored.

struct GeneratedPerson {
  QString surname;      // the name in use, with its accents ("LEFÈVRE")
  QString birthSurname; // empty when the same
  QString firstName;    // "Anne-Sophie"
  QDate birth;
};

enum class LetterKind { Referral, LabResults, Ultrasound, Discharge, Pathology, ChildVisit, Hprim };

struct GeneratedLetter {
  LetterKind kind = LetterKind::Referral;
  QStringList header; // the letterhead lines (an RTF header)
  QStringList body;   // the rest, line by line
  GeneratedPerson patient;
  QString expectedFolder; // the folder the document belongs in
  bool existing = true;   // false: a new patient, expectedFolder is to be made
  bool ageOnly = false;   // the letter gives an age, not the date of birth
  QDate letterDate;

  QString text() const { return (header + QStringList{QString()} + body).join(QLatin1Char('\n')); }
};

struct EvaluationSet {
  QStringList folderNames;
  QList<GeneratedLetter> letters;
};

// `patients` folders (about 8 % of them homonyms of another), `letters`
// letters of which about one in five is about a new patient (a third of
// those a homonym of an existing folder, born another day).
EvaluationSet GenerateEvaluationSet(int patients, int letters, quint32 seed);

// The folder name the practice gives a person: SURNAME FIRSTNAME dd-mm-yyyy,
// capitals without accents.
QString GeneratedFolderName(const QString& surname, const QString& firstName, const QDate& birth);

// File forms of a letter. Each returns false when the file cannot be written.
bool WriteTextFile(const GeneratedLetter& letter, const QString& path);
bool WriteRtfFile(const GeneratedLetter& letter, const QString& path);
bool WriteHtmlFile(const GeneratedLetter& letter, const QString& path);
bool WriteMailFile(const GeneratedLetter& letter, const QString& path);
bool WriteHprimFile(const GeneratedLetter& letter, const QString& path);
// A PDF with a text layer; tables are drawn cell by cell.
bool WriteTextPdf(const GeneratedLetter& letter, const QString& path);
// The letter printed and scanned: drawn at `dpi`, turned a little, blurred
// and speckled. Needs a QGuiApplication (fonts).
QImage ScanLetter(const GeneratedLetter& letter, int dpi, quint32 seed);
// A scanned PDF: the picture only, no text layer.
bool WriteScannedPdf(const QImage& scan, int dpi, const QString& path);
