/*
 * Helpers for merging one patient folder into another, from the drop that picks the rows to the
 * check that allows the source to go. MergeRowsForDrop turns a drop into source and target rows,
 * and the two text builders word the questions. CheckMergeFolders refuses bad folder pairs before
 * anything is touched. CopyProgram and CopyArguments give the copy to run. MergeCopyOutcome judges
 * the finished run and, only after a clean exit, calls VerifyMergeCopy to compare the source tree
 * with the target. CheckPatientFolderRemovable is the last guard before a folder is trashed.
 */
#include "core/patients/merge_plan.h"

#include "core/files/leftovers.h"
#include "core/patients/index_lock.h"
#include "core/text/text_rules.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

// A line break inside a message is one carriage return.
constexpr QChar kBreak = QChar(13);

// How many differences the message lists before it only counts the rest.
constexpr int kListedDifferences = 10;

// What a merge leaves in the source: the folder's own index and what only
// serves writing it (its lock, the program's own leftovers).
bool IsLeftOutOfMerge(const QString& name) {
  // The index is matched in any letter case. Lock files and leftovers are matched by the rules of
  // IndexLock and IsOwnLeftover.
  return name.compare(QStringLiteral("_INDEX.INI"), Qt::CaseInsensitive) == 0 ||
         IndexLock::fileNames().contains(name) || IsOwnLeftover(name);
}

QString Canonical(const QString& path) {
  // canonicalFilePath is empty for a path that does not exist. Falling back to the cleaned
  // absolute path means two missing paths still compare by their text instead of both comparing
  // equal as empty.
  const QString canonical = QFileInfo(path).canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

// What the target holds in place of one item of the source, empty when it
// matches: links stay links, folders folders, files keep their size.
QString Difference(const QFileInfo& source, const QFileInfo& target, const QString& relative) {
  // exists() follows links, so a dangling link in the target reads as absent. The isSymLink test
  // keeps it counted as present, and the link case below then judges it.
  if (!target.exists() && !target.isSymLink()) {
    return QStringLiteral("%1 : absent de la cible").arg(relative);
  }
  // Links are tested first because isDir and isFile follow links: a source link to a folder would
  // otherwise be compared as a folder. Only "is a link" is compared, not where it points.
  if (source.isSymLink()) {
    return target.isSymLink()
               ? QString()
               : QStringLiteral("%1 : n'est pas un lien dans la cible").arg(relative);
  }
  if (source.isDir()) {
    return target.isDir() && !target.isSymLink()
               ? QString()
               : QStringLiteral("%1 : n'est pas un dossier dans la cible").arg(relative);
  }
  // Only the size is compared, never the content. An item that is neither a link, a folder nor a
  // file falls through and counts as matching.
  if (source.isFile()) {
    if (!target.isFile() || target.isSymLink()) {
      return QStringLiteral("%1 : n'est pas un fichier dans la cible").arg(relative);
    }
    if (target.size() != source.size()) {
      return QStringLiteral("%1 : %2 octets dans la cible au lieu de %3")
          .arg(relative)
          .arg(target.size())
          .arg(source.size());
    }
  }
  return QString();
}

} // namespace

// Example: with 5 rows, a drop below the last row gives rowAtPoint 5 and target row 4. A drop on
// row 0 merges nothing. Nothing here refuses a target equal to the source: current row 2 dropped
// at row 3 gives target 2.
MergeRows MergeRowsForDrop(int currentRow, int rowAtPoint, int rowCount) {
  MergeRows rows;
  if (currentRow < 0 || currentRow >= rowCount) {
    return rows;
  }
  // An out-of-range row, such as -1 when no entry lies under the point, is read as a drop below
  // the last entry.
  if (rowAtPoint < 0 || rowAtPoint > rowCount) {
    rowAtPoint = rowCount;
  }
  if (rowAtPoint == 0) {
    return rows;
  }
  rows.merge = true;
  rows.sourceRow = currentRow;
  rows.targetRow = rowAtPoint - 1;
  return rows;
}

