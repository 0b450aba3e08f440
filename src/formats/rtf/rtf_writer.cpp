#include "formats/rtf/rtf_writer.h"

#include "formats/rtf/rtf_codepages.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

namespace {

// A4 width less two 2 cm margins, in twips: where a table with no fixed
// column widths is spread.
constexpr int kTextWidthTwips = 9638;

// Maps each Unicode character of code page 1252 back to its byte 0x80–0xFF, built once on first
// use.
const QHash<char16_t, unsigned char>& Windows1252Bytes() {
  static const QHash<char16_t, unsigned char> bytes = [] {
    QHash<char16_t, unsigned char> map;
    const char16_t* table = RtfCodePageTable(1252);
    for (int i = 0; i < 128; ++i)
      if (table[i] >= 0xA0 || table[i] < 0x80 || table[i] != char16_t(0x80 + i))
        map.insert(table[i], static_cast<unsigned char>(0x80 + i));
    return map;
  }();
  return bytes;
}

// An empty result stands for the default family, which fontIndex substitutes.
QString FamilyOf(const QTextCharFormat& format) {
  const QStringList families = format.fontFamilies().toStringList();
  if (!families.isEmpty() && !families.first().isEmpty())
    return families.first();
  return QString();
}

// Pixels to twips at 15 per pixel (96 pixels per inch), e.g. 10 pixels give 150.
int Twips(double pixels) {
  return qRound(pixels * 15.0);
}

class Writer {
public:
  // An empty default family gets a fixed fallback name, and a non-positive point size (as for a
  // font sized in pixels) becomes 12.
  explicit Writer(const QTextDocument& document) : m_document(document) {
    m_defaultFamily = document.defaultFont().family();
    if (m_defaultFamily.isEmpty())
      m_defaultFamily = QStringLiteral("Arial");
    m_defaultSize = document.defaultFont().pointSizeF();
    if (m_defaultSize <= 0)
      m_defaultSize = 12;
  }

  QByteArray write();

private:
  void collect();
  int fontIndex(const QString& family);
  int colorIndex(const QColor& color);
  void writeHeader();
  void writeListTable();
  void writeFrame(QTextFrame* frame, bool inTable);
  void writeTable(QTextTable* table);
  void writeBlock(const QTextBlock& block, bool inTable, const char* terminator);
  void writeCharFormat(const QTextCharFormat& format);
  void writeText(const QString& text);
  void writeImage(const QTextImageFormat& format);
  void writeString(const QString& text);

  const QTextDocument& m_document;
  QByteArray m_out;
  QString m_defaultFamily;
  double m_defaultSize = 12;
  QStringList m_fonts;
  QList<QColor> m_colors; // \cf1 is m_colors[0]
  // Lists in order of first appearance; a list's \ls number is its position plus 1.
  QList<QTextList*> m_lists;
};

// Linear lookup by name; a new name is appended, so indexes handed out earlier stay valid.
int Writer::fontIndex(const QString& family) {
  const QString name = family.isEmpty() ? m_defaultFamily : family;
  int index = int(m_fonts.indexOf(name));
  if (index < 0) {
    m_fonts.append(name);
    index = int(m_fonts.size()) - 1;
  }
  return index;
}

// Indexes are 1-based because \colortbl starts with an empty auto entry; colours are compared by
// RGB, so colours differing only in alpha share one entry.
int Writer::colorIndex(const QColor& color) {
  const QRgb rgb = color.rgb();
  for (int i = 0; i < m_colors.size(); ++i)
    if (m_colors[i].rgb() == rgb)
      return i + 1;
  m_colors.append(color);
  return int(m_colors.size());
}

void Writer::collect() {
  // The default family goes first so it is font 0, matching \deff0 in the header.
  fontIndex(m_defaultFamily);
  for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
    if (QTextList* list = block.textList(); list && !m_lists.contains(list))
      m_lists.append(list);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      fontIndex(FamilyOf(format));
      if (format.foreground().style() != Qt::NoBrush)
        colorIndex(format.foreground().color());
      if (format.background().style() != Qt::NoBrush)
        colorIndex(format.background().color());
    }
  }
}

