/*
 * Orders entries without regard to case. CompareNoCase ranks two entries, NoCaseListItem lets
 * QListWidget::sortItems use that ranking, and the combo helpers place entries by it themselves.
 * Every combo change blocks the box's signals and puts back the typed text of an editable box, so
 * refilling it neither emits change signals nor wipes what the user typed.
 */
#include "ui/widgets/sorted_lists.h"

#include <QComboBox>
#include <QListWidget>

#include <algorithm>

int CompareNoCase(const QString& a, const QString& b) {
  // For example, "abc" and "ABC" tie here. The case-sensitive compare then puts "ABC" first, since
  // 'A' comes before 'a' in Unicode, so only identical strings compare as equal.
  const int byCase = QString::compare(a, b, Qt::CaseInsensitive);
  // Entries equal but for case keep a stable order between them.
  return byCase != 0 ? byCase : QString::compare(a, b, Qt::CaseSensitive);
}

bool NoCaseListItem::operator<(const QListWidgetItem& other) const {
  return CompareNoCase(text(), other.text()) < 0;
}

void AddSortedItem(QListWidget* list, const QString& text) {
  list->addItem(new NoCaseListItem(text));
  // The whole list is sorted again after each addition, through the items' operator<.
  list->sortItems();
}

void SetSortedItems(QListWidget* list, const QStringList& items) {
  list->clear();
  for (const QString& item : items)
    list->addItem(new NoCaseListItem(item));
  list->sortItems();
}

QStringList ListItems(const QListWidget* list) {
  QStringList items;
  items.reserve(list->count());
  for (int i = 0; i < list->count(); ++i)
    items << list->item(i)->text();
  return items;
}

void AddComboItem(QComboBox* box, const QString& text, bool sorted) {
  // An editable box would otherwise show its first entry once it has one.
  const QString edit = box->isEditable() ? box->currentText() : QString();
  // The box emits no change signals while the entries change.
  const QSignalBlocker block(box);
  int at = box->count();
  if (sorted) {
    at = 0;
    // The <= places the new entry after any that compare equal. For example, "b" into [a, B, c]:
    // "a" and "B" rank at or before it, "c" stops the scan, so at is 2 and the box becomes [a, B,
    // b, c].
    while (at < box->count() && CompareNoCase(box->itemText(at), text) <= 0)
      ++at;
  }
  box->insertItem(at, text);
  if (box->isEditable())
    box->setEditText(edit);
}

void SetComboItems(QComboBox* box, const QStringList& items, bool sorted) {
  // Replacing the entries must not replace what the user typed.
  const QString edit = box->isEditable() ? box->currentText() : QString();
  const QSignalBlocker block(box);
  box->clear();
  QStringList ordered = items;
  if (sorted)
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const QString& a, const QString& b) { return CompareNoCase(a, b) < 0; });
  box->addItems(ordered);
  // clear() emptied the edit line, so the saved text is written back.
  if (box->isEditable())
    box->setEditText(edit);
}

QStringList ComboItems(const QComboBox* box) {
  QStringList items;
  items.reserve(box->count());
  for (int i = 0; i < box->count(); ++i)
    items << box->itemText(i);
  return items;
}
