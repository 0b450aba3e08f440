#pragma once

#include "core/common/result.h"
#include "core/printing/page_geometry.h"

#include <QStringList>

class QPrinter;

// The text area's margins in inches: left, top, right, bottom.
inline const QList<double> kPrintMargins{1.0, 1.25, 1.0, 1.25};

// What the printer tells about its sheet, for ComputePageGeometry.
PrinterCaps PrinterCapsOf(const QPrinter& printer);

// The print font from the shared settings file: [Utskrift] Font (default
// "Times New Roman") and Storlek (default "11"). A Storlek that is not an
// integer is an error and nothing is printed.
Result ReadPrintFont(QString* family, int* pointSize);

// Prints the lines one under the other within the margins, each wrapped
// between words to the text width, tabs expanded and "&" printed as itself;
// an empty line takes one line's height; a line that does not fit goes whole
// to the next page. No lines: no job at all.
Result PrintLines(QPrinter& printer, const QStringList& lines);
Result PrintLinesWithFont(QPrinter& printer, const QStringList& lines, const QString& family,
                          int pointSize);
