#pragma once

#include "core/common/result.h"

#include <QDate>
#include <QString>

// The date field reads this when nothing has been typed into it.
inline constexpr char16_t kBlankDateText[] = u"  /  /    ";

// A day-first date as typed in the date field (dd/mm/yyyy, blanks around the
// numbers allowed, four-digit year). A partly typed or impossible date gives
// an invalid QDate.
QDate ParseFieldDate(const QString& text);

// Every "//" becomes "/", found left to right without overlap, so the join of
// the data folder and a name never doubles the separator.
QString CollapseDoubledSeparators(const QString& path);

// The one join of the data folder and a patient folder's name: the data
// folder, "//" and the name, doubled separators collapsed. Every path of a
// patient folder is made here, whether built from the identity or picked in
// the found-folders list.
QString PatientFolderPath(const QString& dataFolder, const QString& folderName);

// Refuses a text that would take a path outside its folder once it becomes a
// folder or file name: a '/' or a NUL character in it, or the whole name "."
// or "..". `what` names the field in the message ("Le nom", "Le prénom").
Result CheckNamePart(const QString& text, const QString& what);

struct PatientFolderNaming {
  Result status = Result::success();
  QString folderName; // empty when refused
  QString folder;     // empty when refused
  QString dateText;   // what the date field shows afterwards
};

// Builds the patient folder's name and path from the identity fields' texts
// as they stand. The date field is rewritten as dd/mm/yyyy, or emptied when it
// holds no valid date. Nothing is checked against the disk.
PatientFolderNaming BuildPatientFolder(const QString& surname, const QString& firstName,
                                       const QString& dateText, const QString& dataFolder);

// Makes sure the patient folder exists, creating it when missing, one level
// only: a missing folder above it (the data folder) is an error, with the
// reason, and nothing is made.
Result CreatePatientFolder(const QString& patientFolder);
