#include "ui/folders/found_folders_panel.h"

#include "core/patients/folder_name_index.h"
#include "core/patients/folder_search.h"
#include "ui/app_context.h"
#include "ui/filing/viewer_hooks.h"
#include "ui/widgets/list_ops.h"
#include "ui/widgets/sorted_lists.h"

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A search may find every patient of the practice, and an entry of the list
// costs far more than the search: the list takes the first entries at once
// and the others as the user scrolls or steps down to them.
constexpr qsizetype kFirstEntries = 200;
constexpr qsizetype kMoreEntries = 1000;

// Marks the entries proposed from the document.
constexpr int kProposedRole = Qt::UserRole + 1;
const QColor kProposedTint(0xdc, 0xec, 0xff);

} // namespace

FoundFoldersList::FoundFoldersList(QWidget* parent) : QListWidget(parent) {
  connect(this, &QListWidget::itemSelectionChanged, this, [this] {
    if (m_pressing)
      m_changedDuringPress = true;
    else
      emit selectionChangedByUser();
  });
}

void FoundFoldersList::mousePressEvent(QMouseEvent* event) {
  // The folder pointed at is taken first, then the selection change builds
  // the index path from it.
  m_pressing = true;
  m_changedDuringPress = false;
  if (event->button() != Qt::RightButton)
    QListWidget::mousePressEvent(event);
  m_pressing = false;
  emit pressed(event->button());
  if (m_changedDuringPress)
    emit selectionChangedByUser();
}

FoundFoldersPanel::FoundFoldersPanel(AppContext& context, ViewerHooks& hooks, QWidget* parent)
    : QWidget(parent), m_context(context), m_hooks(hooks) {
  setObjectName(QStringLiteral("JvCaptionPanel3"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);

  auto* caption = new QLabel(QStringLiteral("Dossiers trouvés"), this);
  caption->setObjectName(QStringLiteral("JvCaptionPanel3_Caption"));
  caption->setStyleSheet(
      QStringLiteral("background:#1f4e9c; color:white; font-weight:bold; padding:2px;"));
  layout->addWidget(caption);

  m_history = new QComboBox(this);
  m_history->setObjectName(QStringLiteral("Combo_Historique"));
  m_history->setEditable(true);
  m_history->setInsertPolicy(QComboBox::NoInsert);
  layout->addWidget(m_history);

  m_list = new FoundFoldersList(this);
  m_list->setObjectName(QStringLiteral("ListBox1"));
  // The folders come in the search's order, case ignored, already.
  m_list->setSortingEnabled(false);
  m_list->setUniformItemSizes(true);
  m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_list->setDragEnabled(true);
  m_list->setEnabled(false);
  layout->addWidget(m_list, 1);

  m_newFolder = new QPushButton(this);
  m_newFolder->setObjectName(QStringLiteral("NouveauDossierPropose"));
  m_newFolder->setToolTip(QStringLiteral(
      "Aucun dossier existant ne correspond au document : ce dossier sera créé, après "
      "confirmation, si vous le choisissez"));
  m_newFolder->setFocusPolicy(Qt::TabFocus);
  m_newFolder->setStyleSheet(QStringLiteral(
      "QPushButton { background:#e4f6e0; border:1px dashed #4a8a3c; font-style:italic; "
      "text-align:left; padding:2px; }"));
  m_newFolder->hide();
  layout->addWidget(m_newFolder);

  m_fileButton = new QPushButton(QStringLiteral("Ranger le Document dans le fichier pointé"), this);
  m_fileButton->setObjectName(QStringLiteral("btn_ranger"));
  m_fileButton->setDefault(true);
  // The caption is long for the 257-pixel column: a slightly smaller font
  // keeps it whole instead of clipping both ends.
  QFont smaller = m_fileButton->font();
  smaller.setPointSizeF(smaller.pointSizeF() * 0.88);
  m_fileButton->setFont(smaller);
  m_fileButton->setToolTip(m_fileButton->text());
  layout->addWidget(m_fileButton);

  connect(m_history->lineEdit(), &QLineEdit::textEdited, this, [this] { searchHistory(); });
  connect(m_history, &QComboBox::activated, this, [this] { searchHistory(); });
  connect(m_list, &FoundFoldersList::pressed, this, &FoundFoldersPanel::listPressed);
  connect(m_list, &FoundFoldersList::selectionChangedByUser, this, &FoundFoldersPanel::listClicked);
  connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { emit fileIntoPointed(); });
  connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    if (value >= m_list->verticalScrollBar()->maximum() - m_list->verticalScrollBar()->pageStep())
      showMore(kMoreEntries);
  });
  connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= m_list->count() - kFirstEntries / 2)
      showMore(kMoreEntries);
  });
  connect(m_fileButton, &QPushButton::clicked, this, [this] { emit fileIntoPointed(); });
  connect(m_newFolder, &QPushButton::clicked, this, [this] { emit proposedNewFolderChosen(); });
}

