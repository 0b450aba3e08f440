#pragma once

#include <QString>
#include <QStringList>

// The entries of a combo box or list box, held apart from any widget so that
// the list rules can run and be tested on their own. A sorted list keeps its
// entries in alphabetical order without regard to case, whatever the order
// of adding or loading.
class ChoiceList {
public:
  explicit ChoiceList(bool sorted = true) : m_sorted(sorted) {}

  bool isSorted() const { return m_sorted; }
  const QStringList& items() const { return m_items; }
  void setItems(const QStringList& items);
  // Appends, or inserts in its place when the list is sorted; returns the row.
  qsizetype add(const QString& text);
  void removeAt(qsizetype row) { m_items.removeAt(row); }
  void clear() { m_items.clear(); }

  // A combo box's edit line.
  const QString& editText() const { return m_editText; }
  void setEditText(const QString& text) { m_editText = text; }

private:
  bool m_sorted;
  QStringList m_items;
  QString m_editText;
};

// Whether AddIfAbsent added the text, and whether the caller should now show
// the tray balloon (title: `text`, message kAddedBalloonText, 10 seconds).
struct AddOutcome {
  bool added = false;
  bool balloonDue = false;
  QString text; // the text looked for, after "DEFAULT" stood in for the edit line
};

inline constexpr char16_t kAddedBalloonText[] = u"Ajouté à la liste";

// The three kinds of list. For both combo box kinds, "DEFAULT" stands for the
// list's edit text. A plain combo box never takes an empty text and never
// asks for a balloon; the history box takes an empty text like any other; a
// list box ignores an empty text. Texts are compared upper-cased (a-z only).
AddOutcome AddIfAbsentCombo(ChoiceList& list, const QString& text, bool notify = true);
AddOutcome AddIfAbsentHistory(ChoiceList& list, const QString& text, bool notify = true);
AddOutcome AddIfAbsentListBox(ChoiceList& list, const QString& text, bool notify = true);

// Puts the entries in the opposite order; a sorted list keeps its order.
void ReverseItems(ChoiceList& list);
