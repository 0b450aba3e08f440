#pragma once

#include "core/printing/page_geometry.h"

#include <QList>

// Where one printed line lands: its page (from 0) and its band on that page.
struct PlacedLine {
  int page = 0;
  int top = 0;
  int height = 0;
  bool operator==(const PlacedLine&) const = default;
};

// Lines go one under the other from the text area's top; a line that does not
// fit below the previous one goes whole to the top of the next page, so a line
// is never split. A line taller than the whole area is drawn on a page of its
// own, starting at the top and running past the bottom margin; it does not
// leave an empty page behind it.
QList<PlacedLine> PlaceLines(const QList<int>& lineHeights, const IntRect& marginArea);