FoundFoldersPanel::~FoundFoldersPanel() {
  m_list->disconnect(this);
  m_history->disconnect(this);
  m_history->lineEdit()->disconnect(this);
}

void FoundFoldersPanel::updateFileButton() const {
  m_fileButton->setEnabled(!m_pointed.isEmpty());
}

void FoundFoldersPanel::point(const QString& folderName) {
  m_pointed = folderName;
  updateFileButton();
}

void FoundFoldersPanel::pointCurrent() {
  if (const QListWidgetItem* item = m_list->currentItem()) {
    m_context.state.target.pointAt(m_context.state.folders.data, item->text());
    point(item->text());
  }
}

void FoundFoldersPanel::startNewDocument() {
  m_filling = true;
  m_found = FolderMatches();
  m_list->clear();
  m_list->setEnabled(false);
  m_history->setEditText(QString());
  m_newFolder->hide();
  m_filling = false;
  point(QString());
}

void FoundFoldersPanel::showProposedFolders(const QStringList& existingFolders,
                                            const QString& newFolderName) {
  m_filling = true;
  m_pointed.clear();
  m_found = FolderMatches();
  m_list->clear();
  for (const QString& name : existingFolders) {
    auto* item = new QListWidgetItem(name, m_list);
    item->setData(kProposedRole, true);
    item->setBackground(kProposedTint);
    item->setToolTip(QStringLiteral("Dossier proposé d'après le texte du document"));
  }
  m_list->setEnabled(m_list->count() > 0);
  if (m_list->count() > 0)
    m_list->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
  m_newFolder->setText(QStringLiteral("Nouveau dossier : ") + newFolderName);
  m_newFolder->setVisible(!newFolderName.isEmpty());
  m_filling = false;
  updateFileButton();
}

bool FoundFoldersPanel::isProposedEntry(const QListWidgetItem* item) {
  return item && item->data(kProposedRole).toBool();
}

void FoundFoldersPanel::fill(const QString& pattern, bool setEnabled) {
  // Filling the list is no click of the user's: pointing does not run, and
  // what was pointed in the former list is no longer.
  m_filling = true;
  m_pointed.clear();
  m_list->clear();
  m_newFolder->hide();
  m_found = m_context.patientFolders().search(m_context.state.folders.data, pattern);
  showMore(kFirstEntries);
  if (setEnabled)
    m_list->setEnabled(!m_found.isEmpty());
  if (m_list->count() > 0)
    m_list->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
  m_filling = false;
}

void FoundFoldersPanel::showMore(qsizetype count) {
  const qsizetype shown = m_list->count();
  const qsizetype until = std::min(m_found.size(), shown + count);
  if (until <= shown)
    return;
  QStringList names;
  names.reserve(until - shown);
  for (qsizetype i = shown; i < until; ++i)
    names.append(m_found.name(i));
  m_list->addItems(names);
}

void FoundFoldersPanel::searchSurname(const QString& surname, const QString& firstName) {
  fill(SurnameSearchPattern(surname, firstName), true);
  updateFileButton();
}

void FoundFoldersPanel::searchFirstName(const QString& firstName) {
  // The caller has built the folder name already.
  fill(FirstNameSearchPattern(firstName), false);
  updateFileButton();
}

void FoundFoldersPanel::searchHistory() {
  const QString chosen = m_history->currentText();
  fill(HistorySearchPattern(chosen), true);
  // A history entry chosen names its folder: that is a choice of the user's.
  if (m_list->count() == 1 && m_list->item(0)->text().compare(chosen, Qt::CaseInsensitive) == 0)
    point(m_list->item(0)->text());
  updateFileButton();
}

QString FoundFoldersPanel::currentFolderName() const {
  const QListWidgetItem* item = m_list->currentItem();
  return item ? item->text() : QString();
}

void FoundFoldersPanel::addToHistory(const QString& folderName) {
  HistoryAddIfAbsent(m_history, folderName, m_context.prompter);
}

void FoundFoldersPanel::listPressed(Qt::MouseButton) {
  // Any button: the right one points at the entry the context menu acts on.
  pointCurrent();
}

void FoundFoldersPanel::listClicked() {
  if (m_filling)
    return;
  // A key moving in the list points at the entry it lands on, as a click
  // does; btn_ranger then files into it.
  pointCurrent();
}
