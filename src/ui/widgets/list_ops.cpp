/*
 * Each function copies a widget's entries into a ChoiceList, applies one core rule to that list,
 * and writes the result back into the widget only when the rule reports an addition. showBalloon
 * then shows the tray notice if the outcome asks for it.
 */
#include "ui/widgets/list_ops.h"

#include "ui/prompter/prompter.h"
#include "ui/widgets/sorted_lists.h"

#include <QComboBox>
#include <QListWidget>

namespace {

ChoiceList fromCombo(const QComboBox* box, bool sorted) {
  ChoiceList list(sorted);
  // The typed text goes into the list along with the entries, so the rule works on the box as the
  // user sees it.
  list.setItems(ComboItems(box));
  list.setEditText(box->currentText());
  return list;
}

void showBalloon(const AddOutcome& outcome, Prompter& prompter) {
  if (outcome.balloonDue)
    prompter.balloon(outcome.text, QString::fromUtf16(kAddedBalloonText), 10);
}

} // namespace

AddOutcome ComboAddIfAbsent(QComboBox* box, const QString& text, bool sorted, Prompter& prompter) {
  ChoiceList list = fromCombo(box, sorted);
  const AddOutcome outcome = AddIfAbsentCombo(list, text, true);
  // SetComboItems is called with false so it keeps the order the rule left rather than sorting the
  // entries again.
  if (outcome.added)
    SetComboItems(box, list.items(), false);
  showBalloon(outcome, prompter);
  return outcome;
}

AddOutcome HistoryAddIfAbsent(QComboBox* box, const QString& text, Prompter& prompter) {
  ChoiceList list = fromCombo(box, true);
  const AddOutcome outcome = AddIfAbsentHistory(list, text, true);
  if (outcome.added)
    SetComboItems(box, list.items(), false);
  showBalloon(outcome, prompter);
  return outcome;
}

AddOutcome ListBoxAddIfAbsent(QListWidget* box, const QString& text, Prompter& prompter) {
  ChoiceList list(true);
  list.setItems(ListItems(box));
  const AddOutcome outcome = AddIfAbsentListBox(list, text, true);
  // The list box gets only the new entry, and AddSortedItem re-sorts it, instead of the whole list
  // being rebuilt.
  if (outcome.added)
    AddSortedItem(box, outcome.text);
  showBalloon(outcome, prompter);
  return outcome;
}

void ReverseComboItems(QComboBox* box) {
  ChoiceList list(false);
  list.setItems(ComboItems(box));
  // An unsorted list, so nothing puts the reversed entries back in alphabetical order.
  ReverseItems(list);
  SetComboItems(box, list.items(), false);
}
