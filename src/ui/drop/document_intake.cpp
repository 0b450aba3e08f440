#include "ui/drop/document_intake.h"

#include "core/inbox/inbox_claimer.h"
#include "core/intake/word_conversion.h"
#include "formats/rtf/rtf_reader.h"
#include "ui/app_context.h"
#include "ui/viewer/displays/document_file.h"
#include "ui/viewer/viewer_window.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

DocumentIntake::DocumentIntake(AppContext& context, QObject* parent)
    : QObject(parent), m_context(context) {
  m_runDisplay = [this](DisplayKind kind) { return showInViewer(kind); };
}

void DocumentIntake::takeDroppedFiles(const QStringList& paths) {
  if (paths.isEmpty())
    return;
  // Only a document that came alone gives way to the next one: one of a
  // batch, of the inbox or of the former session's queue keeps its place.
  if (paths.size() == 1 && !m_queue.hasWaiting() && (!m_showingQueued || m_shownCameAlone)) {
    // A dropped file not taken stays where it is: nothing is lost.
    if (!mayReplaceCurrentDocument())
      return;
    // The document it replaces stays where it was, as after Annuler.
    if (m_showingQueued)
      finishShownQueued();
    m_queue.appendFiles(paths);
    showNextQueued();
    m_shownCameAlone = m_showingQueued;
    return;
  }
  if (paths.size() > 1)
    m_context.prompter.balloon(DroppedCountMessage(static_cast<int>(paths.size())),
                               QStringLiteral("Ils viennent l'un après l'autre."), 10);
  m_queue.appendFiles(paths);
  queueSaved();
  if (!viewerHoldsDocument())
    showNextQueued();
}

void DocumentIntake::queueFromInbox(const QueuedDocument& document) {
  m_queue.append(document);
  queueSaved();
  if (!viewerHoldsDocument())
    showNextQueued();
}

void DocumentIntake::restoreQueue() {
  QStringList gone;
  m_queue = LoadQueue(m_queueFile, &gone);
  if (!gone.isEmpty()) {
    QStringList names;
    for (const QString& path : gone)
      names << FileNamePart(path);
    m_context.prompter.balloon(
        QStringLiteral("Documents retirés de la file d'attente"),
        names.join(QStringLiteral(", ")) + QStringLiteral(" : introuvable(s) à leur place."), 10);
  }
  queueSaved();
  if (m_queue.hasWaiting() && !viewerHoldsDocument())
    showNextQueued();
}

void DocumentIntake::viewerClosed() {
  if (m_showingQueued)
    finishShownQueued();
  if (!m_queue.hasWaiting())
    return;
  // Once the close is over: the viewer comes back with the next document.
  QTimer::singleShot(0, this, [this] {
    if (!viewerHoldsDocument())
      showNextQueued();
  });
}

void DocumentIntake::showNextQueued() {
  m_showingQueued = false;
  m_shownCameAlone = false;
  while (const std::optional<QueuedDocument> next = m_queue.takeNext()) {
    if (!QFileInfo(next->path).isFile()) {
      m_context.prompter.balloon(
          QStringLiteral("Document retiré de la file d'attente"),
          FileNamePart(next->path) + QStringLiteral(" n'est plus à sa place."), 10);
      continue;
    }
    m_showingQueued = true;
    queueSaved();
    takeFile(next->path);
    if (viewerHoldsDocument())
      return;
    // Not shown (a format not taken, a display error, already said): it
    // leaves the queue as if cancelled.
    finishShownQueued();
  }
  queueSaved();
}

void DocumentIntake::finishShownQueued() {
  const std::optional<QueuedDocument> shown = m_queue.current();
  m_showingQueued = false;
  if (shown && shown->fromInbox()) {
    // Not filed: what is left of it goes back to the inbox for any desk. A
    // Word document shown converted left its RTF in its place.
    QueuedDocument left = *shown;
    const QString current = m_context.state.document.path;
    if (!QFileInfo(left.path).isFile() && QFileInfo(current).isFile() &&
        QFileInfo(current).path() == QFileInfo(left.path).path()) {
      left.inboxPath = QFileInfo(left.inboxPath).path() + QLatin1Char('/') + FileNamePart(current);
      left.path = current;
    }
    if (QFileInfo(left.path).isFile()) {
      QString backPath;
      if (const Result back = GiveBackToInbox(left, &backPath); !back)
        m_context.prompter.error(back.error());
      else
        emit givenBackToInbox(backPath);
    }
  }
  m_queue.finishCurrent();
  queueSaved();
}

void DocumentIntake::putBackShownQueued() {
  // A queued document on screen waits again, first in line: a note took the
  // screen.
  if (!m_showingQueued)
    return;
  m_queue.putBackCurrent();
  m_showingQueued = false;
  queueSaved();
}

bool DocumentIntake::viewerHoldsDocument() const {
  return m_context.viewer && m_context.viewer->isVisible();
}

void DocumentIntake::queueSaved() {
  if (!m_queueFile.isEmpty())
    if (const Result saved = SaveQueue(m_queue, m_queueFile); !saved)
      m_context.prompter.balloon(QStringLiteral("File d'attente"), saved.error(), 10);
  emit queueChanged();
}

void DocumentIntake::takeFile(const QString& path) {
  AppState& state = m_context.state;
  const DropIntake shown = TakeDrop(state, {path});
  beginDocument();
  emit documentNamed(shown.statusText);
  m_context.prompter.balloon(shown.balloonTitle, shown.balloonText, 10);
  if (m_context.viewer)
    m_context.viewer->setStatusPanels(state.folders.data, state.document.name,
                                      state.document.extension);
  classifyAndShow();
}

