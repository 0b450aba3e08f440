/*
 * A non-modal dialog shows the working root folder, the folders derived from it in a five-row key
 * and value table, and the watched inbox folder. Typing a root only derives the folders into
 * m_typed and shows them in the table; Apply puts them into the shared state, after asking about a
 * changed data folder, saves through the drop window, rolling the folders back if that fails, and
 * then writes the inbox setting. Every way of closing the dialog reloads the saved configuration
 * through the drop window. loadRootFolder fills the fields with m_loading set, so the change
 * handler writes the loaded root straight into state.
 */
#include "ui/options/options_dialog.h"

#include "core/config/folder_layout.h"
#include "core/inbox/inbox_setting.h"
#include "ui/app_context.h"
#include "ui/drop/drop_window.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

OptionsDialog::OptionsDialog(AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context) {
  setObjectName(QStringLiteral("frm_OPTIONS"));
  setWindowTitle(QStringLiteral("Options de configuration"));
  // Non-modal: showFrom opens it with show(), so the drop window stays usable while it is open.
  setModal(false);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(10, 10, 10, 10);
  auto* group = new QGroupBox(QStringLiteral("&Dossiers"), this);
  group->setObjectName(QStringLiteral("GroupBox1"));
  auto* grid = new QVBoxLayout(group);

  auto* label = new QLabel(QStringLiteral("Dossier de Travail  (DOS_ROOT)"), group);
  label->setObjectName(QStringLiteral("Label1"));
  grid->addWidget(label);

  auto* folderRow = new QHBoxLayout();
  m_folder = new QLineEdit(group);
  m_folder->setObjectName(QStringLiteral("JvDirectoryEdit1"));
  m_folder->setMinimumWidth(430);
  label->setBuddy(m_folder);
  m_browse = new QToolButton(group);
  m_browse->setObjectName(QStringLiteral("JvDirectoryEdit1Browse"));
  m_browse->setText(QStringLiteral("…"));
  m_browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  m_browse->setToolTip(QStringLiteral("Choisir le dossier"));
  folderRow->addWidget(m_folder, 1);
  folderRow->addWidget(m_browse);
  grid->addLayout(folderRow);

  // Five rows by two columns, key and value, one row for each index 0 to 4 passed to setRow.
  m_list = new QTableWidget(5, 2, group);
  m_list->setObjectName(QStringLiteral("ValueListEditor1"));
  m_list->setToolTip(QStringLiteral("Cliquer pour ouvrir"));
  m_list->setHorizontalHeaderLabels({QStringLiteral("Clé"), QStringLiteral("Valeur")});
  m_list->verticalHeader()->hide();
  m_list->setColumnWidth(0, 124);
  m_list->setColumnWidth(1, 327);
  m_list->horizontalHeader()->setStretchLastSection(true);
  m_list->setShowGrid(true);
  // Read-only cells: the derived folders change only through the root field above.
  m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Whole single rows are selected; the current row's value is what m_path shows.
  m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_list->setStyleSheet(QStringLiteral("QTableWidget { background: white; }"));
  grid->addWidget(m_list, 1);

  auto* pathRow = new QHBoxLayout();
  m_path = new QLineEdit(group);
  m_path->setObjectName(QStringLiteral("Edit_PATH"));
  m_path->setMinimumWidth(346);
  QFont bold = m_path->font();
  bold.setBold(true);
  bold.setPixelSize(11);
  m_path->setFont(bold);
  m_path->setStyleSheet(QStringLiteral("QLineEdit { background: palette(button); }"));
  auto* open = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                               QStringLiteral("&Ouvrir"), group);
  open->setObjectName(QStringLiteral("BitBtn2"));
  pathRow->addWidget(m_path, 1);
  pathRow->addWidget(open);
  grid->addLayout(pathRow);
  outer->addWidget(group, 1);

  // The scanner's output folder (or a network drop folder): its new files
  // join the queue of documents once complete.
  auto* inboxGroup = new QGroupBox(QStringLiteral("Dossier &surveillé"), this);
  inboxGroup->setObjectName(QStringLiteral("GroupInbox"));
  auto* inboxRow = new QHBoxLayout(inboxGroup);
  m_inbox = new QLineEdit(inboxGroup);
  m_inbox->setObjectName(QStringLiteral("INBOX"));
  m_inbox->setPlaceholderText(QStringLiteral("Aucun : les documents sont déposés à la main"));
  m_inbox->setToolTip(QStringLiteral("Les nouveaux fichiers de ce dossier (le scanner) "
                                     "viennent d'eux-mêmes dans la file des documents"));
  auto* inboxBrowse = new QToolButton(inboxGroup);
  inboxBrowse->setObjectName(QStringLiteral("INBOXBrowse"));
  inboxBrowse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  inboxBrowse->setToolTip(QStringLiteral("Choisir le dossier surveillé"));
  inboxRow->addWidget(m_inbox, 1);
  inboxRow->addWidget(inboxBrowse);
  outer->addWidget(inboxGroup);
  // A cancelled folder dialog returns an empty string, which leaves the field as it was; the
  // dialog opens at the folder already typed.
  connect(inboxBrowse, &QToolButton::clicked, this, [this] {
    const QString picked = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Dossier surveillé"), m_inbox->text());
    if (!picked.isEmpty())
      m_inbox->setText(picked);
  });

  auto* buttons = new QHBoxLayout();
  auto* apply = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                                QStringLiteral("&Appliquer"), this);
  apply->setObjectName(QStringLiteral("BitBtn3"));
  auto* close = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton),
                                QStringLiteral("&Fermer"), this);
  close->setObjectName(QStringLiteral("BitBtn1"));
  // With autoDefault off, Enter in one of the fields presses none of these buttons.
  apply->setAutoDefault(false);
  close->setAutoDefault(false);
  open->setAutoDefault(false);
  buttons->addWidget(apply);
  buttons->addStretch(1);
  buttons->addWidget(close);
  outer->addLayout(buttons);

  // Placeholder rows until the first rootFolderChanged, which rewrites all five with the longer
  // captions and the real values.
  setRow(0, QStringLiteral("Application"), QString());
  setRow(1, QStringLiteral("INI"), QString());
  setRow(2, QStringLiteral("Données"), QStringLiteral("DATA"));
  setRow(3, QStringLiteral("Configuration"), QStringLiteral("CONF"));
  setRow(4, QStringLiteral("Aide"), QStringLiteral("Help"));

  resize(524, 338);
  // The size is fixed at 524 by 338, or at the layout's size hint where that is larger in either
  // direction.
  setFixedSize(sizeHint().expandedTo(QSize(524, 338)));

  // textChanged fires for typing and for setText in loadRootFolder, so both go through
  // rootFolderChanged.
  connect(m_folder, &QLineEdit::textChanged, this, &OptionsDialog::rootFolderChanged);
  connect(m_browse, &QToolButton::clicked, this, &OptionsDialog::browseFolder);
  // currentCellChanged passes -1 as the row when no cell is current; selectRow ignores it.
  connect(m_list, &QTableWidget::currentCellChanged, this,
          [this](int row, int, int, int) { selectRow(row); });
  connect(m_list, &QTableWidget::cellDoubleClicked, this, [this](int, int) { openSelectedRow(); });
  connect(open, &QPushButton::clicked, this, &OptionsDialog::openSelectedFolder);
  connect(apply, &QPushButton::clicked, this, &OptionsDialog::apply);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void OptionsDialog::loadRootFolder() {
  // An empty root changes nothing: the field's text stays as it is.
  m_loading = true;
  // With m_loading set, the textChanged this may send makes rootFolderChanged write the loaded
  // layout into state instead of only showing it.
  m_folder->setText(m_context.state.folders.root);
  m_inbox->setText(ReadInboxFolder(m_context.state.folders.settingsFile));
  m_loading = false;
}

