#pragma once

#include "core/common/result.h"
#include "core/intake/intake.h"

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

  void takeDroppedFiles(const QStringList& paths);
  void pasteClipboard();
  // A pasted note taken back from its folder (an undo, or a filing a crash
  // cut short) comes back as a paste of `pastedAt`, ready to file again.
  void reopenPastedNote(const QByteArray& rtf, const QDateTime& pastedAt);
  // Classifies the current document, shows it and brings the viewer up.
  DisplayKind classifyAndShow();

signals:
  // What the drop window's status bar shows for the document taken in.
  void documentNamed(const QString& name);

private:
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
};