void Writer::writeString(const QString& text) {
  const auto& bytes = Windows1252Bytes();
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c == '\\' || c == '{' || c == '}') {
      m_out.append('\\').append(char(c));
    } else if (c >= 0x20 && c < 0x80) {
      m_out.append(char(c));
    } else if (c == '\t') {
      m_out.append("\\tab ");
    } else if (c == 0x2028 || c == 0x2029 || c == '\n' || c == '\r') {
      // Line and paragraph separators inside a block become line breaks, since the block is
      // written as one paragraph.
      m_out.append("\\line ");
    } else if (c == 0x00A0) {
      m_out.append("\\~");
    } else if (c < 0x20 || c == 0xFFFC) {
      // Controls and object markers carry nothing a reader could show.
    } else if (const auto found = bytes.constFind(c); found != bytes.constEnd()) {
      // Lower-case hex digits, e.g. byte 0xE9 gives \'e9.
      static const char digits[] = "0123456789abcdef";
      m_out.append("\\'").append(digits[*found >> 4]).append(digits[*found & 15]);
    } else {
      m_out.append("\\u").append(QByteArray::number(int(static_cast<qint16>(c)))).append('?');
    }
  }
}

void Writer::writeHeader() {
  // \ansicpg1252 declares the code page the \'hh bytes belong to.
  m_out.append("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl");
  for (int i = 0; i < m_fonts.size(); ++i) {
    m_out.append("{\\f").append(QByteArray::number(i)).append("\\fnil\\fcharset0 ");
    writeString(m_fonts[i]);
    m_out.append(";}");
  }
  m_out.append("}\n{\\colortbl;");
  for (const QColor& color : m_colors) {
    m_out.append("\\red").append(QByteArray::number(color.red()));
    m_out.append("\\green").append(QByteArray::number(color.green()));
    m_out.append("\\blue").append(QByteArray::number(color.blue())).append(';');
  }
  m_out.append("}\n");
  writeListTable();
  // An A4 page of 11906 by 16838 twips with 1134-twip (2 cm) margins, leaving 11906 - 2 × 1134 =
  // 9638, the width kTextWidthTwips uses.
  m_out.append("\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134\n");
}

// Writes one nine-level definition per collected list and a matching override, so \ls i+1 points
// at \listid i+1; nothing is written when the document has no lists.
void Writer::writeListTable() {
  if (m_lists.isEmpty())
    return;
  m_out.append("{\\*\\listtable");
  for (int i = 0; i < m_lists.size(); ++i) {
    const QTextListFormat::Style style = m_lists[i]->format().style();
    int nfc = 0;
    QByteArray marker;
    switch (style) {
    case QTextListFormat::ListDisc:
      nfc = 23;
      marker = "\\u8226 ?";
      break;
    case QTextListFormat::ListCircle:
      nfc = 23;
      marker = "o";
      break;
    case QTextListFormat::ListSquare:
      nfc = 23;
      marker = "\\u9642 ?";
      break;
    case QTextListFormat::ListUpperRoman:
      nfc = 1;
      break;
    case QTextListFormat::ListLowerRoman:
      nfc = 2;
      break;
    case QTextListFormat::ListUpperAlpha:
      nfc = 3;
      break;
    case QTextListFormat::ListLowerAlpha:
      nfc = 4;
      break;
    default:
      // Decimal and any style not listed are written as nfc 0.
      nfc = 0;
      break;
    }
    m_out.append("\n{\\list\\listtemplateid")
        .append(QByteArray::number(i + 1))
        .append("\\listhybrid");
    // Every level has the list's own style: a list nested by its indent
    // reads back with the same marks.
    for (int level = 0; level < 9; ++level) {
      m_out.append("{\\listlevel\\levelnfc").append(QByteArray::number(nfc));
      m_out.append("\\levelnfcn").append(QByteArray::number(nfc));
      m_out.append("\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1");
      // Bullet text is a length byte of 1 and the marker; numbered text is a length of 2, the
      // level's placeholder byte and a period, with \levelnumbers pointing at position 1, e.g.
      // level 2 gives \'02\'02.
      if (nfc == 23)
        m_out.append("{\\leveltext\\'01").append(marker).append(";}{\\levelnumbers;}");
      else
        m_out.append("{\\leveltext\\'02\\'0")
            .append(char('0' + level))
            .append(".;}{\\levelnumbers\\'01;}");
      // Each level steps 720 twips in, with a 360-twip hanging first line, e.g. level 0 at 720 and
      // level 8 at 6480.
      m_out.append("\\fi-360\\li").append(QByteArray::number(720 * (level + 1))).append("}");
    }
    m_out.append("\\listid").append(QByteArray::number(i + 1)).append("}");
  }
  m_out.append("}\n{\\*\\listoverridetable");
  for (int i = 0; i < m_lists.size(); ++i) {
    m_out.append("{\\listoverride\\listid").append(QByteArray::number(i + 1));
    m_out.append("\\listoverridecount0\\ls").append(QByteArray::number(i + 1)).append("}");
  }
  m_out.append("}\n");
}

