#pragma once

#include "core/common/result.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <functional>

// What reading a document needs from outside the formats: the OCR of a grey
// picture, the Word conversion, and where the PDF helper is. A missing piece
// leaves that kind of page or file unread, and says so.
struct DocumentTextOptions {
  // The text of a grey page picture (Format_Grayscale8). Empty: no OCR.
  std::function<QString(const QImage&)> recognise;
  // Writes an RTF file from a Word document. Empty: Word files are not read.
  std::function<Result(const QString& docPath, const QString& rtfPath)> convertWord;
  QString pdfReader; // empty: PdfReaderProgram()
  int pdfTimeoutMs = 30000;
  int ocrDpi = 200;    // resolution of the PDF pages drawn for the OCR
  int maxOcrPages = 3; // pages read by OCR in one document, from the first
  const std::atomic<bool>* cancel = nullptr;
};

struct DocumentText {
  Result status = Result::success();
  QString text;     // pages and parts apart by a blank line
  int ocrPages = 0; // pages whose text came from the OCR
};

// The text of a document file, by its extension: a PDF's text layer (its
// scanned pages by OCR), RTF with its headers and footers, text, INI and
// HPRIM files, an HTML page without its tags, a mail's subject and text
// parts, a Word document (converted to a private RTF, never beside it), a
// picture by OCR. Nothing is shown and no window is needed.
DocumentText ReadDocumentText(const QString& path, const DocumentTextOptions& options = {});

// The same for a picture already in memory.
DocumentText ReadPictureText(const QImage& picture, const DocumentTextOptions& options);

// The text of an HTML page: tags taken out, entities decoded; nothing it names
// is ever loaded.
QString HtmlToPlainText(const QString& html);

// The text of RTF bytes, headers and footers first.
QString RtfToPlainText(const QByteArray& rtf);
