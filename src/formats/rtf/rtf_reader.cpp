/*
 * Reads RTF bytes into a QTextDocument and adds the extras the parse returns. ReadRtf clears the
 * document and either shows non-RTF bytes as plain text or runs a Reader, which splits the bytes
 * into braces, control words, control symbols, hex escapes, \bin data and text runs and feeds each
 * to an RtfParser that fills the document and an RtfReadResult. ShowHeadersAndFooters then picks a
 * header and footer from that result and inserts them, with notes about content left out;
 * ReplacePicture swaps a rendered metafile in for its placeholder. ReadRtf and
 * ShowHeadersAndFooters turn undo recording off while they change the document and restore it
 * afterwards.
 */
#include "formats/rtf/rtf_reader.h"

#include "core/text/windows1252.h"
#include "formats/rtf/rtf_document_builder.h"
#include "formats/rtf/rtf_parser.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QUrl>

namespace {

using namespace rtfparse;

// Looks at the start only: leading white space and a UTF-8 byte-order mark
// are tolerated, as Word and WordPad do.
bool LooksLikeRtf(const QByteArray& data) {
  // Only the five bytes after the skipped prefix are compared, so the rest of the file is not
  // checked here.
  qsizetype i = 0;
  if (data.startsWith("\xEF\xBB\xBF"))
    i = 3;
  while (i < data.size() &&
         (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
    ++i;
  return data.mid(i, 5) == "{\\rtf";
}

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// -1 marks a byte that is not a hex digit.
int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Walks the bytes once from m_pos, handing each token to m_parser, which fills m_result through
// the pointer given to it; run returns that result at the end. m_data points into the caller's
// array, which must outlive the Reader.
class Reader {
public:
  Reader(const QByteArray& data, QTextDocument* document, const RtfReadOptions& options)
      : m_data(data.constData()), m_size(data.size()), m_options(options),
        m_parser(document, &m_result) {
    m_parser.setMaxPictureBytes(options.maxPictureBytes);
  }

  RtfReadResult run();

private:
  void readControl();
  void readText();

  const char* m_data;
  qsizetype m_size;
  qsizetype m_pos = 0;
  RtfReadOptions m_options;
  RtfReadResult m_result;
  RtfParser m_parser;
};

RtfReadResult Reader::run() {
  m_result.isRtf = true;
  int depth = 0;
  int overflow = 0; // groups opened beyond the depth cap, skipped whole
  bool started = false;
  while (m_pos < m_size) {
    const char c = m_data[m_pos];
    // While a too-deep group is skipped only braces are counted, a backslash taking the next byte
    // with it so \{ and \} leave the count alone; nothing in the group reaches the parser.
    if (overflow > 0) {
      if (c == '{')
        ++overflow;
      else if (c == '}')
        --overflow;
      else if (c == '\\' && m_pos + 1 < m_size)
        ++m_pos; // an escaped brace does not count
      ++m_pos;
      continue;
    }
    switch (c) {
    case '{':
      ++m_pos;
      // With maxGroupDepth 200, the 201st nested brace starts skipping instead of opening a group.
      if (depth >= m_options.maxGroupDepth) {
        overflow = 1;
        m_result.tooDeep = true;
        break;
      }
      ++depth;
      started = true;
      m_parser.pushGroup();
      break;
    case '}':
      ++m_pos;
      // A stray closing brace at depth 0 is ignored rather than popping a group the parser never
      // pushed.
      if (depth == 0)
        break;
      m_parser.popGroup();
      if (--depth == 0 && started)
        m_pos = m_size; // what follows the document's closing brace is not ours
      break;
    case '\\':
      readControl();
      break;
    // Bare line breaks between tokens carry nothing in RTF and are dropped.
    case '\r':
    case '\n':
      ++m_pos;
      break;
    default:
      readText();
      break;
    }
  }
  // A file cut short leaves groups open; they are popped so the parser's group stack unwinds
  // before finish.
  while (depth-- > 0)
    m_parser.popGroup();
  m_parser.finish();
  return std::move(m_result);
}

// Passes the longest run of plain bytes up to the next special character as one chunk, undecoded.
void Reader::readText() {
  const qsizetype start = m_pos;
  while (m_pos < m_size) {
    const char c = m_data[m_pos];
    if (c == '\\' || c == '{' || c == '}' || c == '\r' || c == '\n')
      break;
    ++m_pos;
  }
  m_parser.text(m_data + start, m_pos - start);
}

// Reads one control sequence after a backslash: a control symbol, a \' hex escape, a control word
// with an optional signed parameter, or \bin with its raw data.
void Reader::readControl() {
  ++m_pos; // the backslash
  if (m_pos >= m_size)
    return;
  const char c = m_data[m_pos];
  if (!IsLetter(c)) {
    ++m_pos;
    if (c == '\'') {
      int hi = m_pos < m_size ? HexValue(m_data[m_pos]) : -1;
      int lo = m_pos + 1 < m_size ? HexValue(m_data[m_pos + 1]) : -1;
      if (hi < 0 || lo < 0) {
        // A truncated escape: drop it and read on from the next byte.
        return;
      }
      m_pos += 2;
      // Two hex digits form one byte, e.g. \'e9 gives 233, handed on for the parser to map.
      m_parser.byte(static_cast<unsigned char>(hi * 16 + lo));
      return;
    }
    // A backslash before a line break reads as \par.
    if (c == '\r' || c == '\n') {
      m_parser.word("par", 0, false);
      return;
    }
    m_parser.symbol(c);
    return;
  }
  // Names longer than 32 letters are cut to 32, but all their letters are consumed so the
  // parameter is still found.
  char name[33];
  int length = 0;
  while (m_pos < m_size && IsLetter(m_data[m_pos])) {
    if (length < 32)
      name[length++] = m_data[m_pos];
    ++m_pos;
  }
  name[length] = '\0';
  bool negative = false;
  bool hasParam = false;
  qint64 value = 0;
  // A minus counts as a sign only before a digit; otherwise it stays for the text that follows.
  if (m_pos < m_size && m_data[m_pos] == '-' && m_pos + 1 < m_size && IsDigit(m_data[m_pos + 1])) {
    negative = true;
    ++m_pos;
  }
  while (m_pos < m_size && IsDigit(m_data[m_pos])) {
    hasParam = true;
    // Accumulation stops once the value reaches 10^9, so the qint64 cannot overflow however many
    // digits follow; the result is then capped at 10^9.
    if (value < 1000000000)
      value = value * 10 + (m_data[m_pos] - '0');
    ++m_pos;
  }
  // One space after a control word is its delimiter and is consumed; further spaces are text.
  if (m_pos < m_size && m_data[m_pos] == ' ')
    ++m_pos;
  // E.g. \li-360 gives param -360 with hasParam true; \b gives 0 with hasParam false.
  const int param = static_cast<int>(qMin<qint64>(value, 1000000000)) * (negative ? -1 : 1);
  if (length == 3 && name[0] == 'b' && name[1] == 'i' && name[2] == 'n') {
    // Raw binary data: never trust the count beyond what the file holds.
    const qsizetype count = hasParam && param > 0 ? qMin<qsizetype>(param, m_size - m_pos) : 0;
    m_parser.binary(m_data + m_pos, count);
    // The binary bytes are stepped over, so braces or backslashes inside them are never read as
    // syntax.
    m_pos += count;
    return;
  }
  m_parser.word(name, param, hasParam);
}

// The part a page shows at its top (or bottom): the first page's own when
// the document uses one, else the ordinary one, else the right-hand one.
const RtfHeaderFooter* PagePart(const RtfReadResult& result, RtfHeaderKind plainKind,
                                RtfHeaderKind firstKind, RtfHeaderKind rightKind, bool firstPage) {
  const RtfHeaderFooter* plain = nullptr;
  const RtfHeaderFooter* right = nullptr;
  const RtfHeaderFooter* first = nullptr;
  // Keeps the first group of each wanted kind in file order; left-page kinds are never chosen.
  for (const RtfHeaderFooter& part : result.headersFooters) {
    if (part.kind == firstKind && !first)
      first = &part;
    if (part.kind == plainKind && !plain)
      plain = &part;
    if (part.kind == rightKind && !right)
      right = &part;
  }
  if (first && result.titlePage && firstPage)
    return first;
  if (plain)
    return plain;
  if (right)
    return right;
  // With only a \footerf group there is no plain or right part and firstPage is false, so the
  // first-page footer is used; a lone \headerf without \titlepg gives no header.
  return firstPage ? nullptr : first;
}

const RtfHeaderFooter* HeaderPart(const RtfReadResult& result) {
  return PagePart(result, RtfHeaderKind::Header, RtfHeaderKind::HeaderFirst,
                  RtfHeaderKind::HeaderRight, true);
}

// The footer shown under the body: the one most pages carry, or the first
// page's when the document has no other.
const RtfHeaderFooter* FooterPart(const RtfReadResult& result) {
  return PagePart(result, RtfHeaderKind::Footer, RtfHeaderKind::FooterFirst,
                  RtfHeaderKind::FooterRight, false);
}

// Blank means only white space and no object replacement character, so a part holding only a
// picture is still shown.
bool IsBlank(const QTextDocumentFragment& fragment) {
  return fragment.toPlainText().trimmed().remove(QChar::ObjectReplacementCharacter).isEmpty() &&
         !fragment.toPlainText().contains(QChar::ObjectReplacementCharacter);
}

// Inserts at the cursor a shaded, bordered frame holding a small grey italic caption line followed
// by the part's content.
void InsertPart(QTextCursor& cursor, const RtfHeaderFooter& part, const QString& caption) {
  QTextDocument* document = cursor.document();
  // The part's pictures become resources of this document under their names, so the image names in
  // the fragment resolve here.
  for (auto it = part.pictures.constBegin(); it != part.pictures.constEnd(); ++it)
    document->addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());
  QTextFrameFormat frame;
  frame.setBackground(QColor(0xF3, 0xF3, 0xF3));
  frame.setBorder(1);
  frame.setBorderBrush(QColor(0xC8, 0xC8, 0xC8));
  frame.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
  frame.setPadding(6);
  frame.setTopMargin(4);
  frame.setBottomMargin(8);
  QTextFrame* inserted = cursor.insertFrame(frame);
  QTextCursor inside = inserted->firstCursorPosition();
  QTextCharFormat label;
  label.setForeground(QColor(0x70, 0x70, 0x70));
  label.setFontItalic(true);
  label.setFontPointSize(8);
  inside.insertText(caption, label);
  // The block after the caption gets default formats so the content does not take on the caption's
  // style.
  inside.insertBlock(QTextBlockFormat(), QTextCharFormat());
  inside.insertFragment(part.content);
}

// Adds a dark red italic paragraph at the end of the document.
void AppendNote(QTextDocument* document, const QString& note) {
  QTextCursor cursor(document);
  cursor.movePosition(QTextCursor::End);
  QTextCharFormat format;
  format.setForeground(QColor(0xA0, 0x00, 0x00));
  format.setFontItalic(true);
  cursor.insertBlock(QTextBlockFormat(), format);
  cursor.insertText(note, format);
}

} // namespace

QTextDocumentFragment RtfReadResult::firstPageHeader() const {
  const RtfHeaderFooter* part = HeaderPart(*this);
  return part ? part->content : QTextDocumentFragment();
}

QTextDocumentFragment RtfReadResult::pageFooter() const {
  const RtfHeaderFooter* part = FooterPart(*this);
  return part ? part->content : QTextDocumentFragment();
}

void ShowHeadersAndFooters(QTextDocument* document, const RtfReadResult& result) {
  // Undo is suspended so these insertions are not an undoable step, then restored to its earlier
  // setting.
  const bool undo = document->isUndoRedoEnabled();
  document->setUndoRedoEnabled(false);
  if (const RtfHeaderFooter* header = HeaderPart(result); header && !IsBlank(header->content)) {
    QTextCursor top(document);
    top.movePosition(QTextCursor::Start);
    InsertPart(top, *header, QStringLiteral("En-tête"));
  }
  if (const RtfHeaderFooter* footer = FooterPart(result); footer && !IsBlank(footer->content)) {
    QTextCursor bottom(document);
    bottom.movePosition(QTextCursor::End);
    InsertPart(bottom, *footer, QStringLiteral("Pied de page"));
  }
  // Notes land after the footer frame, which was inserted first.
  if (result.tooDeep)
    AppendNote(document, QStringLiteral("[Une partie du document, imbriquée trop profondément, "
                                        "n'est pas affichée.]"));
  if (result.picturesLeftOut > 0)
    AppendNote(document, QStringLiteral("[%1 image(s) de ce document ne sont pas affichées : elles "
                                        "dépassent la mémoire prévue pour les images.]")
                             .arg(result.picturesLeftOut));
  document->setUndoRedoEnabled(undo);
}

// A null image leaves the box in place; otherwise the image replaces the resource under the same
// name and the whole document is marked dirty so its layout is redone with it.
void ReplacePicture(QTextDocument* document, const QString& resourceName, const QImage& image) {
  if (image.isNull())
    return;
  document->addResource(QTextDocument::ImageResource, QUrl(resourceName), image);
  document->markContentsDirty(0, document->characterCount());
}

RtfReadResult ReadRtf(const QByteArray& data, QTextDocument* document,
                      const RtfReadOptions& options) {
  const bool undo = document->isUndoRedoEnabled();
  document->setUndoRedoEnabled(false);
  // The document is emptied before either path, so no earlier content stays.
  document->clear();
  RtfReadResult result;
  if (!LooksLikeRtf(data)) {
    // Non-RTF input returns a default result, with isRtf false.
    document->setPlainText(DecodeTextFile(data));
  } else {
    Reader reader(data, document, options);
    result = reader.run();
  }
  document->setUndoRedoEnabled(undo);
  return result;
}