void OptionsDialog::showFrom(QWidget* opener) {
  // A dialog without a parent may open behind the window it was asked from;
  // made transient for that window, the window manager keeps it in front.
  winId();
  // The check keeps the dialog from being made transient for itself.
  if (opener && opener->window() != this) {
    opener->window()->winId();
    windowHandle()->setTransientParent(opener->window()->windowHandle());
  }
  show();
  // raise and activateWindow bring an already open dialog to the front as well.
  raise();
  activateWindow();
}

void OptionsDialog::setRow(int row, const QString& key, const QString& value) {
  auto* keyItem = new QTableWidgetItem(key);
  // No ItemIsEditable flag: the cells can be selected but not edited in place.
  keyItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  auto* valueItem = new QTableWidgetItem(value);
  valueItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  // The tooltip shows the whole path when the value column cuts it off.
  valueItem->setToolTip(value);
  m_list->setItem(row, 0, keyItem);
  m_list->setItem(row, 1, valueItem);
}

QString OptionsDialog::rowKey(int row) const {
  const QTableWidgetItem* item = m_list->item(row, 0);
  // A row with no item gives an empty string.
  return item ? item->text() : QString();
}

QString OptionsDialog::rowValue(int row) const {
  const QTableWidgetItem* item = m_list->item(row, 1);
  return item ? item->text() : QString();
}

