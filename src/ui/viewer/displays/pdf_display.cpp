/*
 * Shows PDFs in a PdfTextView over a QPdfDocument, after an external helper has tried to open each
 * file within a time limit. load runs the readable check, then the helper check, then the
 * QPdfDocument load, and closes the document on any failure. checkInHelper remembers the last file
 * that passed, by path, size and times, so an unchanged file skips the helper. Its m_checking flag
 * refuses another document while the helper's wait lets events through. reload saves the view's
 * place, zoom and horizontal scroll, loads the file, then restores them.
 */
#include "ui/viewer/displays/pdf_display.h"

#include "ui/viewer/displays/document_file.h"
#include "ui/viewer/displays/pdf_text_view.h"

#include "formats/pdf/pdf_pages.h"

#include <QFileInfo>
#include <QGuiApplication>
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
  // The document is closed on every failure, so nothing stale stays shown, and reload later sees
  // zero pages.
  if (Result readable = CheckReadable(path); !readable) {
    m_document->close();
    return readable;
  }
  if (Result checked = checkInHelper(path); !checked) {
    m_document->close();
    return checked;
  }
  const QPdfDocument::Error error = m_document->load(path);
  // A document that loads but has no pages counts as a failure too.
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
  // Nothing shown, or a PDF being opened right now, which will show at the
  // window's new size anyway.
  if (m_document->pageCount() <= 0 || m_checking)
    return Result::success();
  // These are saved before load, which resets the zoom and the scroll.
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

void PdfDisplay::setOpenCheck(const QString& program, int timeoutMs) {
  m_checkProgram = program;
  m_checkTimeoutMs = timeoutMs;
  // Forgetting the last checked file sends the next load through the new helper, even for the same
  // file.
  m_checked = CheckedFile();
}

PdfDisplay::CheckedFile PdfDisplay::describe(const QString& path) {
  CheckedFile file;
  const QFileInfo info(path);
  file.path = info.absoluteFilePath();
  file.size = info.size();
  file.modified = info.lastModified();
  // The metadata change time tells apart a file put in place with the same size and modification
  // time.
  file.changed = info.metadataChangeTime();
  return file;
}

Result PdfDisplay::checkInHelper(const QString& path) {
  // The helper's wait lets events through: a document handed over meanwhile
  // (a second start of the program, a timer) must not open a second one.
  const CheckedFile file = describe(path);
  if (file == m_checked)
    return Result::success();
  if (m_checking)
    return Result::failure(QStringLiteral("Un autre PDF est en cours d'ouverture."));
  m_checking = true;
  // The cursor is restored and the flag cleared before any return, so neither stays set after the
  // helper.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const PdfOpening opening = CheckPdfOpens(path, {m_checkProgram, m_checkTimeoutMs});
  QGuiApplication::restoreOverrideCursor();
  m_checking = false;
  if (opening.unreadable)
    return Result::failure(errorMessage());
  // Other failures carry the helper's own status text.
  if (!opening.status)
    return opening.status;
  // A file is remembered only once it has passed.
  m_checked = file;
  return Result::success();
}
