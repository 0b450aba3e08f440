/*
 * Brings the journal of filings to the user: undoing today's last filing or a chosen one, opening
 * a filing's folder, showing the day's window, and at start recovering filings a crash cut short.
 * Each command reads the journal afresh from beside the settings file, lets UndoFiling or
 * RecoverInterruptedFilings decide, then reports through the prompter and tells the patient-folder
 * index which folders changed. A pasted note that comes back is handed to the document intake to
 * reopen in the viewer. A successful undo emits filingUndone, which the day's window is connected
 * to.
 */
#include "ui/journal/filing_undo_commands.h"

#include "core/filing/filing_recovery.h"
#include "core/filing/undo_filing.h"
#include "core/patients/folder_name_index.h"
#include "ui/app_context.h"
#include "ui/drop/document_intake.h"
#include "ui/journal/todays_filings_dialog.h"
#include "ui/viewer/viewer_window.h"

FilingUndoCommands::FilingUndoCommands(AppContext& context, DocumentIntake& intake, QObject* parent)
    : QObject(parent), m_context(context), m_intake(intake) {}

FilingJournal FilingUndoCommands::journal() const {
  // Built on each call from the settings file in force, so the journal follows any change of that
  // file.
  return FilingJournal::besideSettings(m_context.state.folders.settingsFile);
}

FilingUndoCommands::~FilingUndoCommands() {
  // The dialog has no parent, so no Qt parent deletes it; the QPointer is null once the dialog
  // deleted itself on close, and deleting null does nothing.
  delete m_dialog; // a window of its own, without a parent
}

TodaysFilingsDialog* FilingUndoCommands::todaysFilingsDialog() const {
  return m_dialog;
}

void FilingUndoCommands::undoLastFiling() {
  JournalFiling last;
  // Only filings of the clock's current date count; with none left to undo a message says so and
  // nothing else runs.
  if (!LastUndoableFiling(journal(), m_context.clock.now().date(), &last)) {
    m_context.prompter.message(
        QStringLiteral("Aucun classement de ce poste n'est à annuler aujourd'hui."));
    return;
  }
  // The result is dropped: undoFiling reports a failure itself.
  undoFiling(last);
}

bool FilingUndoCommands::undoFiling(const JournalFiling& filing) {
  // A pasted note comes back into the viewer: never over a document the
  // secretary is working on there.
  ViewerWindow* viewer = m_context.viewer;
  // Checked before the journal is touched, so a refusal leaves everything as it was, as the
  // message says.
  if (filing.source == DocumentSource::PastedText && viewer && viewer->isVisible()) {
    m_context.prompter.message(
        QStringLiteral("La note « %1 » doit revenir dans la visionneuse, qui montre un autre "
                       "document : classez-le ou fermez la visionneuse d'abord.\r%2")
            .arg(filing.fileName, QString::fromUtf16(kNothingChanged)));
    return false;
  }
  FilingJournal desk = journal();
  const UndoOutcome out = UndoFiling(filing, desk, m_context.clock);
  if (!out.undone()) {
    m_context.prompter.message(QStringLiteral("Le classement ne peut pas être annulé.\r") +
                               out.status.error());
    return false;
  }
  // A folder this filing made may be gone: the found-folders list follows.
  m_context.patientFolders().noteChanged(filing.folder);
  // A success always shows the balloon; any notes are shown in a message as well, the summary
  // first, then one note per line.
  m_context.prompter.balloon(QStringLiteral("Classement annulé"), out.summary, 10);
  if (!out.notes.isEmpty())
    m_context.prompter.message(out.summary + QStringLiteral("\r") +
                               out.notes.join(QLatin1Char('\r')));
  // An undone pasted note goes back to the intake with its paste time, to reopen in the viewer.
  if (!out.pastedNote.isEmpty())
    m_intake.reopenPastedNote(out.pastedNote, out.pastedAt);
  emit filingUndone();
  return true;
}

void FilingUndoCommands::showTodaysFilings() {
  if (!m_dialog) {
    // Created once, on first use; WA_DeleteOnClose deletes it on close and the QPointer turns
    // null, so the next call builds a new one.
    m_dialog = new TodaysFilingsDialog(*this, m_context.clock);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(this, &FilingUndoCommands::filingUndone, m_dialog, &TodaysFilingsDialog::refresh);
  }
  // Refreshed on each call, so the list shows the journal as it stands when the window comes up.
  m_dialog->refresh();
  m_dialog->show();
  m_dialog->raise();
  m_dialog->activateWindow();
}

void FilingUndoCommands::openFolder(const QString& folder) {
  // Either platform service may be absent; an absent one is skipped.
  if (m_context.platform.windows)
    m_context.platform.windows->rememberOpenedFolder(folder);
  if (m_context.platform.shell)
    m_context.platform.shell->open(folder);
}

void FilingUndoCommands::recoverInterruptedFilings() {
  FilingJournal desk = journal();
  const RecoveryReport report = RecoverInterruptedFilings(desk, m_context.clock);
  // Nothing was cut short: no message, no change.
  if (report.isEmpty())
    return;
  for (const QString& folder : report.folders)
    m_context.patientFolders().noteChanged(folder);
  m_context.prompter.message(QStringLiteral("Le programme s'est arrêté pendant un classement.\r") +
                             report.messages.join(QLatin1Char('\r')));
  // The last note comes back into the viewer; any other stays kept in the
  // journal's folder until the next start.
  if (!report.notes.isEmpty()) {
    const RecoveredNote& note = report.notes.last();
    m_intake.reopenPastedNote(note.rtf, note.pastedAt);
    // Only the note that was reopened is removed from the journal; the others stay there.
    desk.removeNote(note.noteId);
  }
}
