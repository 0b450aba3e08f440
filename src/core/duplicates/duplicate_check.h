#pragma once

#include <QString>

#include <optional>

// A document whose content is already in the patient folder.
struct DuplicateMatch {
  QString fileName; // the file of the folder with the same content
  QString filedOn;  // dd/mm/yyyy: the day the index records it, else the file's date
};

// Looks in `folder` for a file with the same bytes (SHA-256) as `document`.
// Only files of the same size are read, and their checksums are remembered
// in `cacheFolder` (see FolderChecksums). The document itself, when it lies
// in the folder, and the folder's index are never taken for a copy. Nothing
// when there is no such file, or the folder or the document cannot be read.
std::optional<DuplicateMatch> FindDuplicateInFolder(const QString& folder, const QString& document,
                                                    const QString& cacheFolder);

// "Ce document est déjà classé le 03/03/2025 sous le nom SCAN-0001_ECHO.PDF …"
QString DuplicateMessage(const DuplicateMatch& match, const QString& folderName);

// Where this desk keeps its checksum files: under the user's cache folder.
QString DefaultChecksumCacheFolder();
