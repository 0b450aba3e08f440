#pragma once

#include "core/common/result.h"

#include <QString>

class QWidget;

// One kind of document shown in the viewer's document area. The window hides
// and shows the widgets; a display only knows how to put a file into its own.
class DocumentDisplay {
public:
  virtual ~DocumentDisplay() = default;
  // The widget brought to the front when this display is chosen.
  virtual QWidget* widget() const = 0;
  // Loads the file; a failure carries the text for the error box.
  virtual Result load(const QString& path) = 0;
  // The text the user has selected in it, for the identity capture (F1 to
  // F3): line ends as "\r", empty when nothing is selected or the display
  // shows no text.
  virtual QString selectedText() const { return QString(); }
};
