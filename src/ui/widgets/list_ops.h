#pragma once

#include "core/lists/choice_list.h"

class Prompter;
class QComboBox;
class QListWidget;

// The list rules of the core applied to the list widgets: the widget's
// entries go in, the outcome comes back into the widget, and the tray balloon
// is shown when the rule asks for it.
AddOutcome ComboAddIfAbsent(QComboBox* box, const QString& text, bool sorted, Prompter& prompter);
AddOutcome HistoryAddIfAbsent(QComboBox* box, const QString& text, Prompter& prompter);
AddOutcome ListBoxAddIfAbsent(QListWidget* list, const QString& text, Prompter& prompter);
void ReverseComboItems(QComboBox* box);
