#include "formats/rtf/rtf_parser.h"

#include "formats/rtf/rtf_codepages.h"
#include "formats/rtf/rtf_control_words.h"

#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

namespace rtfparse {

// The body sink writes into the caller's document, and bytes decode through page 1252 until
// \ansicpg names another page that RtfCodePageTable knows.
RtfParser::RtfParser(QTextDocument* document, RtfReadResult* result) : m_result(result) {
  m_groups.reserve(64);
  m_groups.emplace_back();
  m_groups.back().dest = Dest::Skip; // nothing counts before the first brace
  m_sinks.push_back(std::make_unique<Sink>(document));
  m_ansiTable = RtfCodePageTable(1252);
}

RtfParser::~RtfParser() = default;

void RtfParser::pushGroup() {
  // Pending text keeps going: a new group starts with the same formats.
  m_skip = 0;
  m_star = false;
  // The outer group has now held something, so a later \* in it no longer marks a destination.
  top().fresh = false;
  Group copy = top();
  copy.ownsSink = false;
  // ownsSink is cleared so only the group that opened a header ends it, and fresh is set so a \*
  // right after the brace counts.
  copy.fresh = true;
  // The first brace, opened on the bottom Skip entry, starts the document body.
  if (m_groups.size() == 1)
    copy.dest = Dest::Body;
  m_groups.push_back(copy);
}

void RtfParser::popGroup() {
  m_skip = 0;
  m_star = false;
  // A surplus closing brace only flushes; the bottom entry is never popped.
  if (m_groups.size() <= 1) {
    flush();
    return;
  }
  // depth is the stack size when \field was read, so a field read with 4 groups open stays open
  // while an inner group closes at size 5 and ends when its own group closes at size 4.
  while (!m_fields.empty() && m_fields.back().depth >= m_groups.size()) {
    const FieldState field = std::move(m_fields.back());
    m_fields.pop_back();
    finishField(field);
  }
  // Only the outermost text-box group, closing into a group that is not a text box, ends its
  // paragraph.
  if (top().textBox && !m_groups[m_groups.size() - 2].textBox && top().dest == Dest::Body) {
    // The text box's last paragraph does not run into the text after it.
    flush();
    if (sink().builder.blockHasContent())
      endParagraph();
  }
  {
    // Text runs on across a group end that changes nothing it carries, as
    // in the {\loch ...} groups some writers put around every run.
    const Group& closing = m_groups.back();
    const Group& outer = m_groups[m_groups.size() - 2];
    // Flushing before the pop matters: charFormat() and the table state are read from the top
    // group, so text read inside would otherwise take the outer group's format. A header group
    // flushes because its sink is finished below.
    if (closing.ownsSink || closing.dest != outer.dest || !(closing.chr == outer.chr) ||
        closing.para.inTable != outer.para.inTable || closing.codePage != outer.codePage)
      flush();
  }
  if (m_groups.size() == 2 && top().dest == Dest::Body && !top().ownsSink)
    finishBody(top().para); // the document's own closing brace
  // A copy, since pop_back ends the referenced element.
  const Group closed = m_groups.back();
  m_groups.pop_back();
  Group& parent = top();
  // A font entry written as its own group clears the number, so a following entry does not reuse
  // it.
  if (closed.dest == Dest::FontTable && parent.dest == Dest::FontTable)
    m_fontBeingRead = -1;
  if (closed.dest == Dest::FontTable && parent.dest != Dest::FontTable)
    setFont(parent.chr.font); // \deff came before the table told its charset
  // Only the outermost \pict group ends the picture; groups nested inside it do not.
  if (closed.dest == Dest::Pict && parent.dest != Dest::Pict)
    endPicture();
  if (closed.dest == Dest::Pn && parent.dest != Dest::Pn) {
    // The \pn settings were read into the group that is going away, so they are handed to the
    // paragraph that holds it.
    parent.para.pn = closed.para.pn;
    parent.para.pnLevel = closed.para.pnLevel;
  }
  // Each override that gave a \ls number maps that number to the list id read with it.
  if (closed.dest == Dest::ListOverride && parent.dest == Dest::ListOverrideTable &&
      m_overrideLs != 0)
    m_overrides.insert(m_overrideLs, m_overrideId);
  // The header's last paragraph takes the format its group held at the closing brace.
  if (closed.ownsSink)
    endHeader(closed.headerKind, closed.para);
}

void RtfParser::finishBody(const ParaProps& para) {
  // Guards against finishing twice, as when finish() follows the document's closing brace.
  if (m_finished)
    return;
  m_finished = true;
  // Header sinks still open are closed first, so the builder finished below is the body's.
  while (m_sinks.size() > 1)
    endHeader(RtfHeaderKind::Header, ParaProps());
  sink().builder.finish(blockFormat(para), listRef(para), charFormat());
}

void RtfParser::flush() {
  Sink& s = sink();
  if (s.pending.isEmpty())
    return;
  s.builder.insertText(s.pending, charFormat(), top().para.inTable);
  s.pending.clear();
}

// The format is rebuilt only when the top group's properties differ from the last ones built; the
// font and colour tables clear m_cacheValid, since the same properties can then map to a different
// format.
const QTextCharFormat& RtfParser::charFormat() {
  const CharProps& p = top().chr;
  if (m_cacheValid && p == m_cachedProps)
    return m_cachedFormat;
  QTextCharFormat f;
  const auto font = m_fonts.constFind(p.font);
  if (font != m_fonts.constEnd() && !font->name.isEmpty())
    f.setFontFamilies(QStringList{font->name});
  // Half-points to points: \fs30 gives 15 pt; the bound keeps the size between 0.5 and 1638 pt.
  f.setFontPointSize(qBound(1, p.halfPoints, 3276) / 2.0);
  if (p.bold)
    f.setFontWeight(QFont::Bold);
  if (p.italic)
    f.setFontItalic(true);
  if (p.underline)
    f.setFontUnderline(true);
  if (p.strike)
    f.setFontStrikeOut(true);
  // Index 0, indices past the table and entries left invalid by an empty ';' keep the default
  // colour.
  if (p.fg > 0 && p.fg < m_colors.size() && m_colors[p.fg].isValid())
    f.setForeground(m_colors[p.fg]);
  if (p.bg > 0 && p.bg < m_colors.size() && m_colors[p.bg].isValid())
    f.setBackground(m_colors[p.bg]);
  if (p.vertical == 1)
    f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
  else if (p.vertical == 2)
    f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
  m_cachedProps = p;
  m_cachedFormat = f;
  m_cacheValid = true;
  return m_cachedFormat;
}

QTextBlockFormat RtfParser::blockFormat(const ParaProps& para) const {
  QTextBlockFormat f;
  static const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                         Qt::AlignJustify};
  // Masking with 3 keeps any stored value inside the four-entry table.
  f.setAlignment(aligns[para.align & 3]);
  // Twips to the document's pixels at 96 per inch. A list draws its own
  // indent, so the paragraph's hanging indent is left to it.
  const bool listed = para.ls != 0 || para.pn != PnKind::None;
  if (!listed) {
    if (para.li)
      f.setLeftMargin(qBound(-20000, para.li, 20000) / 15.0);
    if (para.fi)
      f.setTextIndent(qBound(-20000, para.fi, 20000) / 15.0);
  }
  if (para.ri)
    f.setRightMargin(qBound(-20000, para.ri, 20000) / 15.0);
  if (para.sb)
    f.setTopMargin(qBound(0, para.sb, 20000) / 15.0);
  if (para.sa)
    f.setBottomMargin(qBound(0, para.sa, 20000) / 15.0);
  if (para.sl != 0) {
    // Positive: at least that much; negative: exactly; with \slmult, a
    // multiple of single spacing (240 is one line).
    if (para.slmult && para.sl > 0)
      f.setLineHeight(qBound(50, para.sl * 100 / 240, 500), QTextBlockFormat::ProportionalHeight);
    else if (!para.slmult)
      f.setLineHeight(qBound(1, qAbs(para.sl), 20000) / 15.0, para.sl > 0
                                                                  ? QTextBlockFormat::MinimumHeight
                                                                  : QTextBlockFormat::FixedHeight);
  }
  if (para.pageBreakBefore)
    f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
  return f;
}

