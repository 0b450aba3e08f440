#pragma once

#include "core/common/result.h"
#include "core/reading/patient_proposal.h"

#include <QObject>

#include <memory>

class FolderSnapshot;

// What reading one document gave.
struct DocumentReading {
  quint64 id = 0; // the number start() or startText() returned
  QString path;   // empty for a text handed over directly
  Result status = Result::success();
  QString text;
  QList<IdentityCandidate> identities;
  QList<ProposedFolder> proposals; // best first, at most five
  int ocrPages = 0;
};

// Reads a document and proposes its patient without holding up the window:
// the result comes later, by finished(), on the reader's own thread. A new
// start drops the reading under way, whose result is then never delivered.
// The viewer knows readers only through this, so that a test can put one of
// its own in the real one's place.
class ProposalReader : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

  // The data folder's patient folders as the folder index holds them; a
  // reading under way keeps the ones it started with.
  virtual void setFolders(std::shared_ptr<const FolderSnapshot> folders) = 0;
  // Starts reading the file; returns the number finished() will carry.
  virtual quint64 start(const QString& path) = 0;
  // The same for a text already at hand (a pasted note).
  virtual quint64 startText(const QString& text) = 0;
  // Drops the reading under way, if any: nothing will be delivered for it.
  virtual void cancel() = 0;

signals:
  void finished(const DocumentReading& reading);
};

Q_DECLARE_METATYPE(DocumentReading)
