/*
 * Builds and checks the names documents are filed under: time stamps that stand in for a missing
 * name, the pieces the prefix dialog opens with, the proposed name stem_PREFIX.ext, the cleaning
 * used on the pointed-folder path, and the last check before a name is joined to its folder. The
 * functions only work on the strings they are given.
 */
#include "core/filing/file_naming.h"

#include "core/text/text_rules.h"

QString PasteStamp(const QDateTime& at) {
  return at.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
}

QString DialogStamp(const QDateTime& at) {
  return at.toString(QStringLiteral("yyyy_MM_dd-HHmmss"));
}

QString PickerStamp(const QDateTime& at) {
  return at.toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss"));
}

NamePieces DefaultNamePieces(const QString& docName, const QString& docExt,
                             const QString& docPrefix, const QDateTime& now) {
  NamePieces pieces;
  // A document without a name gets the dialog stamp of `now` as its stem, and one without an
  // extension gets ".RTF".
  pieces.stem = docName.isEmpty() ? DialogStamp(now) : docName;
  pieces.extension = docExt.isEmpty() ? QStringLiteral(".RTF") : docExt;
  pieces.prefix = docPrefix;
  return pieces;
}

ProposedName ProposeFileName(const QString& stem, const QString& prefix, const QString& extension) {
  ProposedName out;
  out.prefix = UpperAZ(prefix);
  // Underscores in the stem become hyphens, so the one underscore left separates stem from prefix:
  // stem "a_b", empty prefix, extension ".rtf" gives "a-b.rtf".
  out.stem = ReplaceAll(stem, QStringLiteral("_"), QStringLiteral("-"));
  out.name = out.prefix.isEmpty() ? out.stem + extension
                                  : out.stem + QLatin1Char('_') + out.prefix + extension;
  return out;
}

QString CleanFileName(const QString& name) {
  // "TEMP" goes before the underscores shrink, so "a_TEMP_b" becomes "a__b" and then "a_b".
  QString out = ReplaceAll(name, QStringLiteral("TEMP"), QString());
  out = ReplaceAll(out, QStringLiteral("__"), QStringLiteral("_"));
  return ReplaceAll(out, QStringLiteral("__"), QStringLiteral("_"));
}

// A plain join with '/', with no normalising: the name stays inside the folder only because
// CheckFileName refused '/', "." and "..".
QString TargetPath(const QString& patientFolder, const QString& docNewName) {
  return patientFolder + QLatin1Char('/') + docNewName;
}

Result CheckFileName(const QString& name) {
  if (name.isEmpty())
    return Result::failure(QStringLiteral("Le nom du fichier est vide.\rSaisissez un nom."));
  if (name == QLatin1String(".") || name == QLatin1String(".."))
    return Result::failure(
        QStringLiteral("Le nom du fichier « %1 » n'est pas valide.\rSaisissez un autre nom.")
            .arg(name));
  if (name.contains(QLatin1Char('/')))
    return Result::failure(QStringLiteral("Le nom du fichier ne doit pas contenir le caractère "
                                          "« / ».\rSaisissez un simple nom de fichier."));
  if (name.contains(QChar(0)))
    return Result::failure(QStringLiteral(
        "Le nom du fichier contient un caractère invalide.\rSaisissez un autre nom."));
  return Result::success();
}