void RtfParser::endParagraph() {
  flush();
  Group& g = top();
  Sink& s = sink();
  s.builder.endParagraph(blockFormat(g.para), listRef(g.para), charFormat(), g.para.inTable);
  // The break belongs to the paragraph just closed; clearing it keeps the next one from breaking
  // too.
  g.para.pageBreakBefore = false;
}

void RtfParser::setFont(int font) {
  Group& g = top();
  g.chr.font = font;
  const auto entry = m_fonts.constFind(font);
  // A font with no known page leaves codePage null, so its bytes decode through the \ansicpg
  // table.
  g.codePage = entry != m_fonts.constEnd() && entry->codePage ? entry->codePage : nullptr;
  g.symbol = entry != m_fonts.constEnd() && entry->symbol;
}

// Each destination collects into its own buffer, capped at 256 characters for field instructions
// and font names, 64 for property names and 32 for level text; hidden body text is neither kept
// nor counted.
void RtfParser::appendChar(char16_t c) {
  switch (top().dest) {
  case Dest::Body:
    if (!top().chr.hidden) {
      sink().pending.append(QChar(c));
      ++m_bodyChars;
    }
    break;
  case Dest::FieldInstruction:
    if (!m_fields.empty() && m_fields.back().instruction.size() < 256)
      m_fields.back().instruction.append(QChar(c));
    break;
  case Dest::ShapePropertyName:
    if (m_shapePropertyName.size() < 64)
      m_shapePropertyName.append(QChar(c));
    break;
  case Dest::FontTable:
    if (c == ';') {
      // A ';' with neither a font number nor a name adds no entry.
      if (m_fontBeingRead >= 0 || !m_fontName.isEmpty()) {
        FontEntry entry;
        entry.name = m_fontName.trimmed();
        // An explicit code page read for the font wins over the one its charset implies; neither
        // gives a null table.
        const int page = m_fontCodePage       ? m_fontCodePage
                         : m_fontCharset >= 0 ? RtfCodePageForCharset(m_fontCharset)
                                              : 0;
        entry.codePage = page ? RtfCodePageTable(page) : nullptr;
        // Other symbol fonts (Wingdings...) have encodings of their own.
        entry.symbol = m_fontCharset == 2 &&
                       entry.name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0;
        if (m_fonts.size() < 4096)
          m_fonts.insert(m_fontBeingRead, entry);
        m_cacheValid = false;
      }
      m_fontName.clear();
      m_fontCharset = -1;
      m_fontCodePage = 0;
    } else if (m_fontName.size() < 256) {
      m_fontName.append(QChar(c));
    }
    break;
  case Dest::ColorTable:
    if (c == ';') {
      if (m_colors.size() < 4096)
        m_colors.append(m_colorSet ? QColor(m_red & 255, m_green & 255, m_blue & 255) : QColor());
      m_red = m_green = m_blue = 0;
      m_colorSet = false;
      m_cacheValid = false;
    }
    break;
  case Dest::LevelText:
    if (!m_listDefs.empty() && !m_listDefs.back().levels.empty()) {
      QString& text = m_listDefs.back().levels.back().text;
      if (text.size() < 32)
        text.append(QChar(c));
    }
    break;
  default:
    break;
  }
}

