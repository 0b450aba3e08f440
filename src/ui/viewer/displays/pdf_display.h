#pragma once

#include "ui/viewer/displays/document_display.h"

#include <QObject>

class PdfTextView;
class QPdfDocument;

// showPdf.
class PdfDisplay final : public QObject, public DocumentDisplay {
  Q_OBJECT
public:
  // The message the secretary knows for a PDF the viewer cannot show.
  static QString errorMessage();

  explicit PdfDisplay(QWidget* parent);
  QWidget* widget() const override;
  Result load(const QString& path) override;
  QString selectedText() const override;
  // Opens the document again (it may have changed on disk) and comes back to
  // the same place in the same page.
  Result reload(const QString& path);

  PdfTextView* view() const { return m_view; }
  QPdfDocument* document() const { return m_document; }

private:
  QPdfDocument* m_document = nullptr;
  PdfTextView* m_view = nullptr;
};
