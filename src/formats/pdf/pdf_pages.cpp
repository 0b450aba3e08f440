/*
 * Reads PDFs through a separate helper process, so a damaged file can only stall or crash the
 * child. WritePdfPages and WritePdfOpening run in the helper and write line records to a device.
 * ReadPdfPages and CheckPdfOpens start the program found by PdfReaderProgram, collect its standard
 * output and parse those records back, killing the child on timeout or cancel. ReadPdfPages blocks
 * and polls, while CheckPdfOpens runs a local event loop that holds back user input.
 */
#include "formats/pdf/pdf_pages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QIODevice>
#include <QPdfDocument>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstring>

// The helper writes one record a page, then "D":
//   "T <bytes>\n" and the page's text in UTF-8,
//   "I <width> <height>\n" and width × height grey bytes, row after row,
//   "S\n" for a page neither read nor drawn (past the limits),
//   "E <message>\n" when the PDF cannot be opened.

namespace {

// Pages whose text layer holds fewer letters than this are scans.
constexpr int kMinTextLetters = 20;

// Only letters count, so the page numbers, punctuation and spaces a scan's text layer often holds
// do not make it pass for text.
int letterCount(const QString& text) {
  int n = 0;
  for (const QChar c : text)
    if (c.isLetter())
      ++n;
  return n;
}

// The page on white, in grey: pdfium leaves the paper transparent.
QImage greyOnWhite(const QImage& rendered) {
  // In premultiplied form each channel is already scaled by alpha, so adding 255 − alpha lays the
  // pixel on white: a transparent (0,0,0,0) pixel becomes 255 in every channel. The weights sum to
  // 256, so the shift by 8 keeps grey in 0..255 (white: 255 × 256 >> 8 = 255).
  const QImage argb = rendered.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage grey(argb.size(), QImage::Format_Grayscale8);
  for (int y = 0; y < argb.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    uchar* out = grey.scanLine(y);
    for (int x = 0; x < argb.width(); ++x) {
      const QRgb p = in[x];
      const int white = 255 - qAlpha(p);
      const int r = qRed(p) + white, g = qGreen(p) + white, b = qBlue(p) + white;
      out[x] = uchar((r * 77 + g * 150 + b * 29) >> 8);
    }
  }
  return grey;
}

} // namespace

QString PdfReaderProgram() {
  // The variable wins even when it names no executable; nothing checks it.
  const QString override = qEnvironmentVariable("QUORVANE_PDF_READER");
  if (!override.isEmpty())
    return override;
  // Beside the program in a build folder; in libexec once installed.
  const QString folder = QCoreApplication::instance()
                             ? QCoreApplication::applicationDirPath()
                             : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
  for (const QString& candidate :
       {folder + QStringLiteral("/quorvane-pdf-reader"),
        folder + QStringLiteral("/../libexec/quorvane/quorvane-pdf-reader")}) {
    if (QFileInfo(candidate).isExecutable())
      return QFileInfo(candidate).absoluteFilePath();
  }
  // Empty when neither candidate is executable; CheckPdfOpens reports this as reading being
  // unavailable.
  return QString();
}

// Each page gets exactly one record, so the reader's page list stays aligned with page numbers.
// After an E record no D follows and the exit code is 1.
int WritePdfPages(const QString& path, int dpi, int maxPictures, int maxPages, QIODevice& out) {
  QPdfDocument document;
  if (document.load(path) != QPdfDocument::Error::None) {
    out.write("E Le PDF ne peut pas être lu.\n");
    return 1;
  }
  int pictures = 0;
  for (int page = 0; page < document.pageCount(); ++page) {
    // Pages past maxPages still get an S, so the record count matches pageCount.
    if (page >= maxPages) {
      out.write("S\n");
      continue;
    }
    const QString text = document.getAllText(page).text();
    if (letterCount(text) >= kMinTextLetters) {
      const QByteArray utf8 = text.toUtf8();
      out.write("T " + QByteArray::number(utf8.size()) + '\n');
      out.write(utf8);
      continue;
    }
    // Only pages without a text layer use up maxPictures, counted from the first such page.
    if (pictures >= maxPictures) {
      out.write("S\n");
      continue;
    }
    ++pictures;
    const QSizeF points = document.pagePointSize(page);
    // A page larger than A3 at this resolution is drawn no larger than that.
    const double scale = std::min(dpi / 72.0, 4960.0 / std::max(points.width(), points.height()));
    const QSize pixels((points * scale).toSize());
    const QImage grey = greyOnWhite(document.render(page, pixels));
    out.write("I " + QByteArray::number(grey.width()) + ' ' + QByteArray::number(grey.height()) +
              '\n');
    // Rows go out one at a time because QImage pads scan lines to four bytes; writing width bytes
    // a row keeps the stream packed at exactly width × height, as ReadPdfPages reads it.
    for (int y = 0; y < grey.height(); ++y)
      out.write(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());
  }
  out.write("D\n");
  return 0;
}

