/*
 * Adds text selection and copying to QPdfView's multi-page, fit-to-width display, along with
 * Ctrl+wheel zoom and a reading place that survives resizes. pageRectInViewport recomputes where
 * QPdfView paints each page, and pageAt and mapFromPage convert between viewport pixels and PDF
 * points through it. A press or drag becomes a character position through hitText, which searches
 * per-page character boxes cached in m_boxes, and is stored as an anchor and a cursor. paintEvent
 * and selectedText put those two positions in order and walk the pages between them. Any document
 * or status change clears the cache, the selection and the place.
 */
#include "ui/viewer/displays/pdf_text_view.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QScreen>
#include <QScrollBar>

#include <cmath>

// documentChanged fires only when the document pointer changes, so statusChanged also resets the
// view when the same document object finishes loading or fails, since the cached boxes depend on
// its text.
PdfTextView::PdfTextView(QWidget* parent) : QPdfView(parent) {
  setObjectName(QStringLiteral("AcroPDF1"));
  setPageMode(PageMode::MultiPage);
  setZoomMode(ZoomMode::FitToWidth);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  connect(this, &QPdfView::documentChanged, this, [this](QPdfDocument* doc) {
    documentReset();
    if (doc)
      connect(doc, &QPdfDocument::statusChanged, this, [this] { documentReset(); });
  });
}

// Cached boxes belong to the old text, and a selection or place could name pages that no longer
// exist, so all three go back to their defaults: positions at -1, place at page 0, fraction 0.
void PdfTextView::documentReset() {
  m_boxes.clear();
  m_place = {};
  m_anchor = m_cursor = {};
  viewport()->update();
}

// Works the zoom out from the first page's laid-out width, so that Ctrl+wheel zooms from the scale
// actually shown in any zoom mode. At 96 dpi res is 96/72 ≈ 1.333, so a 595-point page laid out
// 1190 px wide gives 1190 / (595 × 1.333) ≈ 1.5.
qreal PdfTextView::effectiveZoom() const {
  QPdfDocument* doc = document();
  // With no pages there is nothing to measure, so the stored factor is returned.
  if (!doc || doc->pageCount() == 0)
    return zoomFactor();
  // Page sizes are in points, 72 to the inch; res converts them to pixels at the screen's logical
  // resolution.
  const qreal res = QGuiApplication::primaryScreen()->logicalDotsPerInch() / 72.0;
  return pageRectInViewport(0).width() / (doc->pagePointSize(0).width() * res);
}

// QPdfView lays its pages out with integer sizes: each page at the screen's
// resolution, scaled to the width in FitToWidth, centred, one under the
// other with the page spacing between them inside the document margins.
QRectF PdfTextView::pageRectInViewport(int page) const {
  QPdfDocument* doc = document();
  if (!doc || page < 0 || page >= doc->pageCount())
    return {};
  const qreal res = QGuiApplication::primaryScreen()->logicalDotsPerInch() / 72.0;
  const QMargins margins = documentMargins();
  const int viewWidth = viewport()->width();
  // Rounds each page to whole pixels: Custom scales the points by res and the zoom, FitToWidth
  // stretches to the viewport minus the side margins, and any other mode fits both dimensions, the
  // height less one page spacing.
  auto sizeOf = [&](int p) {
    if (zoomMode() == ZoomMode::Custom)
      return QSizeF(doc->pagePointSize(p) * res * zoomFactor()).toSize();
    QSize size = QSizeF(doc->pagePointSize(p) * res).toSize();
    if (zoomMode() == ZoomMode::FitToWidth) {
      // For example, a viewport of 800 px with side margins of 6 and 6 and a page 794 px wide
      // gives factor 788/794 ≈ 0.992, so QSize's rounding turns 794×1123 into 788×1115.
      const qreal factor =
          qreal(viewWidth - margins.left() - margins.right()) / qreal(size.width());
      size *= factor;
    } else {
      const QSize view =
          viewport()->size() + QSize(-margins.left() - margins.right(), -pageSpacing());
      size = size.scaled(view, Qt::KeepAspectRatio);
    }
    return size;
  };
  // The widest page sets the document width and narrower pages are centred in it, so every page is
  // sized before the target one.
  int totalWidth = 0;
  int y = margins.top();
  QSize wanted;
  for (int p = 0; p < doc->pageCount(); ++p) {
    const QSize size = sizeOf(p);
    totalWidth = qMax(totalWidth, size.width());
  }
  totalWidth += margins.left() + margins.right();
  // Each page above the target adds its height plus one spacing to y; the loop ends on the target,
  // which leaves its size in wanted.
  for (int p = 0; p <= page; ++p) {
    wanted = sizeOf(p);
    if (p < page)
      y += wanted.height() + pageSpacing();
  }
  // Centres the page in whichever is wider, the document or the viewport: a 1000 px viewport, an
  // 800 px document and a 600 px page give x = 200. The scroll bar values then move it into
  // viewport coordinates.
  const int x = (qMax(totalWidth, viewWidth) - wanted.width()) / 2;
  return QRectF(QPointF(x - horizontalScrollBar()->value(), y - verticalScrollBar()->value()),
                QSizeF(wanted));
}

