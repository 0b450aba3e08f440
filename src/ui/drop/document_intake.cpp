#include "ui/drop/document_intake.h"

#include "core/intake/word_conversion.h"
#include "formats/rtf/rtf_reader.h"
#include "ui/app_context.h"
#include "ui/viewer/displays/document_file.h"
#include "ui/viewer/viewer_window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextDocument>
#include <QTextEdit>

DocumentIntake::DocumentIntake(AppContext& context, QObject* parent)
    : QObject(parent), m_context(context) {
  m_runDisplay = [this](DisplayKind kind) { return showInViewer(kind); };
}

void DocumentIntake::takeDroppedFiles(const QStringList& paths) {
  if (paths.isEmpty())
    return;
  AppState& state = m_context.state;
  if (paths.size() > 1)
    m_context.prompter.message(DroppedCountMessage(static_cast<int>(paths.size())));
  // A dropped file not taken stays where it is: nothing is lost.
  if (!mayReplaceCurrentDocument())
    return;
  const DropIntake shown = TakeDrop(state, paths);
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
