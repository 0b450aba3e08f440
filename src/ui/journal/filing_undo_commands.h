#pragma once

#include "core/filing/filing_journal.h"

#include <QObject>
#include <QPointer>

struct AppContext;
class DocumentIntake;
class TodaysFilingsDialog;

// What the drop window and the tray offer on the journal of filings: undo
// the last filing (Ctrl+Z), the day's filings in their own window, and at
// start the end of whatever a crash cut short. The decisions are the core's
// (UndoFiling, RecoverInterruptedFilings); this shows them.
class FilingUndoCommands : public QObject {
  Q_OBJECT
public:
  FilingUndoCommands(AppContext& context, DocumentIntake& intake, QObject* parent = nullptr);
  ~FilingUndoCommands() override;

  // This desk's journal, beside the per-user settings in force.
  FilingJournal journal() const;

  // The day's window, once it has been opened; else null.
  TodaysFilingsDialog* todaysFilingsDialog() const;

public slots:
  // Takes back today's last filing not yet taken back.
  void undoLastFiling();
  // Takes back one filing and says what became of it; true when done.
  bool undoFiling(const JournalFiling& filing);
  void showTodaysFilings();
  void openFolder(const QString& folder);
  // Finishes or rolls back the filings a crash cut short, and says so.
  void recoverInterruptedFilings();

signals:
  // A filing was taken back (the day's window lists it again).
  void filingUndone();

private:
  AppContext& m_context;
  DocumentIntake& m_intake;
  QPointer<TodaysFilingsDialog> m_dialog;
};
