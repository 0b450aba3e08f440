#include "ui/viewer/displays/pdf_display.h"

#include "ui/viewer/displays/document_file.h"
#include "ui/viewer/displays/pdf_text_view.h"

#include <QPdfDocument>
#include <QScrollBar>

QString PdfDisplay::errorMessage() {
  return QStringLiteral("Le document PDF n'a pas pu être affiché.");
}

PdfDisplay::PdfDisplay(QWidget* parent) {
  m_document = new QPdfDocument(this);
  m_view = new PdfTextView(parent);
  m_view->setDocument(m_document);
}

QString PdfDisplay::selectedText() const {
  return m_view->selectedText();
}

QWidget* PdfDisplay::widget() const {
  return m_view;
}

Result PdfDisplay::load(const QString& path) {
  if (Result readable = CheckReadable(path); !readable) {
    m_document->close();
    return readable;
  }
  const QPdfDocument::Error error = m_document->load(path);
  if (error != QPdfDocument::Error::None || m_document->pageCount() <= 0) {
    m_document->close();
    return Result::failure(errorMessage());
  }
  // A new document starts fitted to the width at its first page.
  m_view->setZoomMode(PdfTextView::ZoomMode::FitToWidth);
  m_view->verticalScrollBar()->setValue(0);
  return Result::success();
}

Result PdfDisplay::reload(const QString& path) {
  const PdfTextView::Place place = m_view->place();
  const auto zoomMode = m_view->zoomMode();
  const qreal zoom = m_view->zoomFactor();
  const int x = m_view->horizontalScrollBar()->value();
  if (Result loaded = load(path); !loaded)
    return loaded;
  m_view->setZoomMode(zoomMode);
  m_view->setZoomFactor(zoom);
  m_view->setPlace(place);
  m_view->horizontalScrollBar()->setValue(x);
  return Result::success();
}
