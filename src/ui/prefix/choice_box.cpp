/*
 * Pairs an edit line with a sorted list that is always open. When the user picks a list entry, its
 * text is copied into the edit line and selectedByUser is emitted. setItems, addItem and
 * deleteSelected change the list while m_loading is set, so the current-item handler ignores
 * changes the code makes itself.
 */
#include "ui/prefix/choice_box.h"

#include "ui/widgets/sorted_lists.h"

#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

ChoiceBox::ChoiceBox(const QString& name, QWidget* parent) : QWidget(parent) {
  setObjectName(name);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_edit = new QLineEdit(this);
  m_edit->setObjectName(name + QStringLiteral("_Edit"));
  m_list = new QListWidget(this);
  m_list->setObjectName(name + QStringLiteral("_List"));
  m_list->setSortingEnabled(true);
  layout->addWidget(m_edit);
  layout->addWidget(m_list, 1);
  // Focus given to the box goes to its edit line.
  setFocusProxy(m_edit);

  // A null item (the list emptied or the current row cleared) copies nothing.
  connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    if (m_loading || !item)
      return;
    m_edit->setText(item->text());
    emit selectedByUser();
  });
  connect(m_list, &QListWidget::itemDoubleClicked, this, &ChoiceBox::doubleClicked);
}

QString ChoiceBox::text() const {
  return m_edit->text();
}

QStringList ChoiceBox::items() const {
  return ListItems(m_list);
}

void ChoiceBox::setItems(const QStringList& items) {
  m_loading = true;
  SetSortedItems(m_list, items);
  // Row -1 leaves no entry current after a refill, so nothing looks chosen.
  m_list->setCurrentRow(-1);
  m_loading = false;
}

void ChoiceBox::addItem(const QString& text) {
  m_loading = true;
  QListWidgetItem* current = m_list->currentItem();
  AddSortedItem(m_list, text);
  // Puts back the entry that was current before the sorted insert.
  m_list->setCurrentItem(current);
  m_loading = false;
}

void ChoiceBox::deleteSelected() {
  QListWidgetItem* item = m_list->currentItem();
  // A current entry that is not selected counts as none.
  if (!item || !item->isSelected())
    return;
  m_loading = true;
  delete m_list->takeItem(m_list->row(item));
  m_loading = false;
}