DisplayKind DocumentIntake::classifyAndShow() {
  AppState& state = m_context.state;
  // Whatever was on the clipboard before the document came in must not be
  // taken for the patient's name by the identity capture.
  QGuiApplication::clipboard()->clear();
  if (m_context.viewer)
    m_context.viewer->setDocumentCaption(state.document.name);
  const DisplayKind kind = ClassifyCurrentDocument(state);
  if (m_context.viewer)
    m_context.viewer->prepareDisplays();
  m_lastDisplay = kind;
  if (kind == DisplayKind::Unknown) {
    m_context.prompter.message(UnknownFormatMessage(state.document.extension));
    return kind;
  }
  if (kind == DisplayKind::Word) {
    if (Result converted = convertWordDocument(); !converted) {
      m_context.prompter.error(converted.error());
      return kind;
    }
    // A .docx or .odt is filed as the RTF it became.
    if (m_context.viewer)
      m_context.viewer->setStatusPanels(state.folders.data, state.document.name,
                                        state.document.extension);
  }
  const Result shown = m_runDisplay(kind);
  if (!shown.ok()) {
    m_context.prompter.error(shown.error());
    return kind;
  }
  if (m_context.viewer)
    m_context.viewer->showViewer();
  return kind;
}

Result DocumentIntake::convertWordDocument() {
  CurrentDocument& document = m_context.state.document;
  if (Result readable = CheckReadable(document.path); !readable)
    return readable;
  WordConverter* word = m_context.platform.word.get();
  ShellServices* shell = m_context.platform.shell.get();
  if (!word || !shell)
    return Result::failure(
        QStringLiteral("La conversion des documents Word n'est pas disponible sur ce poste."));
  // LibreOffice works for a moment; the windows keep painting meanwhile.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const Result converted = ConvertWordToRtf(document, *word, *shell);
  QGuiApplication::restoreOverrideCursor();
  return converted;
}

Result DocumentIntake::showInViewer(DisplayKind kind) {
  if (!m_context.viewer)
    return Result::failure(QStringLiteral("La fenêtre de visualisation n'existe pas"));
  return m_context.viewer->showDocument(kind);
}

bool DocumentIntake::mayReplaceCurrentDocument() {
  return !m_context.viewer || m_context.viewer->mayDropPastedNote(false);
}

void DocumentIntake::beginDocument() {
  if (m_context.viewer)
    m_context.viewer->beginDocument();
}

void DocumentIntake::pasteClipboardInto(QTextDocument* document) {
  document->clear();
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  if (!mime)
    return;
  // The richest form wins: RTF keeps a letter's layout best, then HTML, then
  // plain text.
  for (const QString& format : {QStringLiteral("text/rtf"), QStringLiteral("application/rtf")}) {
    if (mime->hasFormat(format)) {
      const RtfReadResult read = ReadRtf(mime->data(format), document);
      if (read.isRtf && !document->isEmpty())
        return;
      document->clear();
    }
  }
  if (mime->hasHtml()) {
    document->setHtml(mime->html());
    return;
  }
  if (mime->hasText())
    document->setPlainText(mime->text());
}

void DocumentIntake::pasteClipboard() {
  AppState& state = m_context.state;
  // What would be pasted is looked at first: an empty clipboard replaces
  // nothing, so a note on screen is never wiped by it.
  {
    QTextDocument probe;
    pasteClipboardInto(&probe);
    if (IsBlankPaste(probe.toPlainText())) {
      m_context.prompter.balloon(kEmptyClipboardTitle, kEmptyClipboardText, 10);
      return;
    }
  }
  if (!mayReplaceCurrentDocument())
    return;
  putBackShownQueued();
  BeginPaste(state, m_context.clock.now());
  beginDocument();
  ViewerWindow* viewer = m_context.viewer;
  if (viewer)
    viewer->setWindowTitle(state.document.newName);
  QTextEdit* edit = viewer ? viewer->richEdit() : nullptr;
  if (edit)
    pasteClipboardInto(edit->document());
  if (!edit)
    return;
  m_lastDisplay = DisplayKind::RichText;
  // The display runs before the window appears, so that a failure leaves no
  // empty viewer on screen.
  const Result shown = m_runDisplay(DisplayKind::RichText);
  if (!shown.ok()) {
    m_context.prompter.error(shown.error());
    return;
  }
  viewer->showViewer();
  FinishPaste(state);
  viewer->setStatusPanels(state.folders.data, state.document.name, state.document.extension);
}

void DocumentIntake::reopenPastedNote(const QByteArray& rtf, const QDateTime& pastedAt) {
  AppState& state = m_context.state;
  ViewerWindow* viewer = m_context.viewer;
  QTextEdit* edit = viewer ? viewer->richEdit() : nullptr;
  if (!edit)
    return;
  putBackShownQueued();
  BeginPaste(state, pastedAt);
  // A note taken back is a document of its own: it starts clean.
  beginDocument();
  viewer->setWindowTitle(state.document.newName);
  edit->clear();
  ReadRtf(rtf, edit->document());
  m_lastDisplay = DisplayKind::RichText;
  const Result shown = m_runDisplay(DisplayKind::RichText);
  if (!shown.ok()) {
    m_context.prompter.error(shown.error());
    return;
  }
  viewer->showViewer();
  FinishPaste(state);
  viewer->setStatusPanels(state.folders.data, state.document.name, state.document.extension);
}
