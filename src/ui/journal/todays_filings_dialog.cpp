/*
 * Lists the day's filings from the journal and lets the user undo one or open its folder. refresh
 * reads the journal through the commands object and keeps m_filings in the same order as the
 * tree's rows, so a row index maps straight to a filing, and it reselects the previously selected
 * filing by id. The buttons follow the selection: undo only for an undoable filing, open only when
 * the folder exists as a directory. An undo goes through FilingUndoCommands, after which the list
 * is read again.
 */
#include "ui/journal/todays_filings_dialog.h"

#include "core/clock/clock.h"
#include "ui/journal/filing_undo_commands.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Text of the État column: both interrupted states read "interrompu"; failed and rolled-back
// filings read "non classé", though refresh skips those rows.
QString stateText(const JournalFiling& f) {
  switch (f.state) {
  case JournalFiling::State::Filed:
    return QStringLiteral("classé");
  case JournalFiling::State::Undone:
    return QStringLiteral("annulé");
  case JournalFiling::State::Started:
  case JournalFiling::State::UndoStarted:
    return QStringLiteral("interrompu");
  case JournalFiling::State::Failed:
  case JournalFiling::State::RolledBack:
    return QStringLiteral("non classé");
  }
  // Reached only for a state outside the listed cases; the column is left empty.
  return QString();
}

} // namespace

TodaysFilingsDialog::TodaysFilingsDialog(FilingUndoCommands& commands, const Clock& clock,
                                         QWidget* parent)
    : QDialog(parent), m_commands(commands), m_clock(clock) {
  setObjectName(QStringLiteral("Classements_Jour"));
  setWindowTitle(QStringLiteral("Classements du jour"));
  auto* layout = new QVBoxLayout(this);
  m_list = new QTreeWidget(this);
  m_list->setObjectName(QStringLiteral("ListeClassements"));
  m_list->setRootIsDecorated(false);
  m_list->setUniformRowHeights(true);
  m_list->setHeaderLabels({QStringLiteral("Heure"), QStringLiteral("Patient"),
                           QStringLiteral("Fichier"), QStringLiteral("Provenance"),
                           QStringLiteral("État")});
  m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  layout->addWidget(m_list, 1);

  auto* buttons = new QDialogButtonBox(this);
  m_undo =
      buttons->addButton(QStringLiteral("&Annuler ce classement"), QDialogButtonBox::ActionRole);
  m_undo->setObjectName(QStringLiteral("btn_annuler_classement"));
  m_open = buttons->addButton(QStringLiteral("&Ouvrir le dossier"), QDialogButtonBox::ActionRole);
  m_open->setObjectName(QStringLiteral("btn_ouvrir_dossier"));
  QPushButton* close = buttons->addButton(QStringLiteral("&Fermer"), QDialogButtonBox::RejectRole);
  close->setObjectName(QStringLiteral("btn_fermer"));
  layout->addWidget(buttons);

  connect(m_undo, &QPushButton::clicked, this, &TodaysFilingsDialog::undoSelected);
  connect(m_open, &QPushButton::clicked, this, &TodaysFilingsDialog::openSelectedFolder);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(m_list, &QTreeWidget::itemSelectionChanged, this, &TodaysFilingsDialog::updateButtons);
  connect(m_list, &QTreeWidget::itemActivated, this, &TodaysFilingsDialog::openSelectedFolder);
  resize(760, 360);
}

void TodaysFilingsDialog::refresh() {
  // The selected filing's id is taken before the rows are cleared, so the same filing stays
  // selected after a refresh even when its row has moved.
  const QString keep = selected() ? selected()->id : QString();
  m_filings.clear();
  m_list->clear();
  const QList<JournalFiling> today = m_commands.journal().filingsOfDay(m_clock.now().date());
  // The latest first: the one to take back is usually at the top.
  for (qsizetype i = today.size() - 1; i >= 0; --i) {
    const JournalFiling& f = today[i];
    // Skipped filings get neither a row nor a place in m_filings; appending to both together keeps
    // row i and m_filings[i] the same filing.
    if (f.state == JournalFiling::State::Failed || f.state == JournalFiling::State::RolledBack)
      continue;
    m_filings.append(f);
    auto* item =
        new QTreeWidgetItem(m_list, {f.at.time().toString(QStringLiteral("HH:mm:ss")), f.patient(),
                                     f.fileName, f.originText(), stateText(f)});
    // The patient column's tooltip gives the filing's full folder path.
    item->setToolTip(1, f.folder);
    if (f.id == keep)
      m_list->setCurrentItem(item);
  }
  // When the kept filing is gone, or none was selected, the top row, the latest, is selected; an
  // empty list leaves no selection and both buttons disabled.
  if (!m_list->currentItem() && m_list->topLevelItemCount() > 0)
    m_list->setCurrentItem(m_list->topLevelItem(0));
  updateButtons();
}

const JournalFiling* TodaysFilingsDialog::selected() const {
  // No current item gives row -1 and so null; the pointer into m_filings holds only until the next
  // refresh clears it.
  const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
  return row >= 0 && row < m_filings.size() ? &m_filings[row] : nullptr;
}

void TodaysFilingsDialog::updateButtons() {
  const JournalFiling* f = selected();
  m_undo->setEnabled(f && f->undoable());
  m_open->setEnabled(f && QFileInfo(f->folder).isDir());
}

void TodaysFilingsDialog::undoSelected() {
  if (const JournalFiling* f = selected(); f && f->undoable()) {
    // Copied first: a successful undo emits filingUndone, which refreshes this dialog and clears
    // m_filings, leaving f dangling; the refresh below also covers a failed undo, which emits
    // nothing.
    const JournalFiling filing = *f;
    m_commands.undoFiling(filing);
    refresh();
  }
}

void TodaysFilingsDialog::openSelectedFolder() {
  // The folder is checked again here because itemActivated reaches this slot whatever the button's
  // state, and the folder may have gone since the buttons were updated.
  if (const JournalFiling* f = selected(); f && QFileInfo(f->folder).isDir())
    m_commands.openFolder(f->folder);
}
