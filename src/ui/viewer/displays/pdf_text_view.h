#pragma once

#include <QHash>
#include <QPdfView>

class QPdfDocument;

// AcroPDF1: every page one under the other, fitted to the width, Ctrl+wheel
// zooms; the mouse selects text and Ctrl+C copies it, since the identity
// capture takes a PDF's text from the clipboard.
class PdfTextView : public QPdfView {
  Q_OBJECT
public:
  explicit PdfTextView(QWidget* parent = nullptr);

  // Where a page lies in the scrolled document, in viewport pixels: the
  // same placement QPdfView paints with.
  QRectF pageRectInViewport(int page) const;
  QPointF mapFromPage(int page, const QPointF& pagePoint) const;
  // The page under a viewport point (or the nearest one) and the point on it
  // in PDF points; -1 without a document.
  int pageAt(const QPointF& viewportPos, QPointF* pagePoint) const;

  QString selectedText() const;
  void clearSelection();
  void copySelection();

  // The current zoom relative to the page's own size.
  qreal effectiveZoom() const;

  // The reading place: the page at the top of the view and how far down it
  // the view starts (0 to 1). Kept through resizes and reloads.
  struct Place {
    int page = 0;
    qreal fraction = 0;
  };
  Place place() const { return m_place; }
  void setPlace(const Place& place);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

private:
  struct TextPosition {
    int page = -1;
    int index = -1;
    bool operator==(const TextPosition&) const = default;
  };
  TextPosition hitText(const QPointF& viewportPos);
  const QList<QRectF>& charBoxes(int page);
  void documentReset();

  QHash<int, QList<QRectF>> m_boxes; // per page, per character, in points
  TextPosition m_anchor;
  TextPosition m_cursor;
  Place m_place;
  bool m_keepingPlace = false;
};
