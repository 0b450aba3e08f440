#pragma once

#include <QByteArray>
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

  // What the first page shows at its top: the first-page header when the
  // document has one in use, else the ordinary header; empty when none.
  QTextDocumentFragment firstPageHeader() const;
};

// Replaces the document's content with the RTF in data. Bytes that do not
// start as RTF are shown as text (UTF-8 when valid, else Windows-1252).
// Never fails: damaged input gives whatever could be read.
RtfReadResult ReadRtf(const QByteArray& data, QTextDocument* document,
                      const RtfReadOptions& options = {});