QString DropUnderFirstNameMessage() {
  return QStringLiteral("Vous devez placer la barre \"SOUS\" le premier Nom");
}

QString MergeConfirmationText(const QString& sourceName, const QString& targetName) {
  // Built by joining rather than by substitution: a name holding "%1" stays
  // as it is.
  const QString twoBreaks = QString(2, kBreak);
  // Each gap is two carriage returns, placed on both sides of the arrow.
  return sourceName + twoBreaks + QStringLiteral(" === VERS ===> ") + twoBreaks + targetName;
}

QString DeleteSourceQuestion(const QString& sourcePath) {
  return QStringLiteral("Détruire le dossier source = ") + UpperAZ(sourcePath) +
         QStringLiteral(" ?");
}

Result CheckMergeFolders(const QString& sourcePath, const QString& targetPath) {
  const QFileInfo source(sourcePath);
  const QFileInfo target(targetPath);
  if (!source.isDir()) {
    return Result::failure(
        QStringLiteral("Fusion impossible : le dossier source %1 n'existe pas.").arg(sourcePath));
  }
  if (!target.isDir()) {
    return Result::failure(
        QStringLiteral("Fusion impossible : le dossier cible %1 n'existe pas.").arg(targetPath));
  }
  // isDir follows links, so a link to a folder passes both checks above. This loop is what refuses
  // it, and it reports where the link points.
  for (const QFileInfo* folder : {&source, &target}) {
    if (folder->isSymLink()) {
      return Result::failure(
          QStringLiteral("Fusion impossible : le dossier %1 est un lien symbolique vers %2. "
                         "Rien n'a été modifié.")
              .arg(folder->filePath(), folder->symLinkTarget()));
    }
  }
  // Canonical resolves links anywhere in the path. So the same folder reached by two spellings, or
  // through a linked parent, is refused here even when the text of the two paths differs.
  if (Canonical(sourcePath) == Canonical(targetPath)) {
    return Result::failure(
        QStringLiteral("Fusion impossible : le dossier source et le dossier cible sont le même "
                       "dossier (%1).%2Placez la barre sous le nom du dossier qui doit recevoir "
                       "les documents. Rien n'a été modifié.")
            .arg(sourcePath, QString(kBreak)));
  }
  return Result::success();
}

QString CopyProgram() {
  return QStringLiteral("cp");
}

QStringList MergeCopyItems(const QString& sourcePath) {
  // Hidden and System are included so that dot files and dangling links are copied too. Sorting by
  // name makes the order of the arguments stable.
  const QStringList names =
      QDir(sourcePath)
          .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                     QDir::Name);
  QStringList items;
  for (const QString& name : names) {
    if (IsLeftOutOfMerge(name)) {
      continue;
    }
    items << sourcePath + QLatin1Char('/') + name;
  }
  return items;
}

QStringList CopyArguments(const QString& sourcePath, const QString& targetPath) {
  const QStringList items = MergeCopyItems(sourcePath);
  // An empty list means there is nothing to copy, and the copy program must not be run with it.
  if (items.isEmpty()) {
    return {};
  }
  // Each item goes into the existing target at its own name, sub-folders
  // merging with the target's. A target document replaced by the source's of
  // the same name is kept beside it as "name.~1~": two folders of one patient
  // easily hold different documents under the same dated name, and neither
  // may be lost.
  return QStringList{QStringLiteral("--recursive"),
                     QStringLiteral("--verbose"),
                     QStringLiteral("--force"),
                     QStringLiteral("--backup=numbered"),
                     QStringLiteral("--preserve=timestamps"),
                     QStringLiteral("--target-directory=") + targetPath,
                     QStringLiteral("--")} +
         items;
}