// Scales a point given in PDF points by the page's pixel size over its point size, then adds the
// page's top-left corner, which undoes pageAt's conversion. It needs a document and a valid page.
QPointF PdfTextView::mapFromPage(int page, const QPointF& pagePoint) const {
  const QRectF rect = pageRectInViewport(page);
  const QSizeF points = document()->pagePointSize(page);
  return rect.topLeft() + QPointF(pagePoint.x() * rect.width() / points.width(),
                                  pagePoint.y() * rect.height() / points.height());
}

// Pages are stacked vertically, so this keeps the page with the smallest vertical distance to pos,
// which is zero when pos lies within the page's height. The horizontal position plays no part in
// the choice.
int PdfTextView::pageAt(const QPointF& pos, QPointF* pagePoint) const {
  QPdfDocument* doc = document();
  if (!doc || doc->status() != QPdfDocument::Status::Ready || doc->pageCount() == 0)
    return -1;
  int best = 0;
  qreal bestDistance = -1;
  for (int p = 0; p < doc->pageCount(); ++p) {
    const QRectF rect = pageRectInViewport(p);
    const qreal distance = pos.y() < rect.top()      ? rect.top() - pos.y()
                           : pos.y() > rect.bottom() ? pos.y() - rect.bottom()
                                                     : 0;
    // Only a strictly smaller distance replaces the current best, so on a tie the earlier page
    // wins.
    if (bestDistance < 0 || distance < bestDistance) {
      best = p;
      bestDistance = distance;
    }
    // Once a page starts below pos, every later page lies further down, so the scan can stop.
    if (rect.top() > pos.y())
      break;
  }
  // When pos lies in a margin or in the gap between pages, the page point can be negative or
  // larger than the page; hitText copes with this by measuring distances to boxes.
  if (pagePoint) {
    const QRectF rect = pageRectInViewport(best);
    const QSizeF points = doc->pagePointSize(best);
    *pagePoint = QPointF((pos.x() - rect.left()) * points.width() / rect.width(),
                         (pos.y() - rect.top()) * points.height() / rect.height());
  }
  return best;
}

// Builds a page's character boxes once, from a one-character selection at each index of the page's
// text, and keeps them until documentReset. The boxes are in PDF points and use the same indices
// as getAllText, which the selection positions refer to.
const QList<QRectF>& PdfTextView::charBoxes(int page) {
  auto it = m_boxes.find(page);
  if (it != m_boxes.end())
    return *it;
  QList<QRectF> boxes;
  QPdfDocument* doc = document();
  const int count = int(doc->getAllText(page).text().size());
  boxes.reserve(count);
  for (int i = 0; i < count; ++i)
    boxes << doc->getSelectionAtIndex(page, i, 1).boundingRectangle();
  return *m_boxes.insert(page, boxes);
}

