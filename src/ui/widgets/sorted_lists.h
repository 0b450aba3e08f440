#pragma once

#include <QListWidgetItem>
#include <QString>
#include <QStringList>

class QComboBox;
class QListWidget;

// The choice lists keep their entries in alphabetical order without regard
// to case, whatever order they were added or loaded in.
int CompareNoCase(const QString& a, const QString& b);

// A list item that sorts without regard to case, for sorted QListWidgets.
class NoCaseListItem : public QListWidgetItem {
public:
  using QListWidgetItem::QListWidgetItem;
  bool operator<(const QListWidgetItem& other) const override;
};

// Adds an entry to a sorted list widget (sorting must be on).
void AddSortedItem(QListWidget* list, const QString& text);
void SetSortedItems(QListWidget* list, const QStringList& items);
QStringList ListItems(const QListWidget* list);

// Combo boxes: a sorted box inserts at its place, an unsorted one appends.
void AddComboItem(QComboBox* box, const QString& text, bool sorted);
void SetComboItems(QComboBox* box, const QStringList& items, bool sorted);
QStringList ComboItems(const QComboBox* box);
