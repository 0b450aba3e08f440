/*
 * Holds the entries of list widgets and applies the add-if-absent rules of the three list kinds. A
 * sorted list is ordered without regard to case. Loading keeps equal entries in their given order,
 * and an added entry goes after any equal ones. An unsorted list simply appends. The three
 * AddIfAbsent functions differ only in how they treat "DEFAULT", an empty text and the balloon
 * request; all three then share one presence test on UpperAZ-folded text.
 */
#include "core/lists/choice_list.h"

#include "core/text/text_rules.h"

#include <algorithm>

namespace {

bool lessNoCase(const QString& a, const QString& b) {
  return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

bool present(const ChoiceList& list, const QString& text) {
  const QString wanted = UpperAZ(text);
  // Presence is tested after UpperAZ, so "dupont" is not added when "DUPONT" is already listed.
  return std::any_of(list.items().begin(), list.items().end(),
                     [&wanted](const QString& item) { return UpperAZ(item) == wanted; });
}

AddOutcome addIfAbsent(ChoiceList& list, const QString& text, bool mayNotify) {
  AddOutcome out;
  out.text = text;
  if (present(list, text))
    return out;
  list.add(text);
  out.added = true;
  out.balloonDue = mayNotify;
  return out;
}

QString standIn(const ChoiceList& list, const QString& text) {
  return text == QLatin1String("DEFAULT") ? list.editText() : text;
}

} // namespace

void ChoiceList::setItems(const QStringList& items) {
  m_items = items;
  if (m_sorted)
    std::stable_sort(m_items.begin(), m_items.end(), lessNoCase);
}

qsizetype ChoiceList::add(const QString& text) {
  if (!m_sorted) {
    m_items.append(text);
    return m_items.size() - 1;
  }
  // upper_bound places the text after entries equal to it without regard to case: adding "b" to
  // "A","B","C" puts it at row 2.
  const auto at = std::upper_bound(m_items.begin(), m_items.end(), text, lessNoCase);
  const qsizetype row = at - m_items.begin();
  m_items.insert(row, text);
  return row;
}

AddOutcome AddIfAbsentCombo(ChoiceList& list, const QString& text, bool /*notify*/) {
  const QString wanted = standIn(list, text);
  if (wanted.isEmpty()) {
    AddOutcome out;
    out.text = wanted;
    return out;
  }
  return addIfAbsent(list, wanted, false);
}

AddOutcome AddIfAbsentHistory(ChoiceList& list, const QString& text, bool notify) {
  return addIfAbsent(list, standIn(list, text), notify);
}

AddOutcome AddIfAbsentListBox(ChoiceList& list, const QString& text, bool notify) {
  if (text.isEmpty())
    return AddOutcome{false, false, text};
  return addIfAbsent(list, text, notify);
}

void ReverseItems(ChoiceList& list) {
  if (list.isSorted())
    return;
  // Only an unsorted list reaches this, so setItems stores the reversed order without sorting it
  // again.
  QStringList reversed(list.items().rbegin(), list.items().rend());
  list.setItems(reversed);
}