// Finds the character nearest the point by vertical distance first and horizontal distance second,
// so the line under the point wins. With the point at y 100 and lines spanning 90–98 (dy 2) and
// 103–111 (dy 3), the first line wins even when a box on the second lies closer sideways.
PdfTextView::TextPosition PdfTextView::hitText(const QPointF& viewportPos) {
  QPointF point;
  const int page = pageAt(viewportPos, &point);
  if (page < 0)
    return {};
  const QList<QRectF>& boxes = charBoxes(page);
  int best = -1;
  qreal bestDy = 0, bestDx = 0;
  for (int i = 0; i < boxes.size(); ++i) {
    const QRectF& box = boxes[i];
    if (box.isEmpty())
      continue;
    const qreal dy = point.y() < box.top()      ? box.top() - point.y()
                     : point.y() > box.bottom() ? point.y() - box.bottom()
                                                : 0;
    const qreal dx = point.x() < box.left()    ? box.left() - point.x()
                     : point.x() > box.right() ? point.x() - box.right()
                                               : 0;
    if (best < 0 || dy < bestDy || (dy == bestDy && dx < bestDx)) {
      best = i;
      bestDy = dy;
      bestDx = dx;
    }
  }
  // A page with no usable box gives index -1, which the mouse handlers treat as a miss.
  if (best < 0)
    return {page, -1};
  return {page, best};
}

// Puts anchor and cursor in order by page and then index, so a drag upward selects the same text
// as a drag downward. The cursor's own character is included, hence the +1. Pages between the ends
// contribute all their text, and the pages are joined with a newline.
QString PdfTextView::selectedText() const {
  QPdfDocument* doc = document();
  if (!doc || m_anchor.index < 0 || m_cursor.index < 0 || m_anchor == m_cursor)
    return {};
  TextPosition from = m_anchor, to = m_cursor;
  if (to.page < from.page || (to.page == from.page && to.index < from.index))
    std::swap(from, to);
  QStringList parts;
  for (int page = from.page; page <= to.page; ++page) {
    const int start = page == from.page ? from.index : 0;
    const int end = page == to.page ? to.index + 1 : int(doc->getAllText(page).text().size());
    // A page in the middle with no text gives start 0 and end 0 and is skipped.
    if (end > start)
      parts << doc->getSelectionAtIndex(page, start, end - start).text();
  }
  return parts.join(QLatin1Char('\n'));
}

void PdfTextView::clearSelection() {
  m_anchor = m_cursor = {};
  viewport()->update();
}

// With no selection the clipboard keeps its contents rather than being emptied.
void PdfTextView::copySelection() {
  const QString text = selectedText();
  if (!text.isEmpty())
    QApplication::clipboard()->setText(text);
}

// Draws the selection as translucent blue polygons over the pages QPdfView has just painted. The
// polygons arrive in page points and are mapped by a transform built from pageRectInViewport, the
// same scaling mapFromPage uses. Pages wholly outside the viewport are skipped, so a long
// selection costs only the visible pages.
void PdfTextView::paintEvent(QPaintEvent* event) {
  QPdfView::paintEvent(event);
  QPdfDocument* doc = document();
  if (!doc || m_anchor.index < 0 || m_cursor.index < 0 || m_anchor == m_cursor)
    return;
  TextPosition from = m_anchor, to = m_cursor;
  if (to.page < from.page || (to.page == from.page && to.index < from.index))
    std::swap(from, to);
  QPainter painter(viewport());
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 90, 200, 80));
  for (int page = from.page; page <= to.page; ++page) {
    const QRectF rect = pageRectInViewport(page);
    if (!rect.intersects(QRectF(viewport()->rect())))
      continue;
    const int start = page == from.page ? from.index : 0;
    // Middle pages take their length from charBoxes, so painting fills the box cache for every
    // visible page.
    const int end = page == to.page ? to.index + 1 : int(charBoxes(page).size());
    const QPdfSelection sel = doc->getSelectionAtIndex(page, start, end - start);
    const QSizeF points = doc->pagePointSize(page);
    QTransform toView;
    toView.translate(rect.left(), rect.top());
    toView.scale(rect.width() / points.width(), rect.height() / points.height());
    for (const QPolygonF& polygon : sel.bounds())
      painter.drawPolygon(toView.map(polygon));
  }
}

// A left press puts both ends on the hit character and so collapses any earlier selection. A press
// on no text leaves both at -1, which selects nothing and makes drags do nothing until the next
// press.
void PdfTextView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    setFocus(Qt::MouseFocusReason);
    m_anchor = m_cursor = hitText(event->position());
    viewport()->update();
    event->accept();
    return;
  }
  QPdfView::mousePressEvent(event);
}