void RtfParser::appendUnicode(int value) {
  if (value < 0)
    value += 65536;
  if (value < 0 || value > 0xFFFF)
    value = 0xFFFD;
  // Word writes Symbol-font characters at U+F020-U+F0FF, which no font
  // outside Windows shows.
  if (top().symbol && value >= 0xF020 && value <= 0xF0FF)
    value = RtfSymbolToUnicode(static_cast<unsigned char>(value - 0xF000));
  appendChar(static_cast<char16_t>(value));
}

void RtfParser::text(const char* bytes, qsizetype length) {
  if (m_skip > 0) {
    const qsizetype dropped = qMin<qsizetype>(m_skip, length);
    m_skip -= int(dropped);
    bytes += dropped;
    length -= dropped;
  }
  m_star = false;
  Group& g = top();
  g.fresh = false;
  if (g.dest == Dest::Pict) {
    Picture& p = m_picture;
    // Characters that are not hex digits, such as line breaks, are skipped; nibble carries across
    // calls, so "8" in one run and "9" in the next still give 0x89.
    for (qsizetype i = 0; i < length; ++i) {
      const char c = bytes[i];
      int v = (c >= '0' && c <= '9')   ? c - '0'
              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                       : -1;
      if (v < 0)
        continue;
      if (p.nibble < 0) {
        p.nibble = v;
      } else {
        // Past the size limit the picture is only marked too big while the rest of its hex is
        // read.
        if (p.data.size() < m_maxPicture)
          p.data.append(char(p.nibble * 16 + v));
        else
          p.tooBig = true;
        p.nibble = -1;
      }
    }
    return;
  }
  if (g.dest == Dest::Body) {
    if (g.chr.hidden)
      return;
    QString& out = sink().pending;
    // Counts bytes, which equals the characters appended here since each byte yields one; field
    // results measure from this count.
    m_bodyChars += length;
    if (g.symbol) {
      for (qsizetype i = 0; i < length; ++i)
        out.append(QChar(RtfSymbolToUnicode(static_cast<unsigned char>(bytes[i]))));
      return;
    }
    const char16_t* table = g.codePage ? g.codePage : m_ansiTable;
    const qsizetype base = out.size();
    // The string grows once for the whole run and is filled in place.
    out.resize(base + length);
    QChar* dst = out.data() + base;
    for (qsizetype i = 0; i < length; ++i) {
      const unsigned char b = static_cast<unsigned char>(bytes[i]);
      dst[i] = b < 0x80 ? QChar(b) : QChar(table[b - 0x80]);
    }
    return;
  }
  // These destinations decode through the document page, not the font's, and go character by
  // character so appendChar sees each ';' separator.
  if (g.dest == Dest::FontTable || g.dest == Dest::ColorTable || g.dest == Dest::LevelText ||
      g.dest == Dest::FieldInstruction || g.dest == Dest::ShapePropertyName) {
    const char16_t* table = m_ansiTable;
    for (qsizetype i = 0; i < length; ++i) {
      const unsigned char b = static_cast<unsigned char>(bytes[i]);
      appendChar(b < 0x80 ? char16_t(b) : table[b - 0x80]);
    }
  }
}