PdfPages ReadPdfPages(const QString& path, const PdfPagesOptions& options) {
  PdfPages result;
  const QString program = options.program.isEmpty() ? PdfReaderProgram() : options.program;
  const QString unreadable = QStringLiteral("Le PDF « %1 » ne peut pas être lu.").arg(path);
  // A missing file fails with the same message as an unreadable one, before any helper is started.
  if (!QFileInfo(path).isFile()) {
    result.status = Result::failure(unreadable);
    return result;
  }
  QProcess child;
  child.setProcessChannelMode(QProcess::SeparateChannels);
  child.setStandardInputFile(QProcess::nullDevice());
  child.start(program, {path, QString::number(options.dpi), QString::number(options.maxPictures),
                        QString::number(options.maxPages)});
  if (!child.waitForStarted(10000)) {
    result.status = Result::failure(QStringLiteral("La lecture des PDF n'est pas disponible : ") +
                                    child.errorString());
    return result;
  }
  QByteArray bytes;
  QElapsedTimer clock;
  clock.start();
  bool stopped = false;
  // Output is drained every 50 ms so that a helper writing megabytes of pixels never blocks on a
  // full pipe. The timeout runs from the start of the whole read, not per page.
  while (child.state() != QProcess::NotRunning) {
    child.waitForFinished(50);
    bytes += child.readAllStandardOutput();
    const bool cancelled = options.cancel && options.cancel->load();
    if (cancelled || clock.elapsed() > options.timeoutMs) {
      child.kill();
      child.waitForFinished(2000);
      stopped = true;
      result.status = Result::failure(
          cancelled ? QStringLiteral("Lecture annulée.")
                    : QStringLiteral("Le PDF « %1 » n'a pas pu être lu à temps.").arg(path));
      break;
    }
  }
  // Picks up what the helper wrote between the last poll and its exit.
  bytes += child.readAllStandardOutput();
  if (stopped)
    return result;

  qsizetype at = 0;
  // Moves `at` past the newline; with no newline left it returns false and leaves `at` where it
  // was.
  auto readLine = [&](QByteArray* line) {
    const qsizetype end = bytes.indexOf('\n', at);
    if (end < 0)
      return false;
    *line = bytes.mid(at, end - at);
    at = end + 1;
    return true;
  };
  QByteArray line;
  bool done = false;
  while (!done && readLine(&line)) {
    const QList<QByteArray> parts = line.split(' ');
    const char kind = line.isEmpty() ? 0 : line[0];
    // An E record, or any line of unknown form, ends parsing without D, so the result is marked
    // unreadable.
    if (kind == 'T' && parts.size() == 2) {
      const qsizetype size = parts[1].toLongLong();
      // A size running past the received bytes means the output was cut short.
      if (size < 0 || at + size > bytes.size())
        break;
      result.pages.append({QString::fromUtf8(bytes.mid(at, size)), QImage()});
      at += size;
    } else if (kind == 'I' && parts.size() == 3) {
      const int width = parts[1].toInt(), height = parts[2].toInt();
      // The product is taken in 64 bits so that a header of 100000 × 100000 cannot overflow before
      // the bounds check.
      const qint64 size = qint64(width) * height;
      if (width <= 0 || height <= 0 || at + size > bytes.size())
        break;
      QImage grey(width, height, QImage::Format_Grayscale8);
      for (int y = 0; y < height; ++y)
        std::memcpy(grey.scanLine(y), bytes.constData() + at + qint64(y) * width, size_t(width));
      // Tells the OCR the resolution the page was drawn at.
      grey.setDotsPerMeterX(int(options.dpi / 0.0254 + 0.5));
      // 200 dpi gives 200 / 0.0254 + 0.5, rounded down to 7874 dots per metre.
      grey.setDotsPerMeterY(int(options.dpi / 0.0254 + 0.5));
      result.pages.append({QString(), grey});
      at += size;
    } else if (kind == 'S') {
      // A skipped page is a PdfPage with empty text and a null picture.
      result.pages.append(PdfPage());
    } else if (kind == 'D') {
      done = true;
    } else {
      break;
    }
  }
  // Without D (the helper crashed, wrote E, or its output was cut off) the status fails, but the
  // pages parsed so far stay in the result.
  if (!done)
    result.status = Result::failure(unreadable);
  return result;
}

