#pragma once

#include "core/common/result.h"

class QImage;
class QPdfDocument;
class QPrinter;
class QTextDocument;

// What the viewer prints for each kind of document it shows. Each page (a
// PDF's page, the picture) is drawn as large as it fits in the printable
// area at its own proportions, one to a sheet.

// Every page of the PDF shown.
Result PrintPdfPages(QPrinter& printer, QPdfDocument& document);

// The picture shown (the page shown, for a picture of several pages).
Result PrintPicture(QPrinter& printer, const QImage& picture);

// The page or mail shown, laid out by the text document itself.
Result PrintTextDocument(QPrinter& printer, const QTextDocument& document);
