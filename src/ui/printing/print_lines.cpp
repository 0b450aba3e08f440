/*
 * Prints plain text lines on a QPrinter in the font named in the shared settings file. PrintLines
 * reads that font with ReadPrintFont and hands over to PrintLinesWithFont. PrintLinesWithFont
 * measures each line's wrapped height, lets PlaceLines give each line a page and a top, and draws
 * them, starting a new sheet whenever the page index changes. PrinterCapsOf turns the printer's
 * paper and page rectangles into the PrinterCaps that ComputePageGeometry combines with
 * kPrintMargins to find the text area.
 */
#include "ui/printing/print_lines.h"

#include "core/printing/line_placement.h"
#include "core/settings/settings_file.h"
#include "core/settings/settings_paths.h"

#include <QPainter>
#include <QPrinter>

PrinterCaps PrinterCapsOf(const QPrinter& printer) {
  PrinterCaps caps;
  caps.resX = printer.logicalDpiX();
  caps.resY = printer.logicalDpiY();
  const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
  const QRectF page = printer.pageRect(QPrinter::DevicePixel);
  caps.physWidth = qRound(paper.width());
  caps.physHeight = qRound(paper.height());
  // The offsets are the unprintable border at the top-left, in device pixels: where the page
  // rectangle starts inside the paper rectangle.
  caps.offsetX = qRound(page.left() - paper.left());
  caps.offsetY = qRound(page.top() - paper.top());
  // Device pixels divided by dots per inch give inches, and times 25.4 give millimetres; for
  // example, 4800 pixels at 600 dpi is 8 inches, or 203.2 mm. A resolution of zero gives 0 rather
  // than a division by zero.
  caps.printableWidthMm = caps.resX > 0 ? page.width() / caps.resX * 25.4 : 0;
  caps.printableHeightMm = caps.resY > 0 ? page.height() / caps.resY * 25.4 : 0;
  return caps;
}

// The family is written even when the size check fails afterwards.
Result ReadPrintFont(QString* family, int* pointSize) {
  *family = IniReadString(QStringLiteral("Utskrift"), QStringLiteral("Font"),
                          QStringLiteral("Times New Roman"), DefaultIniPath());
  const QString size = IniReadString(QStringLiteral("Utskrift"), QStringLiteral("Storlek"),
                                     QStringLiteral("11"), DefaultIniPath());
  bool ok = false;
  *pointSize = size.trimmed().toInt(&ok);
  if (!ok)
    return Result::failure(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(size));
  if (*pointSize <= 0)
    return Result::failure(
        QStringLiteral("Taille de police d'impression impossible : %1").arg(size));
  return Result::success();
}

Result PrintLines(QPrinter& printer, const QStringList& lines) {
  // Returning on no lines before the settings are read means a bad Storlek value goes unreported
  // when there is nothing to print.
  if (lines.isEmpty())
    return Result::success();
  // The settings are read before the job starts, so a bad size leaves no
  // empty job behind in the spooler.
  QString family;
  int size = 0;
  if (Result font = ReadPrintFont(&family, &size); !font)
    return font;
  return PrintLinesWithFont(printer, lines, family, size);
}

Result PrintLinesWithFont(QPrinter& printer, const QStringList& lines, const QString& family,
                          int pointSize) {
  if (lines.isEmpty())
    return Result::success();
  QPainter painter;
  if (!painter.begin(&printer))
    return Result::failure(
        QStringLiteral("Impossible d'imprimer : l'imprimante %1 n'est pas disponible.")
            .arg(printer.printerName().isEmpty() ? printer.outputFileName()
                                                 : printer.printerName()));
  QFont font(family);
  font.setPointSize(pointSize);
  painter.setFont(font);

  const PageGeometry geometry = ComputePageGeometry(PrinterCapsOf(printer), kPrintMargins);
  const IntRect& area = geometry.MarginArea;
  // Qt::TextShowMnemonic is absent from the flags, so "&" is drawn as itself and not taken as an
  // accelerator mark.
  const int flags = Qt::TextWordWrap | Qt::TextExpandTabs;

  QStringList texts;
  QList<int> heights;
  texts.reserve(lines.size());
  heights.reserve(lines.size());
  for (const QString& line : lines) {
    // An empty string would measure zero high; a single space gives the empty line one line's
    // height.
    const QString text = line.isEmpty() ? QStringLiteral(" ") : line;
    const QRect needed =
        painter.boundingRect(QRect(area.left, 0, area.right - area.left, 0), flags, text);
    texts << text;
    heights << needed.height();
  }
  const QList<PlacedLine> placed = PlaceLines(heights, area);
  int page = 0;
  for (qsizetype i = 0; i < placed.size(); ++i) {
    if (placed[i].page != page) {
      if (!printer.newPage()) {
        painter.end();
        // page is the 0-based index of the last sheet drawn, so page + 2 names the next sheet in
        // 1-based counting.
        return Result::failure(QStringLiteral("L'impression a échoué à la page %1.").arg(page + 2));
      }
      page = placed[i].page;
    }
    painter.drawText(QRect(area.left, placed[i].top, area.right - area.left, placed[i].height),
                     flags, texts[i]);
  }
  if (!painter.end())
    return Result::failure(QStringLiteral("L'impression n'a pas pu être terminée."));
  return Result::success();
}