// Writes a whole character format: font, size, and only the switches that are on, since callers
// put \plain before it.
void Writer::writeCharFormat(const QTextCharFormat& format) {
  m_out.append("\\f").append(QByteArray::number(fontIndex(FamilyOf(format))));
  const double size = format.fontPointSize() > 0 ? format.fontPointSize() : m_defaultSize;
  // Half-points, e.g. 11 pt gives \fs22, never below 2.
  m_out.append("\\fs").append(QByteArray::number(qMax(2, qRound(size * 2))));
  if (format.fontWeight() >= QFont::DemiBold)
    m_out.append("\\b");
  if (format.fontItalic())
    m_out.append("\\i");
  if (format.fontUnderline())
    m_out.append("\\ul");
  if (format.fontStrikeOut())
    m_out.append("\\strike");
  if (format.foreground().style() != Qt::NoBrush)
    m_out.append("\\cf").append(QByteArray::number(colorIndex(format.foreground().color())));
  if (format.background().style() != Qt::NoBrush)
    m_out.append("\\highlight").append(QByteArray::number(colorIndex(format.background().color())));
  if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
    m_out.append("\\super");
  else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
    m_out.append("\\sub");
}

// Writes an image as a PNG \pict group; a resource that is missing, unreadable or fails to encode
// writes nothing.
void Writer::writeImage(const QTextImageFormat& format) {
  // Images come from the document's resources under the format's name, held as QImage, QPixmap or
  // encoded bytes.
  const QVariant resource = m_document.resource(QTextDocument::ImageResource, QUrl(format.name()));
  QImage image;
  if (resource.canConvert<QImage>() && resource.typeId() == QMetaType::QImage)
    image = resource.value<QImage>();
  else if (resource.typeId() == QMetaType::QPixmap)
    image = resource.value<QPixmap>().toImage();
  else if (resource.typeId() == QMetaType::QByteArray)
    image.loadFromData(resource.toByteArray());
  if (image.isNull())
    return;
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG"))
    return;
  // The shown size, or the pixel size when the format has none, becomes the goal size, e.g. a
  // 200-pixel width gives \picwgoal3000, which the parser reads back as 200.
  const double width = format.width() > 0 ? format.width() : image.width();
  const double height = format.height() > 0 ? format.height() : image.height();
  m_out.append("{\\pict\\pngblip\\picw").append(QByteArray::number(image.width()));
  m_out.append("\\pich").append(QByteArray::number(image.height()));
  m_out.append("\\picwgoal").append(QByteArray::number(Twips(width)));
  m_out.append("\\pichgoal").append(QByteArray::number(Twips(height))).append('\n');
  // Hex is written in 128-character lines.
  const QByteArray hex = png.toHex();
  for (qsizetype i = 0; i < hex.size(); i += 128)
    m_out.append(hex.mid(i, 128)).append('\n');
  m_out.append('}');
}

