/*
 * Draws a two-pixel drop bar over a list's viewport while a drag moves over it, and turns a drop
 * point into the pair of entries to merge. DrawDropBar keeps the bar widget and the row it marks
 * in the caller's MergeDropBar between drag events, making the bar on first use. DropRowAt maps a
 * point to a row and DropBarTop maps a row to the bar's height in the viewport. DropEntries passes
 * the current row, the drop row and the count to MergeRowsForDrop and reads both entries' texts.
 */
#include "ui/maintenance/merge_drop_bar.h"

#include "core/patients/merge_plan.h"

#include <QListWidget>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

namespace {

// Height of the bar in pixels; DrawDropBar passes it to setGeometry.
constexpr int kBarHeight = 2;

// Two pixels inverted under it: drawn again it would give the pixels back,
// and hidden it leaves the list exactly as it was.
class DropBarWidget final : public QWidget {
public:
  explicit DropBarWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DropBar"));
    // Mouse events pass through the bar to the viewport beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Pixels are inverted only where the paint engine supports raster operations; otherwise the
    // bar is a solid fill in the palette's text colour, which does not invert.
    if (painter.paintEngine()->hasFeature(QPaintEngine::RasterOpModes)) {
      painter.setCompositionMode(QPainter::RasterOp_NotDestination);
      painter.fillRect(rect(), Qt::black);
    } else {
      painter.fillRect(rect(), palette().color(QPalette::Text));
    }
  }
};

} // namespace

int DropRowAt(const QListWidget* list, const QPoint& viewportPos) {
  const QModelIndex index = list->indexAt(viewportPos);
  // For example, in a list of 3 entries a point below the last one gives no valid index, so the
  // result is 3.
  return index.isValid() ? index.row() : list->count();
}

int DropBarTop(const QListWidget* list, int row) {
  // An empty list puts the bar at the top of the viewport.
  if (list->count() == 0) {
    return 0;
  }
  if (row >= list->count()) {
    // For example, with three rows 20 pixels high from y 0, the last row's rect has bottom 59, so
    // the bar goes at 60.
    return list->visualItemRect(list->item(list->count() - 1)).bottom() + 1;
  }
  return list->visualItemRect(list->item(row)).top();
}

bool DrawDropBar(QListWidget* list, const QPoint& viewportPos, MergeDropBar& state, bool leaving) {
  if (leaving) {
    if (state.drawn && state.bar) {
      state.bar->hide();
    }
    state.drawn = false;
    return true;
  }
  QWidget* viewport = list->viewport();
  // The QPointer is null once the bar is deleted; a bar left in another viewport is dropped and
  // made again in the current one.
  if (!state.bar || state.bar->parentWidget() != viewport) {
    delete state.bar.data();
    state.bar = new DropBarWidget(viewport);
  }
  state.index = DropRowAt(list, viewportPos);
  // The bar spans the viewport's full width.
  state.bar->setGeometry(0, DropBarTop(list, state.index), viewport->width(), kBarHeight);
  // Raised so that no other child of the viewport covers it.
  state.bar->raise();
  state.bar->show();
  state.drawn = true;
  return true;
}

DropResult DropEntries(QListWidget* list, const QPoint& viewportPos) {
  DropResult result;
  const MergeRows rows =
      MergeRowsForDrop(list->currentRow(), DropRowAt(list, viewportPos), list->count());
  if (!rows.merge) {
    return result;
  }
  QListWidgetItem* source = list->item(rows.sourceRow);
  QListWidgetItem* target = list->item(rows.targetRow);
  source->setSelected(true);
  target->setSelected(true);
  result.merge = true;
  result.source = source->text();
  result.target = target->text();
  return result;
}
