#include "ui/printing/print_pages.h"

#include "core/printing/picture_fit.h"

#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>
#include <QTextDocument>

#include <algorithm>

namespace {

// Pages are rendered at no more than this many dots per inch: enough for a
// scanned letter, and a page's picture stays a few tens of megabytes.
constexpr int kMaxRenderDpi = 200;

Result notAvailable(const QPrinter& printer) {
  return Result::failure(
      QStringLiteral("Impossible d'imprimer : l'imprimante %1 n'est pas disponible.")
          .arg(printer.printerName().isEmpty() ? printer.outputFileName() : printer.printerName()));
}

IntRect printableArea(QPrinter& printer) {
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  return IntRect{0, 0, page.width(), page.height()};
}

QRect toRect(const IntRect& r) {
  return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

} // namespace

Result PrintPdfPages(QPrinter& printer, QPdfDocument& document) {
  const int pages = document.pageCount();
  if (pages <= 0)
    return Result::failure(QStringLiteral("Le document PDF affiché n'a aucune page à imprimer."));
  QPainter painter;
  if (!painter.begin(&printer))
    return notAvailable(printer);
  const IntRect area = printableArea(printer);
  for (int page = 0; page < pages; ++page) {
    if (page > 0 && !printer.newPage())
      break;
    const QSizeF points = document.pagePointSize(page);
    const IntRect at = FitPicture(qRound(points.width()), qRound(points.height()), area);
    const QRect target = toRect(at);
    if (target.isEmpty())
      continue;
    // Rendered at the printer's resolution, capped, then drawn into place.
    const double dpi = std::min<double>(printer.resolution(), kMaxRenderDpi);
    const double scale = dpi / printer.resolution();
    const QSize pixels(std::max(1, int(target.width() * scale)),
                       std::max(1, int(target.height() * scale)));
    const QImage image = document.render(page, pixels);
    if (image.isNull())
      continue;
    painter.drawImage(target, image);
  }
  painter.end();
  return Result::success();
}

Result PrintPicture(QPrinter& printer, const QImage& picture) {
  if (picture.isNull())
    return Result::failure(QStringLiteral("Aucune image n'est affichée."));
  QPainter painter;
  if (!painter.begin(&printer))
    return notAvailable(printer);
  const QRect target =
      toRect(FitPicture(picture.width(), picture.height(), printableArea(printer)));
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, picture);
  painter.end();
  return Result::success();
}

Result PrintTextDocument(QPrinter& printer, const QTextDocument& document) {
  if (document.isEmpty())
    return Result::failure(QStringLiteral("La page affichée est vide."));
  // print() lays out a copy at the printer's page size; nothing of the
  // shown page changes.
  document.print(&printer);
  return Result::success();
}