// Writes one paragraph ending with terminator: \pard resets paragraph properties, then come
// alignment, spacing, line height, page break, list numbering or indents, then each fragment in
// its own group.
void Writer::writeBlock(const QTextBlock& block, bool inTable, const char* terminator) {
  const QTextBlockFormat format = block.blockFormat();
  m_out.append("\\pard");
  if (inTable)
    m_out.append("\\intbl");
  const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
  if (align & Qt::AlignHCenter)
    m_out.append("\\qc");
  else if (align & Qt::AlignJustify)
    m_out.append("\\qj");
  else if (align & (Qt::AlignRight | Qt::AlignTrailing))
    m_out.append("\\qr");
  else
    m_out.append("\\ql");
  if (format.rightMargin() != 0)
    m_out.append("\\ri").append(QByteArray::number(Twips(format.rightMargin())));
  if (format.topMargin() != 0)
    m_out.append("\\sb").append(QByteArray::number(Twips(format.topMargin())));
  if (format.bottomMargin() != 0)
    m_out.append("\\sa").append(QByteArray::number(Twips(format.bottomMargin())));
  switch (format.lineHeightType()) {
  case QTextBlockFormat::ProportionalHeight:
    // A proportional height is a percentage and single spacing is 240: 150% gives \sl360\slmult1.
    m_out.append("\\sl")
        .append(QByteArray::number(qRound(format.lineHeight() * 2.4)))
        .append("\\slmult1");
    break;
  case QTextBlockFormat::MinimumHeight:
    m_out.append("\\sl").append(QByteArray::number(Twips(format.lineHeight()))).append("\\slmult0");
    break;
  case QTextBlockFormat::FixedHeight:
    // A negative \sl asks for exactly that height, while the positive one above asks for at least
    // it.
    m_out.append("\\sl-")
        .append(QByteArray::number(Twips(format.lineHeight())))
        .append("\\slmult0");
    break;
  default:
    break;
  }
  if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
    m_out.append("\\pagebb");
  const QTextCharFormat blockChars = block.charFormat();
  if (QTextList* list = block.textList()) {
    // Qt list indent 1–9 becomes \ilvl 0–8, the reverse of the parser's indent of level + 1.
    const int level = qBound(0, list->format().indent() - 1, 8);
    m_out.append("\\ls").append(QByteArray::number(m_lists.indexOf(list) + 1));
    m_out.append("\\ilvl").append(QByteArray::number(level));
    m_out.append("\\li").append(QByteArray::number(720 * (level + 1))).append("\\fi-360");
    // \listtext gives the item's mark as plain text for readers that do not use the list table;
    // bullets share one fixed byte, numbered items use the list's item text.
    m_out.append("{\\listtext");
    writeCharFormat(blockChars);
    m_out.append(' ');
    const QTextListFormat::Style style = list->format().style();
    if (style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
        style == QTextListFormat::ListSquare)
      m_out.append("\\'95");
    else
      writeString(list->itemText(block));
    m_out.append("\\tab}");
  } else {
    // Left margin and first-line indent are written only outside lists, where the list level sets
    // them.
    if (format.leftMargin() != 0)
      m_out.append("\\li").append(QByteArray::number(Twips(format.leftMargin())));
    if (format.textIndent() != 0)
      m_out.append("\\fi").append(QByteArray::number(Twips(format.textIndent())));
  }
  // An empty paragraph keeps its size: it is what spaces a letter's lines.
  m_out.append("\\plain");
  writeCharFormat(blockChars);
  m_out.append(' ');
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    const QTextCharFormat chars = fragment.charFormat();
    if (chars.isImageFormat()) {
      // An image fragment holds one object character per image, so a fragment of length 2 writes
      // the image twice.
      for (int i = 0; i < fragment.length(); ++i)
        writeImage(chars.toImageFormat());
      continue;
    }
    // Each fragment is its own group starting from \plain, so its formatting ends at the closing
    // brace.
    m_out.append("{\\plain");
    writeCharFormat(chars);
    m_out.append(' ');
    writeString(fragment.text());
    m_out.append('}');
  }
  m_out.append(terminator);
}