void RtfParser::byte(unsigned char value) {
  m_star = false;
  top().fresh = false;
  if (m_skip > 0) {
    --m_skip;
    return;
  }
  if (top().dest == Dest::Pict) {
    // Inside a picture the byte is written back as two hex digits so the nibble reader handles it.
    char hex[2];
    static const char digits[] = "0123456789abcdef";
    hex[0] = digits[value >> 4];
    hex[1] = digits[value & 15];
    text(hex, 2);
    return;
  }
  if (top().symbol) {
    appendChar(RtfSymbolToUnicode(value));
    return;
  }
  const char16_t* table = top().codePage ? top().codePage : m_ansiTable;
  appendChar(value < 0x80 ? char16_t(value) : table[value - 0x80]);
}

void RtfParser::binary(const char* bytes, qsizetype length) {
  m_star = false;
  top().fresh = false;
  if (m_skip > 0) {
    // A whole \bin block counts as a single fallback character.
    --m_skip;
    return;
  }
  if (top().dest != Dest::Pict)
    return;
  Picture& p = m_picture;
  const qsizetype room = m_maxPicture - p.data.size();
  // A block that would pass the limit is dropped whole and the picture marked too big.
  if (length > room) {
    p.tooBig = true;
    return;
  }
  p.data.append(bytes, length);
}

void RtfParser::symbol(char c) {
  if (c == '*') {
    // Only a group that starts with \* is an optional destination; a \* met
    // later (old OpenOffice writes {\i0\*\cs7 DUPONT}) marks nothing.
    m_star = top().fresh;
    top().fresh = false;
    return;
  }
  m_star = false;
  top().fresh = false;
  if (m_skip > 0) {
    --m_skip;
    return;
  }
  switch (c) {
  // Escaped braces and backslash are literal; \~ becomes a no-break space and \_ a non-breaking
  // hyphen.
  case '\\':
  case '{':
  case '}':
    appendChar(char16_t(c));
    break;
  case '~':
    appendChar(0x00A0);
    break;
  case '_':
    appendChar(0x2011);
    break;
  default:
    break; // \- optional hyphen, \| \: index marks
  }
}

void RtfParser::startHeader(RtfHeaderKind kind) {
  flush();
  Group& g = top();
  // Only one header may be open at a time, and at most 64 are kept; any other header group is
  // skipped with its content.
  if (m_sinks.size() > 1 || m_result->headersFooters.size() >= 64) {
    g.dest = Dest::Skip;
    return;
  }
  auto document = std::make_unique<QTextDocument>();
  document->setUndoRedoEnabled(false);
  auto part = std::make_unique<Sink>(
      document.get(), QStringLiteral("rtfpict:part%1-").arg(m_result->headersFooters.size() + 1));
  part->ownDocument = std::move(document);
  m_sinks.push_back(std::move(part));
  g.ownsSink = true;
  g.headerKind = kind;
  // The header starts from default paragraph properties rather than the body's.
  g.para = ParaProps();
}