Result VerifyMergeCopy(const QString& sourcePath, const QString& targetPath) {
  // Without this check, a vanished source would give an iterator with nothing to walk, and the
  // check would pass.
  if (!QFileInfo(sourcePath).isDir()) {
    return Result::failure(
        QStringLiteral("le dossier source %1 a disparu pendant la copie").arg(sourcePath));
  }
  const QDir source(sourcePath);
  QStringList differences;
  int count = 0;
  // QDirIterator here does not descend into linked folders: a link is checked as a link by
  // Difference and its contents are not walked.
  QDirIterator it(sourcePath, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    const QFileInfo item = it.fileInfo();
    const QString relative = source.relativeFilePath(item.filePath());
    // Leftover names are skipped only at the top level, where MergeCopyItems left them out. A
    // nested "_INDEX.INI" is still expected in the target.
    if (!relative.contains(QLatin1Char('/')) && IsLeftOutOfMerge(relative)) {
      continue;
    }
    const QString difference =
        Difference(item, QFileInfo(targetPath + QLatin1Char('/') + relative), relative);
    if (!difference.isEmpty()) {
      // count counts every difference, while only the first ten are kept. Example: 13 differences
      // give ten lines and "… et 3 autre(s)".
      if (++count <= kListedDifferences) {
        differences << difference;
      }
    }
  }
  if (count == 0) {
    return Result::success();
  }
  QString text = QStringLiteral("%1 élément(s) du dossier source manquent dans la cible ou n'y "
                                "ont pas la même taille :")
                     .arg(count);
  for (const QString& difference : differences) {
    text += kBreak + difference;
  }
  if (count > kListedDifferences) {
    text += kBreak + QStringLiteral("… et %1 autre(s)").arg(count - kListedDifferences);
  }
  return Result::failure(text);
}

Result MergeCopyOutcome(bool normalExit, int exitCode, const QStringList& errorLines,
                        const QString& sourcePath, const QString& targetPath) {
  QString reason;
  // The checks run in order: an interrupted run first, then a non-zero code, and verification only
  // after a normal exit with code 0.
  if (!normalExit) {
    reason = QStringLiteral("le programme de copie a été interrompu");
  } else if (exitCode != 0) {
    reason =
        QStringLiteral("le programme de copie s'est terminé en erreur (code %1)").arg(exitCode);
  } else if (Result checked = VerifyMergeCopy(sourcePath, targetPath); !checked) {
    reason = checked.error();
  } else {
    return Result::success();
  }
  // The copy program's error lines are added only when the program itself failed, and at most ten
  // of them. A failed verification is reported alone.
  if (!errorLines.isEmpty() && (!normalExit || exitCode != 0)) {
    reason += kBreak + errorLines.mid(0, kListedDifferences).join(kBreak);
  }
  // %3 is a single break, so the reason sits between blank lines and ends with the note that the
  // source is kept.
  return Result::failure(QStringLiteral("La copie de %1 vers %2 a échoué :%3%4%3%3Le dossier "
                                        "source est conservé.")
                             .arg(sourcePath, targetPath, QString(kBreak), reason));
}

Result CheckPatientFolderRemovable(const QString& dataFolder, const QString& folder) {
  const QFileInfo info(folder);
  // An empty or blank path is refused before any path is resolved.
  if (folder.trimmed().isEmpty() || !info.isDir()) {
    return Result::failure(QStringLiteral("Le dossier ") + folder +
                           QStringLiteral(" n'existe pas"));
  }
  const QString data = Canonical(dataFolder);
  // The parent is taken from the cleaned absolute path, so a trailing "/" or a "x/.." is folded
  // away before the last component is dropped. Example: data "/d" with folder "/d/A" gives parent
  // "/d" and passes, while "/d/A/B" gives parent "/d/A" and is refused.
  const QString parent = Canonical(QFileInfo(QDir::cleanPath(info.absoluteFilePath())).path());
  const QString self = Canonical(folder);
  // A blank data folder is refused explicitly rather than left to resolve as a relative path.
  // Equality with the data folder catches a folder that resolves to the data folder itself.
  if (dataFolder.trimmed().isEmpty() || self == data || parent != data) {
    return Result::failure(
        QStringLiteral("Le dossier %1 n'est pas un dossier patient du dossier des données %2 : "
                       "il n'est pas supprimé.")
            .arg(folder, dataFolder));
  }
  return Result::success();
}
