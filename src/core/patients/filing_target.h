#pragma once

#include <QString>

// The patient folder a document is being filed into: a folder of the data
// folder, named after the patient. It changes only through pointAt(), so its
// path is always joined the same way and its index always belongs to it.
class FilingTarget {
public:
  // The folder `folderName` of `dataFolder` becomes the target. An empty name
  // leaves no target, so that nothing is filed under a stale folder.
  void pointAt(const QString& dataFolder, const QString& folderName);

  const QString& folderName() const { return m_folderName; }
  const QString& folder() const { return m_folder; }
  bool isEmpty() const { return m_folder.isEmpty(); }

  // The index file of the folder; empty when there is no target.
  QString index() const;

private:
  QString m_folderName;
  QString m_folder;
};
