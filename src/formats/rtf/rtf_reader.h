#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QTextDocumentFragment>

class QTextDocument;

// Where a header or footer group of an RTF file applies.
enum class RtfHeaderKind {
  Header,      // \header: every page (or every page but the first with \titlepg)
  HeaderLeft,  // \headerl
  HeaderRight, // \headerr
  HeaderFirst, // \headerf
  Footer,
  FooterLeft,
  FooterRight,
  FooterFirst,
};

struct RtfHeaderFooter {
  RtfHeaderKind kind = RtfHeaderKind::Header;
  QTextDocumentFragment content;
  QHash<QString, QImage> pictures; // the pictures content names
};

// A Windows metafile picture (WMF, EMF), which Qt cannot draw: the reader
// puts a plain box of the picture's size in its place, under resourceName,
// for whoever can render it to replace (see ReplacePicture).
struct RtfMetafile {
  enum class Kind { Wmf, Emf };
  Kind kind = Kind::Wmf;
  QString resourceName;
  QByteArray data; // as a file of its kind would hold it
};

struct RtfReadOptions {
  // Deeper groups are skipped whole: real documents stay far below this.
  int maxGroupDepth = 200;
  // A picture whose data passes this is dropped, whatever its header claims.
  qsizetype maxPictureBytes = 32 * 1024 * 1024;
};

struct RtfReadResult {
  // False when the bytes were not RTF and were shown as plain text.
  bool isRtf = false;
  // \titlepg: the first page has its own header and footer.
  bool titlePage = false;
  // Header and footer groups, in file order, kept out of the body.
  QList<RtfHeaderFooter> headersFooters;
  // Metafile pictures waiting to be rendered, in document order.
  QList<RtfMetafile> metafiles;
  // Groups nested deeper than the cap were left out.
  bool tooDeep = false;
  // Pictures left out, or shown smaller, to keep within the document's
  // picture allowance.
  int picturesLeftOut = 0;
  int picturesReduced = 0;

  // What the first page shows at its top: the first-page header when the
  // document has one in use, else the ordinary header; empty when none.
  QTextDocumentFragment firstPageHeader() const;
  // What the bottom of a page shows: the ordinary footer, else the
  // first-page one; empty when none.
  QTextDocumentFragment pageFooter() const;
};

// Replaces the document's content with the RTF in data. Bytes that do not
// start as RTF are shown as text (UTF-8 when valid, else Windows-1252).
// Never fails: damaged input gives whatever could be read.
RtfReadResult ReadRtf(const QByteArray& data, QTextDocument* document,
                      const RtfReadOptions& options = {});

// Lays the document out for reading: the first page's header above the body
// and the footer below it, each set apart in a shaded frame, and a note at
// the end when part of the file was left out.
void ShowHeadersAndFooters(QTextDocument* document, const RtfReadResult& result);

// Puts a rendered picture in place of the box the reader left for it.
void ReplacePicture(QTextDocument* document, const QString& resourceName, const QImage& image);
