/*
 * Finds a file in a patient folder whose bytes match an incoming document, and words the message
 * shown for it. FindDuplicateInFolder compares sizes first and reads the document only when a
 * same-size candidate appears. It takes each candidate's SHA-256 from a FolderChecksums cache,
 * which it saves afterwards. The day reported comes from the folder's index through
 * dayRecordedInIndex, else from the file's modification date.
 */
#include "core/duplicates/duplicate_check.h"

#include "core/duplicates/folder_checksums.h"
#include "core/patients/patient_index.h"
#include "core/settings/settings_file.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The index keeps one entry per day, "dd/mm/yyyy=NAME": the latest day that
// names the file, if any still does.
QString dayRecordedInIndex(const QString& folder, const QString& fileName) {
  QDate latest;
  QString latestText;
  const auto entries = IniReadSection(QStringLiteral("DOCUMENTS"), PatientIndexPath(folder));
  for (const auto& [key, value] : entries) {
    // Names match without regard to case, and a key that is not a valid dd/MM/yyyy date is
    // skipped, so the result is empty when no valid day names the file.
    if (value.compare(fileName, Qt::CaseInsensitive) != 0)
      continue;
    const QDate day = QDate::fromString(key, QStringLiteral("dd/MM/yyyy"));
    if (day.isValid() && (!latest.isValid() || day > latest)) {
      latest = day;
      latestText = key;
    }
  }
  return latestText;
}

} // namespace

std::optional<DuplicateMatch> FindDuplicateInFolder(const QString& folder, const QString& document,
                                                    const QString& cacheFolder) {
  const QFileInfo incoming(document);
  if (!incoming.isFile() || folder.isEmpty())
    return std::nullopt;
  const QDir dir(folder);
  if (!dir.exists())
    return std::nullopt;
  const QString self = incoming.canonicalFilePath();
  const QString indexName = QFileInfo(PatientIndexPath(folder)).fileName();
  const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);

  FolderChecksums checksums(folder, cacheFolder);
  QStringList present;
  QByteArray incomingSha;
  std::optional<DuplicateMatch> found;
  for (const QFileInfo& file : files) {
    // Every name is gathered even after a match, so that save() drops only cache entries whose
    // files are really gone.
    present << file.fileName();
    if (found || file.isSymLink() || file.size() != incoming.size())
      continue;
    if (file.fileName().compare(indexName, Qt::CaseInsensitive) == 0 ||
        file.canonicalFilePath() == self)
      continue;
    // The document is read only once some file could be its copy.
    if (incomingSha.isEmpty()) {
      incomingSha = Sha256OfFile(document);
      // A document that cannot be read ends the search with no match.
      if (incomingSha.isEmpty())
        return std::nullopt;
    }
    const QByteArray sha = checksums.checksumOf(file);
    if (sha.isEmpty() || sha != incomingSha)
      continue;
    DuplicateMatch match;
    match.fileName = file.fileName();
    match.filedOn = dayRecordedInIndex(folder, match.fileName);
    // When no index day names the file, its modification date stands in, in the same dd/MM/yyyy
    // form.
    if (match.filedOn.isEmpty())
      match.filedOn = file.lastModified().toString(QStringLiteral("dd/MM/yyyy"));
    found = match;
  }
  checksums.save(present);
  return found;
}

QString DuplicateMessage(const DuplicateMatch& match, const QString& folderName) {
  return QStringLiteral("Ce document est déjà classé le %1 sous le nom %2\r"
                        "dans le dossier %3 : le contenu est identique.")
      .arg(match.filedOn, match.fileName, folderName);
}

QString DefaultChecksumCacheFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
         QStringLiteral("/checksums");
}
