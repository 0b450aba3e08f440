#pragma once

#include "core/common/result.h"

#include <QDateTime>
#include <QString>

// Time stamps that stand in for a document's own name.
QString PasteStamp(const QDateTime& at);  // yyyy-mm-dd_hh-nn-ss, the stem of pasted text
QString DialogStamp(const QDateTime& at); // yyyy_mm_dd-hhnnss, when the document has no name
QString PickerStamp(const QDateTime& at); // yyyy_mm_dd_hh_nn_ss, from the dialog's date picker

// The pieces the prefix dialog opens with (rule A).
struct NamePieces {
  QString stem;
  QString extension;
  QString prefix;
};
NamePieces DefaultNamePieces(const QString& docName, const QString& docExt,
                             const QString& docPrefix, const QDateTime& now);

// The name proposed for confirmation (rule B). `prefix` becomes document.prefix and
// `stem` is what the dialog's stem field shows from now on.
struct ProposedName {
  QString prefix;
  QString stem;
  QString name;
};
ProposedName ProposeFileName(const QString& stem, const QString& prefix, const QString& extension);

// The cleaning applied on the found-folder filing path (rule C): "TEMP" goes,
// and runs of underscores shrink by two passes of "__" -> "_".
QString CleanFileName(const QString& name);

// Where the document lands (rule D).
QString TargetPath(const QString& patientFolder, const QString& docNewName);

// The confirmed name must stay a file name inside the patient folder: empty,
// ".", "..", a '/' or a NUL character are refused.
Result CheckFileName(const QString& name);
