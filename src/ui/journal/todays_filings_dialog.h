#pragma once

#include "core/filing/filing_journal.h"

#include <QDialog>
#include <QList>

class Clock;
class FilingUndoCommands;
class QPushButton;
class QTreeWidget;

// "Classements du jour": this desk's filings of the day, the latest first,
// with their time, patient, file name, where the document came from and
// what became of it. Any filing still standing can be undone from here, and
// its folder opened.
class TodaysFilingsDialog : public QDialog {
  Q_OBJECT
public:
  TodaysFilingsDialog(FilingUndoCommands& commands, const Clock& clock, QWidget* parent = nullptr);

  QTreeWidget* list() const { return m_list; }
  // The filing of a row, as last read from the journal.
  const QList<JournalFiling>& filings() const { return m_filings; }

public slots:
  void refresh();
  void undoSelected();
  void openSelectedFolder();

private:
  const JournalFiling* selected() const;
  void updateButtons();

  FilingUndoCommands& m_commands;
  const Clock& m_clock;
  QList<JournalFiling> m_filings; // in the rows' order
  QTreeWidget* m_list = nullptr;
  QPushButton* m_undo = nullptr;
  QPushButton* m_open = nullptr;
};
