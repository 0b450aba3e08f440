#pragma once

#include "core/common/result.h"

#include <QImage>
#include <QList>
#include <QString>

#include <atomic>

class QIODevice;

// A page of a PDF as reading needs it: its text layer, or, when it has none,
// the page drawn in grey for the OCR.
struct PdfPage {
  QString text;
  QImage picture; // Format_Grayscale8; null when the page has a text layer
};

struct PdfPagesOptions {
  // The helper program that opens the PDF. A PDF is untrusted: a damaged page
  // tree can hold its reader for ever, so it is read in a child process that
  // is ended after `timeoutMs` or on `cancel`. Empty: PdfReaderProgram().
  QString program;
  int timeoutMs = 30000;
  int dpi = 200;       // resolution of the pages drawn for the OCR
  int maxPictures = 3; // pages without a text layer drawn, from the first
  int maxPages = 40;   // pages read at all
  const std::atomic<bool>* cancel = nullptr;
};

struct PdfPages {
  Result status = Result::success();
  QList<PdfPage> pages;
};

// Reads the PDF's pages through the helper program.
PdfPages ReadPdfPages(const QString& path, const PdfPagesOptions& options);

// Where the helper program is: $QUORVANE_PDF_READER, else beside the running
// program (a build folder), else in ../libexec/quorvane/ from it (installed).
QString PdfReaderProgram();

// What the helper found when it only opened a PDF.
struct PdfOpening {
  Result status = Result::success();
  int pageCount = 0;
  // The helper said the file is no PDF it can open (not: it was too slow,
  // or could not be run).
  bool unreadable = false;
};

struct PdfOpenOptions {
  QString program; // empty: PdfReaderProgram()
  // A PDF that opens at all opens in well under a second; one whose page
  // tree loops never does.
  int timeoutMs = 4000;
};

// Opens the PDF in the helper program and reads every page's size, as a
// viewer does before it draws anything, within the time limit. The viewer
// calls this before it opens a PDF in its own process: pdfium can loop for
// ever on a damaged file, and it serialises its calls behind one lock, so a
// stuck open would freeze every PDF of the program. While the helper works,
// the calling thread's events go on (painting, timers), user input excepted.
PdfOpening CheckPdfOpens(const QString& path, const PdfOpenOptions& options = {});

// The helper's side of CheckPdfOpens: writes "P <pages>\n" then "D\n", or
// "E <message>\n". Returns the helper's exit code.
int WritePdfOpening(const QString& path, QIODevice& out);

// The helper's side: opens the PDF and writes its pages to `out` in the form
// ReadPdfPages reads. Returns the helper's exit code.
int WritePdfPages(const QString& path, int dpi, int maxPictures, int maxPages, QIODevice& out);
