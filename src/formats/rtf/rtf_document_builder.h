#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextListFormat>

class QImage;
class QTextDocument;
class QTextList;
class QTextTable;

// Lays out what the RTF parser finds into a QTextDocument through a cursor:
// paragraphs, list membership, table cells and pictures. Tables grow as
// cells and rows arrive, since RTF never says their size up front.
class RtfDocumentBuilder {
public:
  // A paragraph's list: lists with the same key share numbering.
  struct ListRef {
    qint64 key = 0; // 0: not in a list
    QTextListFormat format;
  };

  // Pictures are kept in the document under names made of prefix and a count.
  explicit RtfDocumentBuilder(QTextDocument* document,
                              const QString& pictureNamePrefix = QStringLiteral("rtfpict:"));
  ~RtfDocumentBuilder();
  RtfDocumentBuilder(const RtfDocumentBuilder&) = delete;
  RtfDocumentBuilder& operator=(const RtfDocumentBuilder&) = delete;

  // Cell right edges (twips) of the row being defined, for new tables.
  void setRowEdges(const QList<int>& edges) { m_edges = edges; }

  void insertText(const QString& text, const QTextCharFormat& format, bool inTable);
  // Returns the resource name the picture is kept under.
  QString insertImage(const QImage& image, double width, double height, bool inTable);
  // The paragraph being built already holds something.
  bool blockHasContent() const { return m_cursor.block().length() > 1; }
  void endParagraph(const QTextBlockFormat& block, const ListRef& list, const QTextCharFormat& next,
                    bool inTable);
  void endCell(const QTextBlockFormat& block, const ListRef& list, const QTextCharFormat& chars);
  void endRow();
  // Gives the last paragraph its format; no further content follows.
  void finish(const QTextBlockFormat& block, const ListRef& list, const QTextCharFormat& chars);

private:
  void finishContent(const QTextBlockFormat& block, const ListRef& list,
                     const QTextCharFormat& chars);
  void place(bool inTable);
  void startTable();
  void leaveTable();
  void applyBlock(const QTextBlockFormat& block, const ListRef& list);

  QTextDocument* m_document;
  QTextCursor m_cursor;
  QList<int> m_edges;
  QTextTable* m_table = nullptr;
  int m_row = 0;
  int m_cellsEnded = 0; // cells closed in the current row
  int m_placedCol = -1; // column the cursor stands in, -1 before placing
  bool m_rowPending = false;
  QHash<qint64, QTextList*> m_lists;
  int m_images = 0;
  QString m_pictureNamePrefix;
  bool m_editing = true;
};