void RtfParser::endHeader(RtfHeaderKind kind, const ParaProps& para) {
  Sink& part = sink();
  // A header paragraph is given no list.
  part.builder.finish(blockFormat(para), RtfDocumentBuilder::ListRef(), charFormat());
  RtfHeaderFooter entry;
  entry.kind = kind;
  entry.content = QTextDocumentFragment(part.ownDocument.get());
  // A fragment keeps no pictures: they travel beside it.
  for (QTextBlock b = part.ownDocument->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isImageFormat()) {
        const QString name = it.fragment().charFormat().toImageFormat().name();
        entry.pictures.insert(
            name,
            part.ownDocument->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>());
      }
  m_result->headersFooters.append(entry);
  // Popping the sink ends the header's document, so the fragment and images are taken before this
  // line.
  m_sinks.pop_back();
}

void RtfParser::word(const char* name, int param, bool hasParam) {
  const bool star = m_star;
  m_star = false;
  if (m_skip > 0) {
    --m_skip;
    return;
  }
  Group& g = top();
  g.fresh = false;
  int id = LookupControlWord(name);
  // Words of the underline family missing from the table become id -1, which bodyWord treats as
  // underline on.
  if (id == W_None && name[0] == 'u' && name[1] == 'l')
    id = -1; // the underline family: \ul, \uld, \ulwave...
  if (g.dest == Dest::Skip)
    return;
  const bool readDestination = id == W_pn || id == W_shppict || id == W_listtable ||
                               id == W_listoverridetable || id == W_fldrslt || id == W_result ||
                               id == W_fldinst || id == W_shpinst || id == W_do || id == W_shptxt ||
                               id == W_dptxbxtext;
  // \* before any word outside this list skips the whole group; the words in it are read even when
  // marked optional.
  if (star && !readDestination) {
    // An optional destination we do not read is skipped with its content.
    flush();
    g.dest = Dest::Skip;
    return;
  }
  if (id == W_None)
    return;
  if (id == W_u) {
    appendUnicode(param);
    // The next uc characters are the fallback for readers without Unicode and are dropped.
    m_skip = g.uc;
    return;
  }
  flush();
  switch (id) {
  case W_skipdest:
    g.dest = Dest::Skip;
    return;
  case W_fonttbl:
    g.dest = Dest::FontTable;
    m_fontBeingRead = -1;
    m_fontName.clear();
    return;
  case W_colortbl:
    g.dest = Dest::ColorTable;
    m_colors.clear();
    return;
  case W_ansicpg:
    if (const char16_t* t = RtfCodePageTable(param)) {
      m_ansiCodePage = param;
      m_ansiTable = t;
    }
    return;
  case W_deff:
    m_defaultFont = param;
    if (g.dest == Dest::Body)
      setFont(param);
    return;
  case W_titlepg:
    m_result->titlePage = true;
    return;
  case W_header:
  case W_headerl:
  case W_headerr:
  case W_headerf:
  case W_footer:
  case W_footerl:
  case W_footerr:
  case W_footerf:
    // A header word outside the body skips its group.
    if (g.dest != Dest::Body) {
      g.dest = Dest::Skip;
      return;
    }
    // The kind is the word's offset from W_header.
    startHeader(static_cast<RtfHeaderKind>(id - W_header));
    return;
  default:
    break;
  }

  // Every destination other than the body takes its words through tableWord.
  if (g.dest != Dest::Body) {
    tableWord(g, id, param);
    return;
  }
  switch (g.dest) {
  case Dest::Body:
    bodyWord(id, param, hasParam);
    return;
  default:
    return;
  }
}

