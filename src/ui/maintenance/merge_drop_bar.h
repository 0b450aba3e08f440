#pragma once

#include <QPoint>
#include <QPointer>
#include <QString>

class QListWidget;
class QWidget;

// Where a drag over a list would land, kept between drag-over events: the
// bar along the top edge of one entry (or just under the last one).
struct MergeDropBar {
  bool drawn = false;
  int index = -1;        // the entry whose top edge the bar marks; count() for after the last
  QPointer<QWidget> bar; // the bar itself, made on first use inside the list's viewport
};

// The entry at a point of the list's viewport, a point below the last entry
// counting as the position after it (count()).
int DropRowAt(const QListWidget* list, const QPoint& viewportPos);

// Run on every drag-over event: moves the bar to the entry at the point
// (leaving = false), or erases it when the drag leaves or ends (leaving =
// true). The list accepts every drag, so this always answers true.
bool DrawDropBar(QListWidget* list, const QPoint& viewportPos, MergeDropBar& state, bool leaving);

// The vertical place of the bar for an entry, in viewport coordinates.
int DropBarTop(const QListWidget* list, int row);

struct DropResult {
  bool merge = false;
  QString source;
  QString target;
};

// What a drop at the point means: the current entry merged into the entry
// just above the bar. On a merge both entries are marked selected.
DropResult DropEntries(QListWidget* list, const QPoint& viewportPos);