// Writes each row with its cell boundaries and then each cell's paragraphs; \cellx gives each
// column's right edge as a running sum of widths.
void Writer::writeTable(QTextTable* table) {
  const int columns = table->columns();
  const QList<QTextLength> widths = table->format().columnWidthConstraints();
  QList<int> edges;
  int edge = 0;
  for (int c = 0; c < columns; ++c) {
    const QTextLength length = widths.value(c);
    // Columns without a usable width share the text width, e.g. three columns get 3212 twips each
    // and edges at 3212, 6424 and 9636; fixed widths are pixels and percentages are of 9638 twips.
    int width = kTextWidthTwips / qMax(1, columns);
    if (length.type() == QTextLength::FixedLength && length.rawValue() > 0)
      width = Twips(length.rawValue());
    else if (length.type() == QTextLength::PercentageLength && length.rawValue() > 0)
      width = qRound(kTextWidthTwips * length.rawValue() / 100.0);
    edge += width;
    edges.append(edge);
  }
  for (int r = 0; r < table->rows(); ++r) {
    m_out.append("\\trowd\\trgaph70");
    for (int c = 0; c < columns; ++c) {
      // Every cell gets solid 10-twip borders on all four sides.
      m_out.append("\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                   "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx");
      m_out.append(QByteArray::number(edges[c]));
    }
    m_out.append('\n');
    for (int c = 0; c < columns; ++c) {
      const QTextTableCell cell = table->cellAt(r, c);
      if (cell.row() != r || cell.column() != c) {
        // A merged cell's content is written once, where it starts.
        m_out.append("\\pard\\intbl\\cell\n");
        continue;
      }
      QList<QTextBlock> blocks;
      for (auto it = cell.begin(); !it.atEnd(); ++it) {
        if (it.currentFrame()) {
          // A table inside a cell is flattened to its paragraphs.
          for (QTextBlock b = it.currentFrame()->firstCursorPosition().block();
               b.isValid() && b.position() < it.currentFrame()->lastPosition(); b = b.next())
            blocks.append(b);
        } else {
          blocks.append(it.currentBlock());
        }
      }
      // A cell's last paragraph ends with \cell and the others with \par.
      for (int i = 0; i < blocks.size(); ++i)
        writeBlock(blocks[i], true, i + 1 == blocks.size() ? "\\cell\n" : "\\par\n");
      if (blocks.isEmpty())
        m_out.append("\\pard\\intbl\\cell\n");
    }
    m_out.append("\\row\n");
  }
}

// Writes a frame's blocks and child frames in order; tables go to writeTable and other frames are
// recursed with the same inTable.
void Writer::writeFrame(QTextFrame* frame, bool inTable) {
  QList<QTextFrame::iterator> items;
  // Iterators are gathered first so the loop can tell which item is the root frame's last.
  for (auto it = frame->begin(); !it.atEnd(); ++it)
    items.append(it);
  for (int i = 0; i < items.size(); ++i) {
    const auto& it = items[i];
    if (QTextFrame* child = it.currentFrame()) {
      if (auto* table = qobject_cast<QTextTable*>(child))
        writeTable(table);
      else
        writeFrame(child, inTable);
      continue;
    }
    const bool last = i + 1 == items.size() && frame == m_document.rootFrame();
    // The last paragraph ends with the closing brace, or with \par when it
    // is empty, since readers drop an empty paragraph after the last \par.
    const bool keepEnd = !last || it.currentBlock().length() <= 1;
    writeBlock(it.currentBlock(), inTable, keepEnd ? "\\par\n" : "\n");
  }
}

QByteArray Writer::write() {
  // collect runs first so font 0 is the default family and the fonts and colours it finds have
  // fixed indexes before the body refers to them.
  collect();
  QByteArray body;
  // Swapping lets the body be written through m_out into its own buffer, which is swapped back and
  // appended after the header.
  std::swap(body, m_out);
  writeFrame(m_document.rootFrame(), false);
  std::swap(body, m_out);
  // Writing the body may still meet fonts and colours: the header is written last.
  writeHeader();
  m_out.append(body);
  // The closing brace ends the group opened by {\rtf1.
  m_out.append("}\n");
  return m_out;
}

} // namespace

QByteArray WriteRtf(const QTextDocument& document) {
  Writer writer(document);
  return writer.write();
}
