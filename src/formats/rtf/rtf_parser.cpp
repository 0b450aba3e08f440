#include "formats/rtf/rtf_parser.h"

#include "formats/rtf/rtf_codepages.h"

#include <QImage>
#include <QTextDocument>

#include <string_view>
#include <unordered_map>

namespace rtfparse {

namespace {

enum Word : int {
  W_None,
  // destinations whose content we read
  W_fonttbl,
  W_colortbl,
  W_pict,
  W_shppict,
  W_field,
  W_fldrslt,
  W_listtable,
  W_list,
  W_listlevel,
  W_leveltext,
  W_listoverridetable,
  W_listoverride,
  W_pn,
  W_result,
  W_header,
  W_headerl,
  W_headerr,
  W_headerf,
  W_footer,
  W_footerl,
  W_footerr,
  W_footerf,
  // destinations skipped whole
  W_skipdest,
  // document and tables of the header
  W_ansicpg,
  W_deff,
  W_f,
  W_fcharset,
  W_cpg,
  W_red,
  W_green,
  W_blue,
  W_titlepg,
  W_listid,
  W_levelnfc,
  W_ls,
  W_ilvl,
  W_trowd,
  W_cellx,
  // pictures
  W_pngblip,
  W_jpegblip,
  W_otherpict,
  W_picw,
  W_pich,
  W_picwgoal,
  W_pichgoal,
  W_picscalex,
  W_picscaley,
  // old-style list numbering
  W_pnlvlblt,
  W_pnlvlbody,
  W_pnlvl,
  W_pndec,
  W_pnucltr,
  W_pnlcltr,
  W_pnucrm,
  W_pnlcrm,
  // characters
  W_plain,
  W_fs,
  W_b,
  W_i,
  W_ulnone,
  W_strike,
  W_cf,
  W_highlight,
  W_super,
  W_sub,
  W_nosupersub,
  W_v,
  W_u,
  W_uc,
  // paragraphs
  W_pard,
  W_par,
  W_line,
  W_tab,
  W_page,
  W_ql,
  W_qc,
  W_qr,
  W_qj,
  W_li,
  W_ri,
  W_fi,
  W_sb,
  W_sa,
  W_intbl,
  W_cell,
  W_row,
  W_pagebb,
  // special characters
  W_emdash,
  W_endash,
  W_bullet,
  W_lquote,
  W_rquote,
  W_ldblquote,
  W_rdblquote,
  W_emspace,
  W_enspace,
};

const std::unordered_map<std::string_view, int>& WordTable() {
  static const std::unordered_map<std::string_view, int> table = {
      {"fonttbl", W_fonttbl},
      {"colortbl", W_colortbl},
      {"pict", W_pict},
      {"shppict", W_shppict},
      {"field", W_field},
      {"fldrslt", W_fldrslt},
      {"listtable", W_listtable},
      {"list", W_list},
      {"listlevel", W_listlevel},
      {"leveltext", W_leveltext},
      {"listoverridetable", W_listoverridetable},
      {"listoverride", W_listoverride},
      {"pn", W_pn},
      {"result", W_result},
      {"header", W_header},
      {"headerl", W_headerl},
      {"headerr", W_headerr},
      {"headerf", W_headerf},
      {"footer", W_footer},
      {"footerl", W_footerl},
      {"footerr", W_footerr},
      {"footerf", W_footerf},
      // text that is not part of the body
      {"stylesheet", W_skipdest},
      {"info", W_skipdest},
      {"filetbl", W_skipdest},
      {"revtbl", W_skipdest},
      {"rsidtbl", W_skipdest},
      {"generator", W_skipdest},
      {"xmlnstbl", W_skipdest},
      {"themedata", W_skipdest},
      {"colorschememapping", W_skipdest},
      {"latentstyles", W_skipdest},
      {"datastore", W_skipdest},
      {"userprops", W_skipdest},
      {"docvar", W_skipdest},
      {"fldinst", W_skipdest},
      {"nonshppict", W_skipdest},
      {"footnote", W_skipdest},
      {"annotation", W_skipdest},
      {"atnid", W_skipdest},
      {"atnauthor", W_skipdest},
      {"xe", W_skipdest},
      {"tc", W_skipdest},
      {"txe", W_skipdest},
      {"objdata", W_skipdest},
      {"objclass", W_skipdest},
      {"shpinst", W_skipdest},
      {"shptxt", W_skipdest},
      {"template", W_skipdest},
      {"bkmkstart", W_skipdest},
      {"bkmkend", W_skipdest},
      {"pntext", W_skipdest},
      {"listtext", W_skipdest},
      {"pntxta", W_skipdest},
      {"pntxtb", W_skipdest},
      {"listname", W_skipdest},
      {"levelnumbers", W_skipdest},
      {"panose", W_skipdest},
      {"falt", W_skipdest},
      {"pgdsctbl", W_skipdest},
      {"mmathPr", W_skipdest},
      {"comment", W_skipdest},
      {"author", W_skipdest},
      {"title", W_skipdest},
      {"subject", W_skipdest},
      {"keywords", W_skipdest},
      {"operator", W_skipdest},
      {"company", W_skipdest},
      {"doccomm", W_skipdest},
      {"blipuid", W_skipdest},
      {"picprop", W_skipdest},
      {"protusertbl", W_skipdest},
      {"listpicture", W_skipdest},
      {"ftnsep", W_skipdest},
      {"ftnsepc", W_skipdest},
      {"aftnsep", W_skipdest},
      {"aftnsepc", W_skipdest},
      {"fchars", W_skipdest},
      {"lchars", W_skipdest},
      {"wgrffmtfilter", W_skipdest},
      {"nesttableprops", W_skipdest},
      {"ansicpg", W_ansicpg},
      {"deff", W_deff},
      {"f", W_f},
      {"fcharset", W_fcharset},
      {"cpg", W_cpg},
      {"red", W_red},
      {"green", W_green},
      {"blue", W_blue},
      {"titlepg", W_titlepg},
      {"listid", W_listid},
      {"levelnfc", W_levelnfc},
      {"levelnfcn", W_levelnfc},
      {"ls", W_ls},
      {"ilvl", W_ilvl},
      {"trowd", W_trowd},
      {"cellx", W_cellx},
      {"pngblip", W_pngblip},
      {"jpegblip", W_jpegblip},
      {"emfblip", W_otherpict},
      {"wmetafile", W_otherpict},
      {"dibitmap", W_otherpict},
      {"wbitmap", W_otherpict},
      {"macpict", W_otherpict},
      {"pmmetafile", W_otherpict},
      {"picw", W_picw},
      {"pich", W_pich},
      {"picwgoal", W_picwgoal},
      {"pichgoal", W_pichgoal},
      {"picscalex", W_picscalex},
      {"picscaley", W_picscaley},
      {"pnlvlblt", W_pnlvlblt},
      {"pnlvlbody", W_pnlvlbody},
      {"pnlvl", W_pnlvl},
      {"pndec", W_pndec},
      {"pnucltr", W_pnucltr},
      {"pnlcltr", W_pnlcltr},
      {"pnucrm", W_pnucrm},
      {"pnlcrm", W_pnlcrm},
      {"plain", W_plain},
      {"fs", W_fs},
      {"b", W_b},
      {"i", W_i},
      {"ulnone", W_ulnone},
      {"strike", W_strike},
      {"striked", W_strike},
      {"cf", W_cf},
      {"highlight", W_highlight},
      {"cb", W_highlight},
      {"chcbpat", W_highlight},
      {"super", W_super},
      {"sub", W_sub},
      {"nosupersub", W_nosupersub},
      {"v", W_v},
      {"u", W_u},
      {"uc", W_uc},
      {"pard", W_pard},
      {"par", W_par},
      {"sect", W_par},
      {"line", W_line},
      {"tab", W_tab},
      {"page", W_page},
      {"ql", W_ql},
      {"qc", W_qc},
      {"qr", W_qr},
      {"qj", W_qj},
      {"li", W_li},
      {"lin", W_li},
      {"ri", W_ri},
      {"rin", W_ri},
      {"fi", W_fi},
      {"sb", W_sb},
      {"sa", W_sa},
      {"intbl", W_intbl},
      {"cell", W_cell},
      {"nestcell", W_par},
      {"row", W_row},
      {"nestrow", W_par},
      {"pagebb", W_pagebb},
      {"emdash", W_emdash},
      {"endash", W_endash},
      {"bullet", W_bullet},
      {"lquote", W_lquote},
      {"rquote", W_rquote},
      {"ldblquote", W_ldblquote},
      {"rdblquote", W_rdblquote},
      {"emspace", W_emspace},
      {"enspace", W_enspace},
  };
  return table;
}

QTextListFormat::Style StyleForNfc(int nfc, int level, const QString& text) {
  switch (nfc) {
  case 0:
    return QTextListFormat::ListDecimal;
  case 1:
    return QTextListFormat::ListUpperRoman;
  case 2:
    return QTextListFormat::ListLowerRoman;
  case 3:
    return QTextListFormat::ListUpperAlpha;
  case 4:
    return QTextListFormat::ListLowerAlpha;
  case 23:
  case 255: {
    // The marker is in \leveltext after its length byte; the bullet fonts
    // (Symbol, Wingdings) give 'o' for a circle and a square from 0xA7.
    const QString marker = text.size() > 1 ? text.mid(1, 1) : QString();
    if (marker == QLatin1String("o") || marker == QChar(0x25E6) || marker == QChar(0x25CB))
      return QTextListFormat::ListCircle;
    if (marker == QChar(0x00A7) || marker == QChar(0xF0A7) || marker == QChar(0x25AA) ||
        marker == QChar(0x25A0))
      return QTextListFormat::ListSquare;
    if (marker.isEmpty() && level % 3 == 1)
      return QTextListFormat::ListCircle;
    return QTextListFormat::ListDisc;
  }
  default:
    return QTextListFormat::ListDecimal;
  }
}

QTextListFormat::Style StyleForPn(PnKind kind) {
  switch (kind) {
  case PnKind::Bullet:
    return QTextListFormat::ListDisc;
  case PnKind::UpperAlpha:
    return QTextListFormat::ListUpperAlpha;
  case PnKind::LowerAlpha:
    return QTextListFormat::ListLowerAlpha;
  case PnKind::UpperRoman:
    return QTextListFormat::ListUpperRoman;
  case PnKind::LowerRoman:
    return QTextListFormat::ListLowerRoman;
  default:
    return QTextListFormat::ListDecimal;
  }
}

} // namespace

RtfParser::RtfParser(QTextDocument* document, RtfReadResult* result) : m_result(result) {
  m_groups.reserve(64);
  m_groups.emplace_back();
  m_groups.back().dest = Dest::Skip; // nothing counts before the first brace
  m_sinks.push_back(std::make_unique<Sink>(document));
  m_ansiTable = RtfCodePageTable(1252);
}

RtfParser::~RtfParser() = default;

void RtfParser::pushGroup() {
  flush();
  m_skip = 0;
  m_star = false;
  Group copy = top();
  copy.ownsSink = false;
  if (m_groups.size() == 1)
    copy.dest = Dest::Body;
  m_groups.push_back(copy);
}

void RtfParser::popGroup() {
  flush();
  m_skip = 0;
  m_star = false;
  if (m_groups.size() <= 1)
    return;
  if (m_groups.size() == 2 && top().dest == Dest::Body && !top().ownsSink)
    finishBody(top().para); // the document's own closing brace
  const Group closed = m_groups.back();
  m_groups.pop_back();
  Group& parent = top();
  if (closed.dest == Dest::FontTable && parent.dest == Dest::FontTable)
    m_fontBeingRead = -1;
  if (closed.dest == Dest::Pict && parent.dest != Dest::Pict)
    endPicture();
  if (closed.dest == Dest::Pn && parent.dest != Dest::Pn) {
    parent.para.pn = closed.para.pn;
    parent.para.pnLevel = closed.para.pnLevel;
  }
  if (closed.dest == Dest::ListOverride && parent.dest == Dest::ListOverrideTable &&
      m_overrideLs != 0)
    m_overrides.insert(m_overrideLs, m_overrideId);
  if (closed.ownsSink)
    endHeader(closed.headerKind, closed.para);
}

void RtfParser::finishBody(const ParaProps& para) {
  if (m_finished)
    return;
  m_finished = true;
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

const QTextCharFormat& RtfParser::charFormat() {
  const CharProps& p = top().chr;
  if (m_cacheValid && p == m_cachedProps)
    return m_cachedFormat;
  QTextCharFormat f;
  const auto font = m_fonts.constFind(p.font);
  if (font != m_fonts.constEnd() && !font->name.isEmpty())
    f.setFontFamilies(QStringList{font->name});
  f.setFontPointSize(qBound(1, p.halfPoints, 3276) / 2.0);
  if (p.bold)
    f.setFontWeight(QFont::Bold);
  if (p.italic)
    f.setFontItalic(true);
  if (p.underline)
    f.setFontUnderline(true);
  if (p.strike)
    f.setFontStrikeOut(true);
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
  if (para.pageBreakBefore)
    f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
  return f;
}

RtfDocumentBuilder::ListRef RtfParser::listRef(const ParaProps& para) {
  RtfDocumentBuilder::ListRef ref;
  if (para.ls != 0) {
    const int level = qBound(0, para.ilvl, 8);
    ref.key = (qint64(para.ls) << 8) | level;
    int nfc = 23;
    QString text;
    const int listId = m_overrides.value(para.ls, 0);
    for (const ListDef& def : m_listDefs) {
      if (def.id == listId && level < int(def.levels.size())) {
        nfc = def.levels[level].nfc;
        text = def.levels[level].text;
        break;
      }
    }
    ref.format.setStyle(StyleForNfc(nfc, level, text));
    ref.format.setIndent(level + 1);
    return ref;
  }
  if (para.pn != PnKind::None) {
    Sink& s = sink();
    // Old-style numbering runs over consecutive paragraphs of one kind.
    const int kind = int(para.pn) * 16 + para.pnLevel;
    if (s.pnList == 0 || s.pnKind != kind) {
      s.pnList = -(++m_pnLists);
      s.pnKind = kind;
    }
    ref.key = s.pnList;
    ref.format.setStyle(StyleForPn(para.pn));
    ref.format.setIndent(qBound(1, para.pnLevel, 9));
    return ref;
  }
  sink().pnList = 0;
  return ref;
}

void RtfParser::endParagraph() {
  flush();
  Group& g = top();
  Sink& s = sink();
  s.builder.endParagraph(blockFormat(g.para), listRef(g.para), charFormat(), g.para.inTable);
  g.para.pageBreakBefore = false;
}

void RtfParser::setFont(int font) {
  Group& g = top();
  g.chr.font = font;
  const auto entry = m_fonts.constFind(font);
  g.codePage = entry != m_fonts.constEnd() && entry->codePage ? entry->codePage : nullptr;
}

void RtfParser::appendChar(char16_t c) {
  switch (top().dest) {
  case Dest::Body:
    if (!top().chr.hidden)
      sink().pending.append(QChar(c));
    break;
  case Dest::FontTable:
    if (c == ';') {
      if (m_fontBeingRead >= 0 || !m_fontName.isEmpty()) {
        FontEntry entry;
        entry.name = m_fontName.trimmed();
        const int page = m_fontCodePage       ? m_fontCodePage
                         : m_fontCharset >= 0 ? RtfCodePageForCharset(m_fontCharset)
                                              : 0;
        entry.codePage = page ? RtfCodePageTable(page) : nullptr;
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
  if (g.dest == Dest::Pict) {
    Picture& p = m_picture;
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
    const char16_t* table = g.codePage ? g.codePage : m_ansiTable;
    const qsizetype base = out.size();
    out.resize(base + length);
    QChar* dst = out.data() + base;
    for (qsizetype i = 0; i < length; ++i) {
      const unsigned char b = static_cast<unsigned char>(bytes[i]);
      dst[i] = b < 0x80 ? QChar(b) : QChar(table[b - 0x80]);
    }
    return;
  }
  if (g.dest == Dest::FontTable || g.dest == Dest::ColorTable || g.dest == Dest::LevelText) {
    const char16_t* table = m_ansiTable;
    for (qsizetype i = 0; i < length; ++i) {
      const unsigned char b = static_cast<unsigned char>(bytes[i]);
      appendChar(b < 0x80 ? char16_t(b) : table[b - 0x80]);
    }
  }
}

void RtfParser::byte(unsigned char value) {
  m_star = false;
  if (m_skip > 0) {
    --m_skip;
    return;
  }
  if (top().dest == Dest::Pict) {
    char hex[2];
    static const char digits[] = "0123456789abcdef";
    hex[0] = digits[value >> 4];
    hex[1] = digits[value & 15];
    text(hex, 2);
    return;
  }
  const char16_t* table = top().codePage ? top().codePage : m_ansiTable;
  appendChar(value < 0x80 ? char16_t(value) : table[value - 0x80]);
}

void RtfParser::binary(const char* bytes, qsizetype length) {
  m_star = false;
  if (m_skip > 0) {
    --m_skip;
    return;
  }
  if (top().dest != Dest::Pict)
    return;
  Picture& p = m_picture;
  const qsizetype room = m_maxPicture - p.data.size();
  if (length > room) {
    p.tooBig = true;
    return;
  }
  p.data.append(bytes, length);
}

void RtfParser::symbol(char c) {
  if (c == '*') {
    m_star = true;
    return;
  }
  m_star = false;
  if (m_skip > 0) {
    --m_skip;
    return;
  }
  switch (c) {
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
  if (m_sinks.size() > 1 || m_result->headersFooters.size() >= 64) {
    g.dest = Dest::Skip;
    return;
  }
  auto document = std::make_unique<QTextDocument>();
  document->setUndoRedoEnabled(false);
  auto part = std::make_unique<Sink>(document.get());
  part->ownDocument = std::move(document);
  m_sinks.push_back(std::move(part));
  g.ownsSink = true;
  g.headerKind = kind;
  g.para = ParaProps();
}

void RtfParser::endHeader(RtfHeaderKind kind, const ParaProps& para) {
  Sink& part = sink();
  part.builder.finish(blockFormat(para), RtfDocumentBuilder::ListRef(), charFormat());
  RtfHeaderFooter entry;
  entry.kind = kind;
  entry.content = QTextDocumentFragment(part.ownDocument.get());
  m_result->headersFooters.append(entry);
  m_sinks.pop_back();
}

void RtfParser::endPicture() {
  Picture p = std::move(m_picture);
  m_picture = Picture();
  if ((p.kind != Picture::Png && p.kind != Picture::Jpeg) || p.tooBig || p.data.isEmpty())
    return;
  QImage image;
  if (!image.loadFromData(p.data, p.kind == Picture::Png ? "PNG" : "JPEG") || image.isNull())
    return;
  const double sx = qBound(1, p.scalex, 1000) / 100.0;
  const double sy = qBound(1, p.scaley, 1000) / 100.0;
  // The goal size is in twips; without it the picture keeps its pixel size.
  double width = p.goalw > 0 ? p.goalw / 15.0 : image.width();
  double height = p.goalh > 0 ? p.goalh / 15.0 : image.height();
  width = qMin(width * sx, 4000.0);
  height = qMin(height * sy, 4000.0);
  flush();
  sink().builder.insertImage(image, width, height, top().para.inTable);
}

void RtfParser::word(const char* name, int param, bool hasParam) {
  const bool star = m_star;
  m_star = false;
  if (m_skip > 0) {
    --m_skip;
    return;
  }
  Group& g = top();
  const auto& table = WordTable();
  const auto found = table.find(std::string_view(name));
  int id = found == table.end() ? W_None : found->second;
  if (id == W_None && name[0] == 'u' && name[1] == 'l')
    id = -1; // the underline family: \ul, \uld, \ulwave...
  if (g.dest == Dest::Skip)
    return;
  if (star && id != W_pn && id != W_shppict && id != W_listtable && id != W_listoverridetable &&
      id != W_fldrslt && id != W_result) {
    // An optional destination we do not read is skipped with its content.
    flush();
    g.dest = Dest::Skip;
    return;
  }
  if (id == W_None)
    return;
  if (id == W_u) {
    appendUnicode(param);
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
    if (g.dest != Dest::Body) {
      g.dest = Dest::Skip;
      return;
    }
    startHeader(static_cast<RtfHeaderKind>(id - W_header));
    return;
  default:
    break;
  }

  switch (g.dest) {
  case Dest::FontTable:
    if (id == W_f) {
      m_fontBeingRead = param;
      m_fontName.clear();
      m_fontCharset = -1;
      m_fontCodePage = 0;
    } else if (id == W_fcharset) {
      m_fontCharset = param;
    } else if (id == W_cpg) {
      m_fontCodePage = param;
    }
    return;
  case Dest::ColorTable:
    if (id == W_red || id == W_green || id == W_blue) {
      (id == W_red ? m_red : id == W_green ? m_green : m_blue) = param;
      m_colorSet = true;
    }
    return;
  case Dest::Pict: {
    Picture& p = m_picture;
    switch (id) {
    case W_pngblip:
      p.kind = Picture::Png;
      break;
    case W_jpegblip:
      p.kind = Picture::Jpeg;
      break;
    case W_otherpict:
      p.kind = Picture::Other;
      break;
    case W_picw:
      p.picw = param;
      break;
    case W_pich:
      p.pich = param;
      break;
    case W_picwgoal:
      p.goalw = param;
      break;
    case W_pichgoal:
      p.goalh = param;
      break;
    case W_picscalex:
      p.scalex = param;
      break;
    case W_picscaley:
      p.scaley = param;
      break;
    default:
      break;
    }
    return;
  }
  case Dest::ListTable:
    if (id == W_list && m_listDefs.size() < 1024) {
      m_listDefs.emplace_back();
      g.dest = Dest::List;
    }
    return;
  case Dest::List:
    if (id == W_listlevel && !m_listDefs.empty()) {
      if (m_listDefs.back().levels.size() < 9)
        m_listDefs.back().levels.emplace_back();
      g.dest = Dest::ListLevel;
    } else if (id == W_listid && !m_listDefs.empty()) {
      m_listDefs.back().id = param;
    }
    return;
  case Dest::ListLevel:
    if (id == W_levelnfc && !m_listDefs.empty() && !m_listDefs.back().levels.empty())
      m_listDefs.back().levels.back().nfc = param;
    else if (id == W_leveltext)
      g.dest = Dest::LevelText;
    return;
  case Dest::ListOverrideTable:
    if (id == W_listoverride) {
      g.dest = Dest::ListOverride;
      m_overrideId = 0;
      m_overrideLs = 0;
    }
    return;
  case Dest::ListOverride:
    if (id == W_listid)
      m_overrideId = param;
    else if (id == W_ls)
      m_overrideLs = param;
    return;
  case Dest::Pn:
    switch (id) {
    case W_pnlvlblt:
      g.para.pn = PnKind::Bullet;
      g.para.pnLevel = 1;
      break;
    case W_pnlvlbody:
      g.para.pn = PnKind::Decimal;
      g.para.pnLevel = 1;
      break;
    case W_pnlvl:
      g.para.pn = PnKind::Decimal;
      g.para.pnLevel = qBound(1, param, 9);
      break;
    case W_pndec:
    case W_pnucltr:
    case W_pnlcltr:
    case W_pnucrm:
    case W_pnlcrm:
      if (g.para.pn != PnKind::Bullet)
        g.para.pn = static_cast<PnKind>(int(PnKind::Decimal) + (id - W_pndec));
      break;
    default:
      break;
    }
    return;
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
  case W_field:
  case W_fldrslt:
  case W_result:
    break; // their content is ordinary text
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
  case W_ls:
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
  flush();
  finishBody(top().para);
}

} // namespace rtfparse