void PdfTextView::mouseMoveEvent(QMouseEvent* event) {
  // A drag extends only a selection that started on text. A move over a point with no hit keeps
  // the last cursor, and the view repaints only when the cursor changes.
  if ((event->buttons() & Qt::LeftButton) && m_anchor.index >= 0) {
    const TextPosition hit = hitText(event->position());
    if (hit.index >= 0 && !(hit == m_cursor)) {
      m_cursor = hit;
      viewport()->update();
    }
    event->accept();
    return;
  }
  QPdfView::mouseMoveEvent(event);
}

void PdfTextView::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click takes the word under the mouse, a surname in one go.
  const TextPosition hit = hitText(event->position());
  if (hit.index < 0)
    return;
  const QString text = document()->getAllText(hit.page).text();
  int start = hit.index, end = hit.index;
  // Grows outward over letters and digits on both sides of the hit, so a hyphen, apostrophe or
  // space ends the word: a hit on the u of Dupont-Martin selects Dupont. Both ends stay on the
  // hit's page.
  while (start > 0 && text.at(start - 1).isLetterOrNumber())
    --start;
  while (end + 1 < text.size() && text.at(end + 1).isLetterOrNumber())
    ++end;
  m_anchor = {hit.page, start};
  m_cursor = {hit.page, end};
  viewport()->update();
}

void PdfTextView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    copySelection();
    event->accept();
    return;
  }
  // The selection runs from index 0 of the first page to the last box of the last page; when the
  // last page has no text, the cursor sits at index 0 there.
  if (event->matches(QKeySequence::SelectAll) && document() && document()->pageCount() > 0) {
    const int last = document()->pageCount() - 1;
    m_anchor = {0, 0};
    m_cursor = {last, qMax(0, int(charBoxes(last).size()) - 1)};
    viewport()->update();
    event->accept();
    return;
  }
  QPdfView::keyPressEvent(event);
}

// Each 120-unit notch multiplies the scale actually shown by 1.15, clamped to 0.1–10: from
// fit-to-width at 1.5, one notch up gives 1.725 and two notches down give 1.5 / 1.3225 ≈ 1.134.
// Switching to Custom makes the factor the one used for layout.
void PdfTextView::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    const qreal steps = event->angleDelta().y() / 120.0;
    const qreal zoom = qBound(0.1, effectiveZoom() * std::pow(1.15, steps), 10.0);
    setZoomMode(ZoomMode::Custom);
    setZoomFactor(zoom);
    event->accept();
    return;
  }
  QPdfView::wheelEvent(event);
}

// rect.top() is the page's current offset from the top of the viewport, so adding it plus the
// fraction of the page height to the scroll value brings that point to y 0: a page top at 300 px,
// a height of 1100 and fraction 0.5 move the bar down 850. m_keepingPlace stops scrollContentsBy
// from recording the rounded result, so the place asked for is stored exactly. A missing document
// or a page out of range leaves everything unchanged.
void PdfTextView::setPlace(const Place& place) {
  QPdfDocument* doc = document();
  if (!doc || place.page < 0 || place.page >= doc->pageCount())
    return;
  const QRectF rect = pageRectInViewport(place.page);
  QScrollBar* bar = verticalScrollBar();
  m_keepingPlace = true;
  bar->setValue(bar->value() + qRound(rect.top() + place.fraction * rect.height()));
  m_keepingPlace = false;
  m_place = place;
}

// The place is copied before QPdfView lays out again, because the new layout scrolls the view and
// scrollContentsBy would otherwise record wherever the relayout left the top. The copy is then
// reapplied through setPlace at the new size.
void PdfTextView::resizeEvent(QResizeEvent* event) {
  const Place kept = m_place;
  m_keepingPlace = true;
  QPdfView::resizeEvent(event);
  m_keepingPlace = false;
  setPlace(kept);
}

// After a scroll that did not come from setPlace or a resize, records the page at the viewport's
// top-left corner and how far down it lies, as a fraction of its point height clamped to 0–1:
// point 421 of 842 gives 0.5. The clamp turns a top that falls in a gap into the page's top or
// bottom.
void PdfTextView::scrollContentsBy(int dx, int dy) {
  QPdfView::scrollContentsBy(dx, dy);
  if (m_keepingPlace)
    return;
  QPointF point;
  const int page = pageAt(QPointF(0, 0), &point);
  if (page >= 0) {
    const qreal height = document()->pagePointSize(page).height();
    m_place = {page, height > 0 ? qBound(0.0, point.y() / height, 1.0) : 0};
  }
}
