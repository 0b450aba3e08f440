#include "formats/rtf/rtf_document_builder.h"

#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

namespace {
// Tables in real letters have a handful of columns; a hostile file must not
// make us allocate millions of cells.
constexpr int kMaxColumns = 64;
} // namespace

RtfDocumentBuilder::RtfDocumentBuilder(QTextDocument* document, const QString& pictureNamePrefix)
    : m_document(document), m_cursor(document), m_pictureNamePrefix(pictureNamePrefix) {
  // Outside an edit block Qt rescans every frame of the document after each
  // table it inserts, which makes tables cost the square of the length.
  m_cursor.beginEditBlock();
}

RtfDocumentBuilder::~RtfDocumentBuilder() {
  if (m_editing)
    m_cursor.endEditBlock();
}

void RtfDocumentBuilder::place(bool inTable) {
  if (!inTable) {
    if (m_table)
      leaveTable();
    return;
  }
  if (!m_table) {
    startTable();
  } else if (m_rowPending) {
    m_table->appendRows(1);
    ++m_row;
    m_rowPending = false;
    m_placedCol = -1;
  }
  const int col = qMin(m_cellsEnded, kMaxColumns - 1);
  if (col == m_placedCol)
    return;
  if (col >= m_table->columns())
    m_table->appendColumns(col + 1 - m_table->columns());
  m_cursor = m_table->cellAt(m_row, col).lastCursorPosition();
  m_placedCol = col;
}

void RtfDocumentBuilder::startTable() {
  const int columns = qBound(1, int(m_edges.size()), kMaxColumns);
  QTextTableFormat format;
  format.setBorder(1);
  format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
  format.setCellPadding(2);
  format.setCellSpacing(0);
  QList<QTextLength> widths;
  int left = 0;
  bool sane = m_edges.size() == columns;
  for (int i = 0; sane && i < columns; ++i) {
    const int width = m_edges[i] - left;
    if (width <= 0 || width > 50000)
      sane = false;
    widths.append(QTextLength(QTextLength::FixedLength, width / 15.0));
    left = m_edges[i];
  }
  if (sane)
    format.setColumnWidthConstraints(widths);
  // Qt keeps the paragraph the cursor is in ahead of a new table. RTF starts
  // a table in a fresh paragraph, which would stay behind as an empty line:
  // it is merged into the paragraph before it.
  const QTextBlock block = m_cursor.block();
  const QTextBlock previous = block.previous();
  const bool mergeEmpty = block.length() == 1 && previous.isValid() &&
                          m_cursor.currentFrame() == QTextCursor(previous).currentFrame() &&
                          !QTextCursor(previous).currentTable();
  m_table = m_cursor.insertTable(1, columns, format);
  if (mergeEmpty) {
    QTextCursor merge(m_document);
    merge.setPosition(previous.position() + previous.length() - 1);
    merge.deleteChar();
  }
  m_row = 0;
  m_cellsEnded = 0;
  m_placedCol = -1;
  m_rowPending = false;
}

void RtfDocumentBuilder::leaveTable() {
  m_cursor.setPosition(m_table->lastPosition());
  m_cursor.movePosition(QTextCursor::NextBlock);
  m_table = nullptr;
  m_placedCol = -1;
}

void RtfDocumentBuilder::insertText(const QString& text, const QTextCharFormat& format,
                                    bool inTable) {
  place(inTable);
  m_cursor.insertText(text, format);
}

QString RtfDocumentBuilder::insertImage(const QImage& image, double width, double height,
                                        bool inTable) {
  place(inTable);
  const QString name = m_pictureNamePrefix + QString::number(++m_images);
  m_document->addResource(QTextDocument::ImageResource, QUrl(name), image);
  QTextImageFormat format;
  format.setName(name);
  if (width > 0 && height > 0) {
    format.setWidth(width);
    format.setHeight(height);
  }
  m_cursor.insertImage(format);
  return name;
}

void RtfDocumentBuilder::applyBlock(const QTextBlockFormat& block, const ListRef& list) {
  // Most paragraphs repeat the one before, whose format they were given
  // when created: setting it again would cost a trip through the document.
  if (m_cursor.blockFormat() != block)
    m_cursor.setBlockFormat(block);
  if (list.key == 0)
    return;
  QTextList*& textList = m_lists[list.key];
  if (!textList)
    textList = m_cursor.createList(list.format);
  else
    textList->add(m_cursor.block());
}

void RtfDocumentBuilder::endParagraph(const QTextBlockFormat& block, const ListRef& list,
                                      const QTextCharFormat& next, bool inTable) {
  place(inTable);
  applyBlock(block, list);
  // The paragraph mark takes the format in force at \par: it is what sizes
  // an empty line.
  if (m_cursor.block().charFormat() != next)
    m_cursor.setBlockCharFormat(next);
  m_cursor.insertBlock(block, next);
}

void RtfDocumentBuilder::endCell(const QTextBlockFormat& block, const ListRef& list,
                                 const QTextCharFormat& chars) {
  place(true);
  applyBlock(block, list);
  if (m_cursor.block().charFormat() != chars)
    m_cursor.setBlockCharFormat(chars);
  ++m_cellsEnded;
}

void RtfDocumentBuilder::endRow() {
  if (!m_table)
    return;
  m_rowPending = true;
  m_cellsEnded = 0;
  m_placedCol = -1;
}

void RtfDocumentBuilder::finish(const QTextBlockFormat& block, const ListRef& list,
                                const QTextCharFormat& chars) {
  finishContent(block, list, chars);
  m_cursor.endEditBlock();
  m_editing = false;
}

void RtfDocumentBuilder::finishContent(const QTextBlockFormat& block, const ListRef& list,
                                       const QTextCharFormat& chars) {
  if (m_table)
    leaveTable();
  if (m_cursor.block().length() > 1 || list.key != 0) {
    applyBlock(block, list);
    if (m_cursor.block().charFormat() != chars)
      m_cursor.setBlockCharFormat(chars);
    return;
  }
  // Writers end the last paragraph with \par too; the empty paragraph that
  // follows it is not part of the document.
  const QTextBlock last = m_cursor.block();
  const QTextBlock previous = last.previous();
  if (previous.isValid() && !QTextCursor(previous).currentTable() &&
      QTextCursor(previous).currentFrame() == m_cursor.currentFrame())
    m_cursor.deletePreviousChar();
}
