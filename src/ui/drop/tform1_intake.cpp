// The drop window's document intake: drops, pastes and the classification
// that hands the document to the viewer.
#include "ui/drop/tform1.h"

#include "formats/rtf/rtf_reader.h"
#include "ui/app_context.h"
#include "ui/tray/tray_icon.h"
#include "ui/viewer/frm_visudoc.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QTextEdit>

void TForm1::JvDragDrop1Drop(const QStringList& paths) {
  // An empty list does nothing, so no status, balloon or classification follows.
  if (paths.isEmpty())
    return;
  GlobalState& state = m_context.state;
  // More than one file triggers a count message before intake; TakeDrop still receives the whole
  // list.
  if (paths.size() > 1)
    m_context.prompter.message(DroppedCountMessage(static_cast<int>(paths.size())));
  const DropIntake shown = TakeDrop(state, paths);
  m_statusPanel->setText(shown.statusText);
  m_context.prompter.balloon(shown.balloonTitle, shown.balloonText, 10);
  if (m_context.viewer)
    m_context.viewer->setStatusPanels(state.DOS_DATA, state.DocName, state.DocExt);
  // Classification works on the state that TakeDrop has just filled.
  SAISIE_DOSExecute();
}

DisplayKind TForm1::SAISIE_DOSExecute() {
  GlobalState& state = m_context.state;
  // Whatever was on the clipboard before the document came in must not be
  // taken for the patient's name by the identity capture.
  QGuiApplication::clipboard()->clear();
  if (m_context.viewer)
    m_context.viewer->setDocumentCaption(state.DocName);
  // prepareDisplays runs even for an unknown format, before that case returns.
  const DisplayKind kind = ClassifyCurrentDocument(state);
  if (m_context.viewer)
    m_context.viewer->prepareDisplays();
  // Stored before any display runs, so lastDisplay reports the classification even when the
  // display fails or the format is unknown.
  m_lastDisplay = kind;
  if (kind == DisplayKind::Unknown) {
    m_context.prompter.message(UnknownFormatMessage(state.DocExt));
    return kind;
  }
  const Result shown = m_runDisplay(kind);
  if (!shown.ok()) {
    m_context.prompter.error(shown.error());
    return kind;
  }
  // The viewer is shown only after the display succeeded.
  if (m_context.viewer)
    m_context.viewer->showViewer();
  return kind;
}

// With no viewer this returns a failure; Unknown and any unlisted value fall through to the
// unknown-format failure.
Result TForm1::runDisplay(DisplayKind kind) {
  TFrm_VISUDOC* viewer = m_context.viewer;
  if (!viewer)
    return Result::failure(QStringLiteral("La fenêtre de visualisation n'existe pas"));
  switch (kind) {
  case DisplayKind::Texte:
    return viewer->AFFICHE_TEXTE();
  case DisplayKind::Rtf:
    return viewer->AFFICHE_RTF();
  case DisplayKind::Doc:
    return viewer->AFFICHE_DOC();
  case DisplayKind::Html:
    return viewer->AFFICHE_HTML();
  case DisplayKind::Pdf:
    return viewer->AFFICHE_PDF();
  case DisplayKind::Image:
    return viewer->AFFICHE_IMAGE();
  case DisplayKind::Avi:
    return viewer->AFFICHE_AVI();
  case DisplayKind::Unknown:
    break;
  }
  return Result::failure(UnknownFormatMessage(m_context.state.DocExt));
}

void TForm1::pasteClipboardInto() {
  QTextEdit* edit = m_context.viewer ? m_context.viewer->richEdit() : nullptr;
  // Without a viewer nothing is pasted, so the caller sees empty text.
  if (!edit)
    return;
  edit->clear();
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  if (!mime)
    return;
  // The richest form wins: RTF keeps a letter's layout best, then HTML, then
  // plain text.
  for (const QString& format : {QStringLiteral("text/rtf"), QStringLiteral("application/rtf")}) {
    if (mime->hasFormat(format)) {
      const RtfReadResult read = ReadRtf(mime->data(format), edit->document());
      // Both RTF MIME names are tried; a read that is not RTF or leaves the document empty is
      // cleared, so the next form starts from an empty editor.
      if (read.isRtf && !edit->document()->isEmpty())
        return;
      edit->clear();
    }
  }
  if (mime->hasHtml()) {
    edit->setHtml(mime->html());
    return;
  }
  // With no text form either, the editor stays cleared.
  if (mime->hasText())
    edit->setPlainText(mime->text());
}

void TForm1::CollerExecute() {
  GlobalState& state = m_context.state;
  // The paste is stamped with the current time from the context's clock before the title is taken
  // from DocNewName.
  BeginPaste(state, m_context.clock.now());
  TFrm_VISUDOC* viewer = m_context.viewer;
  if (viewer)
    viewer->setWindowTitle(state.DocNewName);
  pasteClipboardInto();
  const QString pasted =
      viewer && viewer->richEdit() ? viewer->richEdit()->toPlainText() : QString();
  // A blank paste shows a balloon and stops before any display, FinishPaste or status update.
  if (IsBlankPaste(pasted)) {
    m_context.prompter.balloon(kEmptyClipboardTitle, kEmptyClipboardText, 10);
    return;
  }
  // Rtf is chosen whichever form was pasted, since the rich editor now holds the text.
  m_lastDisplay = DisplayKind::Rtf;
  // The display runs before the window appears, so that a failure leaves no
  // empty viewer on screen.
  const Result shown = m_runDisplay(DisplayKind::Rtf);
  if (!shown.ok()) {
    m_context.prompter.error(shown.error());
    return;
  }
  viewer->showViewer();
  // FinishPaste runs only after a successful display, and the status panels then show the state it
  // leaves.
  FinishPaste(state);
  viewer->setStatusPanels(state.DOS_DATA, state.DocName, state.DocExt);
}
