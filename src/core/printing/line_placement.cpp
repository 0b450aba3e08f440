/*
 * Stacks line heights down from the margin area's top and starts a new page only when a line
 * overflows a page that already holds a line, so an oversized line never leaves an empty page
 * before it.
 */
#include "core/printing/line_placement.h"

QList<PlacedLine> PlaceLines(const QList<int>& lineHeights, const IntRect& marginArea) {
  QList<PlacedLine> placed;
  placed.reserve(lineHeights.size());
  int page = 0;
  int y = marginArea.top;
  bool pageHasLines = false;
  for (const int height : lineHeights) {
    if (y + height > marginArea.bottom && pageHasLines) {
      ++page;
      y = marginArea.top;
    }
    placed.append({page, y, height});
    pageHasLines = true;
    y += height;
  }
  return placed;
}
