// Opens one PDF for the program and writes its pages' text, or its scanned
// pages in grey, to the standard output. It runs apart so that a damaged PDF
// that holds its reader for ever can be ended without harm.
//   quorvane-pdf-reader FILE DPI MAX_PICTURES MAX_PAGES
//   quorvane-pdf-reader --open FILE    (only opens it: the viewer's check)

#include "formats/pdf/pdf_pages.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() == 3 && args[1] == QLatin1String("--open")) {
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
      return 1;
    const int code = WritePdfOpening(args[2], out);
    out.flush();
    return code;
  }
  if (args.size() != 5) {
    std::fputs("usage: quorvane-pdf-reader FICHIER DPI MAX_IMAGES MAX_PAGES\n", stderr);
    return 2;
  }
  QFile out;
  if (!out.open(stdout, QIODevice::WriteOnly))
    return 1;
  const int code = WritePdfPages(args[1], std::clamp(args[2].toInt(), 50, 600),
                                 std::max(0, args[3].toInt()), std::max(0, args[4].toInt()), out);
  out.flush();
  return code;
}
