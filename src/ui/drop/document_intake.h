#pragma once

#include "core/common/result.h"
#include "core/intake/intake.h"
#include "core/queue/document_queue.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <functional>

struct AppContext;
class QTextDocument;

// How a document comes in: files dropped on the drop window or handed over
// on the command line, or the clipboard pasted. It sets the current document,
// classifies it, converts a Word document to RTF, and has the viewer show it.
class DocumentIntake : public QObject {
  Q_OBJECT
public:
  // Shows the current document in one display; by default the viewer's.
  using DisplayRunner = std::function<Result(DisplayKind)>;

  explicit DocumentIntake(AppContext& context, QObject* parent = nullptr);

  void setDisplayRunner(DisplayRunner runner) { m_runDisplay = std::move(runner); }
  // The display the last classification chose (Unknown when none).
  DisplayKind lastDisplay() const { return m_lastDisplay; }

  // Files dropped or handed over. A single file with nothing waiting is
  // shown at once, in place of a document on screen that also came alone;
  // several files, or any while others wait or a document of a batch is on
  // screen, join the queue in the order given and come one at a time.
  void takeDroppedFiles(const QStringList& paths);
  void pasteClipboard();
  // A pasted note taken back from its folder (an undo, or a filing a crash
  // cut short) comes back as a paste of `pastedAt`, ready to file again.
  void reopenPastedNote(const QByteArray& rtf, const QDateTime& pastedAt);

  // The queue of documents, saved to `file` after each change (nothing is
  // saved while it is empty).
  const DocumentQueue& queue() const { return m_queue; }
  void setQueueFile(const QString& file) { m_queueFile = file; }
  // The queue saved by a former session is listed again and its first
  // document shown; documents no longer where they were leave it with a note.
  void restoreQueue();
  // A file claimed from the watched inbox joins the queue.
  void queueFromInbox(const QueuedDocument& document);
  // The viewer closed: the queued document on screen is done with (one taken
  // from the inbox and still there goes back to it), and the next one comes.
  void viewerClosed();
  // Classifies the current document, shows it and brings the viewer up.
  DisplayKind classifyAndShow();

signals:
  // What the drop window's status bar shows for the document taken in.
  void documentNamed(const QString& name);
  // The queue changed: a document joined, came on screen or left.
  void queueChanged();
  // A file taken from the inbox was put back there, for another desk.
  void givenBackToInbox(const QString& inboxPath);

private:
  // Shows one file as the current document.
  void takeFile(const QString& path);
  // The next queued document that is still there, until one is shown.
  void showNextQueued();
  // The queued document on screen leaves the queue.
  void finishShownQueued();
  void putBackShownQueued();
  bool viewerHoldsDocument() const;
  void queueSaved();
  Result showInViewer(DisplayKind kind);
  // An unfiled pasted note on screen is replaced only when the user says so.
  bool mayReplaceCurrentDocument();
  // Everything set for the former document is emptied for the new one.
  void beginDocument();
  // A Word document becomes an RTF written beside it, the current document
  // from then on; the Word file goes to the trash.
  Result convertWordDocument();
  // What the clipboard holds, the richest form first, into the document.
  static void pasteClipboardInto(QTextDocument* document);

  AppContext& m_context;
  DisplayRunner m_runDisplay;
  DisplayKind m_lastDisplay = DisplayKind::Unknown;
  DocumentQueue m_queue;
  QString m_queueFile;
  // The document on screen is the queue's current one.
  bool m_showingQueued = false;
  // ... and it was dropped or handed over alone, with nothing waiting.
  bool m_shownCameAlone = false;
};