int WritePdfOpening(const QString& path, QIODevice& out) {
  QPdfDocument document;
  // A PDF with no pages is refused like one that does not load.
  if (document.load(path) != QPdfDocument::Error::None || document.pageCount() <= 0) {
    out.write("E Le PDF ne peut pas être ouvert.\n");
    return 1;
  }
  // The sizes are what a view asks first; a damaged page dictionary shows
  // here rather than in the window.
  for (int page = 0; page < document.pageCount(); ++page)
    (void)document.pagePointSize(page);
  // CheckPdfOpens needs exactly these two lines first.
  out.write("P " + QByteArray::number(document.pageCount()) + "\nD\n");
  return 0;
}

PdfOpening CheckPdfOpens(const QString& path, const PdfOpenOptions& options) {
  PdfOpening result;
  const QString program = options.program.isEmpty() ? PdfReaderProgram() : options.program;
  if (program.isEmpty()) {
    result.status =
        Result::failure(QStringLiteral("L'ouverture des PDF n'est pas disponible : le programme "
                                       "quorvane-pdf-reader est introuvable."));
    return result;
  }
  QProcess child;
  child.setProcessChannelMode(QProcess::SeparateChannels);
  child.setStandardInputFile(QProcess::nullDevice());
  // The loop quits when the child finishes, fails to start, or the timer fires; the while
  // condition then decides whether to wait again.
  QEventLoop loop;
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&child, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  // The timer starts before the child, so start-up time counts toward the limit.
  limit.start(options.timeoutMs);
  child.start(program, {QStringLiteral("--open"), path});
  // The window keeps painting and its timers run; what the secretary types
  // waits until the PDF is open or refused.
  while (child.state() != QProcess::NotRunning && limit.isActive())
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (child.state() != QProcess::NotRunning) {
    child.kill();
    child.waitForFinished(2000);
    // The limit is rounded up to whole seconds: 4000 ms says 4, 4500 ms says 5.
    result.status = Result::failure(
        QStringLiteral("Le PDF « %1 » est endommagé : il ne s'ouvre pas en %2 secondes et "
                       "n'est pas affiché.")
            .arg(QFileInfo(path).fileName())
            .arg((options.timeoutMs + 999) / 1000));
    return result;
  }
  // A helper that cannot be run leaves unreadable false, so callers can tell it from a bad PDF.
  if (child.error() == QProcess::FailedToStart) {
    result.status = Result::failure(QStringLiteral("L'ouverture des PDF n'est pas disponible : ") +
                                    child.errorString());
    return result;
  }
  // "P 12\nD\n" splits into "P 12", "D" and a trailing empty piece, so at least two pieces means
  // both records came.
  const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
  const bool opened = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                      lines.size() >= 2 && lines[0].startsWith("P ") && lines[1] == "D";
  // "P 12".mid(2) gives "12"; a count that does not parse gives 0, and the file counts as
  // unreadable.
  result.pageCount = opened ? lines[0].mid(2).toInt() : 0;
  result.unreadable = result.pageCount <= 0;
  if (result.unreadable)
    result.status = Result::failure(
        QStringLiteral("Le PDF « %1 » ne peut pas être ouvert.").arg(QFileInfo(path).fileName()));
  return result;
}
