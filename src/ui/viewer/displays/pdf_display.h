#pragma once

#include "ui/viewer/displays/document_display.h"

#include <QDateTime>
#include <QObject>

class PdfTextView;
class QPdfDocument;

// showPdf. A PDF is first opened by the helper program, with a time limit:
// one that cannot be opened there in time is refused and never opened in
// the window's process, where pdfium could hold the window for good.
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
  // the same place in the same page. A PDF that could not be shown is not
  // tried again (a refused one would otherwise be refused at every resize).
  Result reload(const QString& path);

  PdfTextView* view() const { return m_view; }
  QPdfDocument* document() const { return m_document; }

  // The helper that opens PDFs first (empty: the one beside the program),
  // and how long it may take.
  void setOpenCheck(const QString& program, int timeoutMs);

private:
  // The file as it was when the helper opened it: a reload of the same
  // bytes is not checked again.
  struct CheckedFile {
    QString path;
    qint64 size = -1;
    QDateTime modified;
    QDateTime changed; // a file put in its place has its own
    bool operator==(const CheckedFile&) const = default;
  };
  static CheckedFile describe(const QString& path);
  Result checkInHelper(const QString& path);

  QString m_checkProgram;
  int m_checkTimeoutMs = 4000;
  CheckedFile m_checked;
  bool m_checking = false;
  QPdfDocument* m_document = nullptr;
  PdfTextView* m_view = nullptr;
};