void OptionsDialog::rootFolderChanged(const QString& text) {
  AppState& state = m_context.state;
  // What is typed is only shown: the searches, the filing and the settings
  // saved on closing the drop window keep the folders in force until Apply.
  m_typed = DeriveFoldersFromRoot(text);
  // Only while loading does the derived layout reach state, so the stored folders match the field
  // that was just filled.
  if (m_loading)
    ApplyRootFolders(state, m_typed);
  // Read before the rows are rewritten so the path field can follow the same row; for example,
  // with row 2 current, typing a root sets m_path to the newly derived data folder.
  const int current = m_list->currentRow();
  // The application folder and the settings file come from state, not from what is typed.
  setRow(0, QStringLiteral("Application"), state.folders.appFolder);
  setRow(1, QStringLiteral("Fichier INI"), state.folders.settingsFile);
  setRow(2, QStringLiteral("Dossier des Données"), m_typed.data);
  setRow(3, QStringLiteral("Dossier de Configuration"), m_typed.conf);
  setRow(4, QStringLiteral("Dossier Aide"), m_typed.help);
  if (current >= 0)
    m_path->setText(rowValue(current));
}

void OptionsDialog::selectRow(int row) {
  // A row of -1 (no current cell) leaves the path field as it was.
  if (row >= 0)
    m_path->setText(rowValue(row));
}

void OptionsDialog::openSelectedRow() {
  const int row = m_list->currentRow();
  if (row >= 0)
    m_context.prompter.message(rowValue(row));
}

void OptionsDialog::openSelectedFolder() {
  // Surrounding spaces are dropped; an empty path or a missing shell service opens nothing.
  const QString path = m_path->text().trimmed();
  if (!path.isEmpty() && m_context.platform.shell)
    m_context.platform.shell->open(path);
}

bool OptionsDialog::agreeToDataFolder(const RootFolders& layout) {
  // A data folder that already holds patient folders is taken without a question; one with none,
  // or a missing one, needs the user's confirmation, and a refusal returns false before anything
  // is made.
  switch (InspectDataFolder(layout.data)) {
  case DataFolderContents::PatientFolders:
    break;
  case DataFolderContents::NoPatientFolder:
    if (!m_context.prompter.confirm(
            QStringLiteral("Le dossier des données %1 ne contient aucun dossier patient.\r"
                           "Y ranger désormais les documents ?")
                .arg(layout.data)))
      return false;
    break;
  case DataFolderContents::Missing:
    if (!m_context.prompter.confirm(QStringLiteral("Le dossier des données %1 n'existe pas.\r"
                                                   "Le créer et y ranger désormais les documents ?")
                                        .arg(layout.data)))
      return false;
    break;
  }
  // Reached in every accepted case, an existing data folder included: the layout is made or
  // completed before Apply changes state, and a failure is shown and stops Apply.
  if (Result made = MakeFolderLayout(layout); !made) {
    m_context.prompter.error(made.error());
    return false;
  }
  return true;
}

void OptionsDialog::apply() {
  // Without the drop window there is nowhere to save, so Apply does nothing.
  if (!m_context.dropWindow)
    return;
  AppState& state = m_context.state;
  // Snapshot of the folders in force, put back if the save fails.
  const RootFolders current{state.folders.root, state.folders.data, state.folders.conf,
                            state.folders.help};
  // Documents filed into a mistyped folder would start a second, hidden set
  // of patient folders: a change of data folder is asked for.
  if (m_typed.data != current.data && !agreeToDataFolder(m_typed))
    return;
  ApplyRootFolders(state, m_typed);
  // State is changed before saving and restored from the snapshot if saving fails, so it does not
  // keep folders whose save failed.
  const Result saved = m_context.dropWindow->saveConfiguration();
  if (!saved.ok()) {
    ApplyRootFolders(state, current);
    m_context.prompter.error(saved.error());
    return;
  }
  const FolderLayout& folders = m_context.state.folders;
  // The inbox setting is written after the folders, against the data folder and settings file now
  // in force; if it fails, the folders stay applied and saved and m_afterApply is not called.
  if (const Result inbox = SaveInboxFolder(m_inbox->text(), folders.data, folders.settingsFile);
      !inbox) {
    m_context.prompter.error(inbox.error());
    return;
  }
  // Optional callback, run only when both saves have succeeded.
  if (m_afterApply)
    m_afterApply();
}

void OptionsDialog::browseFolder() {
  const QString picked = QFileDialog::getExistingDirectory(
      this, QStringLiteral("Dossier de Travail"), m_folder->text());
  if (!picked.isEmpty())
    m_folder->setText(picked);
}

void OptionsDialog::done(int result) {
  // Close and Escape both end in reject, which calls done, so each of these ways of ending the
  // dialog reaches saveOnClose after it is hidden.
  QDialog::done(result);
  saveOnClose();
}

void OptionsDialog::saveOnClose() {
  // Whatever was typed but not applied gives way to the saved folders.
  if (!m_context.dropWindow)
    return;
  const Result loaded = m_context.dropWindow->loadConfiguration();
  // Errors are only reported; the dialog is already closed.
  if (!loaded.ok())
    m_context.prompter.error(loaded.error());
}