bool RtfParser::bodyWord(int id, int param, bool hasParam) {
  Group& g = top();
  CharProps& c = g.chr;
  ParaProps& p = g.para;
  // \b turns bold on, \b0 off; returns false for words it does not handle.
  const bool on = !hasParam || param != 0;
  switch (id) {
  case -1:
    c.underline = on;
    break;
  case W_pict:
    g.dest = Dest::Pict;
    m_picture = Picture();
    break;
  case W_shppict:
  case W_result:
  case W_shp:
  case W_shpinst:
    break; // their content is ordinary text
  case W_field:
    // At most 32 fields nest; depth records the current stack size, the field's own group.
    if (m_fields.size() < 32)
      m_fields.push_back(FieldState{m_groups.size(), QString(), -1});
    break;
  case W_fldinst:
    g.dest = Dest::FieldInstruction;
    break;
  case W_fldrslt:
    // Only a \fldrslt one group deeper than its field marks where the result begins in the body
    // count.
    if (!m_fields.empty() && m_fields.back().depth + 1 == m_groups.size())
      m_fields.back().resultStart = m_bodyChars;
    break;
  case W_sp:
    g.dest = Dest::ShapeProperty;
    m_shapePropertyName.clear();
    break;
  case W_shptxt:
    startTextBox();
    break;
  case W_do:
    g.dest = Dest::DrawingObject;
    break;
  case W_listtable:
    g.dest = Dest::ListTable;
    break;
  case W_listoverridetable:
    g.dest = Dest::ListOverrideTable;
    break;
  case W_pn:
    g.dest = Dest::Pn;
    break;
  case W_f:
    setFont(param);
    break;
  case W_plain:
    c = CharProps();
    setFont(m_defaultFont);
    break;
  case W_fs:
    // \fs with no or a non-positive value goes back to 24 half-points, 12 pt.
    c.halfPoints = hasParam && param > 0 ? qMin(param, 3276) : 24;
    break;
  case W_b:
    c.bold = on;
    break;
  case W_i:
    c.italic = on;
    break;
  case W_ulnone:
    c.underline = false;
    break;
  case W_strike:
    c.strike = on;
    break;
  case W_cf:
    c.fg = param;
    break;
  case W_highlight:
    c.bg = param;
    break;
  case W_super:
    c.vertical = 1;
    break;
  case W_sub:
    c.vertical = 2;
    break;
  case W_nosupersub:
    c.vertical = 0;
    break;
  case W_v:
    c.hidden = on;
    break;
  case W_uc:
    // The fallback count is bounded to 0-16 characters.
    g.uc = qBound(0, param, 16);
    break;
  case W_pard: {
    p = ParaProps();
    break;
  }
  case W_par:
    endParagraph();
    break;
  case W_line:
    appendChar(0x2028);
    break;
  case W_tab:
    appendChar('\t');
    break;
  case W_page:
    endParagraph();
    p.pageBreakBefore = true;
    break;
  case W_pagebb:
    p.pageBreakBefore = true;
    break;
  case W_ql:
  case W_qc:
  case W_qr:
  case W_qj:
    // The four words follow W_ql in order, so \qc gives 1.
    p.align = id - W_ql;
    break;
  case W_li:
    p.li = param;
    break;
  case W_ri:
    p.ri = param;
    break;
  case W_fi:
    p.fi = param;
    break;
  case W_sb:
    p.sb = param;
    break;
  case W_sa:
    p.sa = param;
    break;
  case W_sl:
    p.sl = param;
    break;
  case W_slmult:
    p.slmult = param != 0;
    break;
  case W_ls:
    // A negative \ls counts as no list.
    p.ls = param > 0 ? param : 0;
    break;
  case W_ilvl:
    p.ilvl = param;
    break;
  case W_intbl:
    p.inTable = true;
    break;
  case W_trowd:
    m_rowEdges.clear();
    break;
  case W_cellx:
    // At most 64 edges are kept; the builder gets the whole list after each \cellx and uses it
    // when it starts a table.
    if (m_rowEdges.size() < 64)
      m_rowEdges.append(param);
    sink().builder.setRowEdges(m_rowEdges);
    break;
  case W_cell:
    sink().builder.endCell(blockFormat(p), listRef(p), charFormat());
    break;
  case W_row:
    sink().builder.endRow();
    break;
  case W_emdash:
    appendChar(0x2014);
    break;
  case W_endash:
    appendChar(0x2013);
    break;
  case W_bullet:
    appendChar(0x2022);
    break;
  case W_lquote:
    appendChar(0x2018);
    break;
  case W_rquote:
    appendChar(0x2019);
    break;
  case W_ldblquote:
    appendChar(0x201C);
    break;
  case W_rdblquote:
    appendChar(0x201D);
    break;
  case W_emspace:
    appendChar(0x2003);
    break;
  case W_enspace:
    appendChar(0x2002);
    break;
  default:
    return false;
  }
  return true;
}

void RtfParser::finish() {
  // Text after the last \par is flushed here; finishBody does nothing if the closing brace already
  // finished the body.
  flush();
  finishBody(top().para);
}

} // namespace rtfparse
