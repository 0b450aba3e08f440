/*
 * Turns a document file into plain text, choosing a reader by its upper-cased extension in
 * readByKind, which ReadDocumentText wraps to make every line end with a single LF. PDFs go
 * through ReadPdfPages and, for scanned pages, the caller's recognise callback. Word files are
 * first converted to RTF by the caller's convertWord callback. RTF, HTML, mail and plain-text
 * files are decoded from bytes read with a size cap. Pictures are turned grey and scaled before
 * the same recognise callback. Each path reports failure through DocumentText::status instead of
 * throwing, and any missing callback leaves that kind unread.
 */
#include "formats/text/document_text.h"

#include "core/text/windows1252.h"
#include "formats/mail/mail_view.h"
#include "formats/pdf/pdf_pages.h"
#include "formats/rtf/rtf_reader.h"
#include "formats/web/web_page.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTextDocument>

namespace {

// Text files larger than this are read only this far: a patient is named at
// the top of a letter.
constexpr qint64 kMaxTextBytes = 8LL * 1024 * 1024;

// Files read as plain text, HPRIM lab results among them.
const QStringList kTextExtensions = {QStringLiteral("TXT"), QStringLiteral("INI"),
                                     QStringLiteral("HPR"), QStringLiteral("HPM"),
                                     QStringLiteral("CSV"), QString()};

// A document that never loads what its page names (pictures, style sheets),
// from the disk or anywhere else.
class SealedTextDocument : public QTextDocument {
protected:
  // Returning an empty QVariant for every resource means setHtml never reads anything an img or
  // link names, whatever its scheme.
  QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

// Fails when the path is not a regular file or cannot be opened. Otherwise it keeps at most limit
// bytes, so a longer file is cut silently rather than refused.
Result readFile(const QString& path, qint64 limit, QByteArray* bytes) {
  const QFileInfo info(path);
  QFile file(path);
  if (!info.isFile() || !file.open(QIODevice::ReadOnly))
    return Result::failure(QStringLiteral("Impossible d'ouvrir « %1 ».").arg(path));
  *bytes = file.read(limit);
  return Result::success();
}

// A null cancel pointer means the read can never be cancelled.
bool cancelled(const DocumentTextOptions& options) {
  return options.cancel && options.cancel->load();
}

QString upperExtension(const QString& path) {
  return QFileInfo(path).suffix().toUpper();
}

// Pictures larger than an A4 page at 300 dpi are scaled down to that: the
// OCR gains nothing from more and takes longer.
QImage greyPage(const QImage& picture) {
  // The grey format is what recognise expects (Format_Grayscale8). For example, 7016×4960 becomes
  // 3508×2480, keeping the aspect ratio.
  QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
  constexpr int kMaxSide = 3508;
  if (std::max(grey.width(), grey.height()) > kMaxSide)
    grey = grey.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return grey;
}

DocumentText readPdf(const QString& path, const DocumentTextOptions& options) {
  DocumentText out;
  PdfPagesOptions pdf;
  pdf.program = options.pdfReader;
  pdf.timeoutMs = options.pdfTimeoutMs;
  pdf.dpi = options.ocrDpi;
  // With no OCR callback, no page pictures are requested, so only text layers come back.
  pdf.maxPictures = options.recognise ? options.maxOcrPages : 0;
  pdf.cancel = options.cancel;
  const PdfPages pages = ReadPdfPages(path, pdf);
  if (!pages.status) {
    out.status = pages.status;
    return out;
  }
  QStringList texts;
  for (const PdfPage& page : pages.pages) {
    // Cancellation is checked before each page, so OCR already running on a page finishes before
    // the read stops.
    if (cancelled(options)) {
      out.status = Result::failure(QStringLiteral("Lecture annulée."));
      return out;
    }
    // A page that has a picture but no recognise callback falls back to its text layer.
    if (!page.picture.isNull() && options.recognise) {
      texts << options.recognise(page.picture);
      ++out.ocrPages;
    } else {
      texts << page.text;
    }
  }
  out.text = texts.join(QStringLiteral("\n\n"));
  return out;
}

DocumentText readWord(const QString& path, const DocumentTextOptions& options) {
  DocumentText out;
  if (!options.convertWord) {
    out.status =
        Result::failure(QStringLiteral("La conversion des documents Word n'est pas disponible."));
    return out;
  }
  // The RTF goes to a private folder of ours, never beside the document.
  QTemporaryDir folder;
  if (!folder.isValid()) {
    out.status = Result::failure(QStringLiteral("Impossible de créer un dossier temporaire."));
    return out;
  }
  const QString rtfPath = folder.filePath(QStringLiteral("document.rtf"));
  if (Result converted = options.convertWord(path, rtfPath); !converted) {
    out.status = converted;
    return out;
  }
  QByteArray bytes;
  if (Result r = readFile(rtfPath, kMaxTextBytes, &bytes); !r) {
    out.status = r;
    return out;
  }
  // The converted RTF is read up to the same 8 MiB cap as text files.
  out.text = RtfToPlainText(bytes);
  return out;
}

} // namespace

QString HtmlToPlainText(const QString& html) {
  SealedTextDocument document;
  document.setHtml(html);
  return document.toPlainText();
}

QString RtfToPlainText(const QByteArray& rtf) {
  // A plain QTextDocument is enough here because ReadRtf fills it directly and nothing goes
  // through setHtml.
  QTextDocument document;
  const RtfReadResult read = ReadRtf(rtf, &document);
  QStringList parts;
  // Headers and footers come before the body, each part apart from the next by a blank line.
  for (const RtfHeaderFooter& hf : read.headersFooters)
    parts << hf.content.toPlainText();
  parts << document.toPlainText();
  return parts.join(QStringLiteral("\n\n"));
}

DocumentText ReadPictureText(const QImage& picture, const DocumentTextOptions& options) {
  DocumentText out;
  // A null picture is reported before the missing-OCR case, so a broken image gives the image
  // error even without OCR.
  if (picture.isNull()) {
    out.status = Result::failure(QStringLiteral("L'image ne peut pas être lue."));
    return out;
  }
  if (!options.recognise) {
    out.status =
        Result::failure(QStringLiteral("La lecture des images (OCR) n'est pas disponible."));
    return out;
  }
  out.text = options.recognise(greyPage(picture));
  out.ocrPages = 1;
  return out;
}

namespace {

// Declared here because ReadDocumentText, defined above readByKind, calls it.
DocumentText readByKind(const QString& path, const DocumentTextOptions& options);

} // namespace

DocumentText ReadDocumentText(const QString& path, const DocumentTextOptions& options) {
  DocumentText read = readByKind(path, options);
  // One line ending for every kind: Windows files end theirs with CR LF.
  read.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  read.text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return read;
}

namespace {

DocumentText readByKind(const QString& path, const DocumentTextOptions& options) {
  DocumentText out;
  const QString ext = upperExtension(path);
  // Checked before dispatch so that every kind, including pictures and mails, fails the same way
  // on a missing path or a folder.
  if (!QFileInfo(path).isFile()) {
    out.status = Result::failure(QStringLiteral("Impossible d'ouvrir « %1 ».").arg(path));
    return out;
  }
  if (ext == QLatin1String("PDF"))
    return readPdf(path, options);
  if (ext == QLatin1String("DOC") || ext == QLatin1String("DOCX") || ext == QLatin1String("ODT"))
    return readWord(path, options);
  if (ext == QLatin1String("JPG") || ext == QLatin1String("JPEG") || ext == QLatin1String("PNG") ||
      ext == QLatin1String("BMP") || ext == QLatin1String("TIF") || ext == QLatin1String("TIFF")) {
    QImageReader reader(path);
    // Applies the picture's stored orientation, so a rotated photo reaches the OCR upright.
    reader.setAutoTransform(true);
    return ReadPictureText(reader.read(), options);
  }
  if (ext == QLatin1String("EML")) {
    MailView view;
    if (Result r = LoadMailFile(path, view); !r) {
      out.status = r;
      return out;
    }
    QStringList parts{view.subject};
    // HTML is used only when the mail has no plain-text parts, and the subject always comes first.
    if (view.plainTexts.isEmpty())
      parts << HtmlToPlainText(view.html);
    else
      parts << view.plainTexts;
    out.text = parts.join(QStringLiteral("\n\n"));
    return out;
  }
  QByteArray bytes;
  // HTML pages get the page viewer's own size cap, every other kind the 8 MiB text cap.
  if (Result r =
          readFile(path,
                   ext == QLatin1String("HTML") || ext == QLatin1String("HTM") ? kMaxPageBytes
                                                                               : kMaxTextBytes,
                   &bytes);
      !r) {
    out.status = r;
    return out;
  }
  if (ext == QLatin1String("RTF"))
    out.text = RtfToPlainText(bytes);
  else if (ext == QLatin1String("HTML") || ext == QLatin1String("HTM"))
    out.text = HtmlToPlainText(DecodeHtmlBytes(bytes));
  else if (kTextExtensions.contains(ext))
    out.text = DecodeTextFile(bytes);
  else
    out.status = Result::failure(QStringLiteral("Ce document ne contient pas de texte lisible."));
  return out;
}

} // namespace
