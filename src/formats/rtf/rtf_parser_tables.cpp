/*
 * Turns the control words met inside font, colour, list, list-override, picture, shape-property,
 * drawing-object and old-style numbering groups into parser state, and turns finished pictures and
 * SYMBOL fields into document content. tableWord is the entry point for those groups: it records
 * values in members such as m_picture, m_listDefs and the font and colour fields, and switches the
 * current group's destination when a word such as \list or \sn opens a new kind of content.
 * endPicture hands bitmaps to the decoding allowance and metafiles to insertMetafile, which leaves
 * a placeholder box and queues the data in the result. listRef later reads m_listDefs and
 * m_overrides to give each paragraph a list key and style.
 */
#include "formats/rtf/rtf_codepages.h"
#include "formats/rtf/rtf_control_words.h"
#include "formats/rtf/rtf_parser.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>

// The parts of the parser that read the tables at the head of a file (fonts,
// colours, lists) and the pictures.

namespace rtfparse {

namespace {

// Metafiles waiting for a renderer, at most; more are left as boxes.
constexpr int kMaxMetafiles = 256;

// A device-independent bitmap (\dibitmap) is a BMP file without its
// 14-byte file header: the header is rebuilt so that Qt can read it.
QByteArray BmpFromDib(const QByteArray& dib) {
  if (dib.size() < 16)
    return QByteArray();
  // Little-endian reads; every offset used below lies inside the first headerSize bytes, and
  // headerSize is checked to fit in the data.
  const auto u32 = [&dib](int at) {
    return quint32(quint8(dib[at])) | quint32(quint8(dib[at + 1])) << 8 |
           quint32(quint8(dib[at + 2])) << 16 | quint32(quint8(dib[at + 3])) << 24;
  };
  const auto u16 = [&dib](int at) { return quint16(quint8(dib[at]) | quint8(dib[at + 1]) << 8); };
  // Header sizes from 12 (core header) to 124 are accepted; anything else, or a header longer than
  // the data, yields an empty array.
  const quint32 headerSize = u32(0);
  if (headerSize < 12 || headerSize > 124 || headerSize > quint32(dib.size()))
    return QByteArray();
  quint32 paletteBytes = 0;
  // For headers of 40 bytes or more the palette has 4-byte entries: the used-colour count at
  // offset 32 when it is 1–256, else 2^bits entries for 8 bits or fewer, e.g. 8 bits with a zero
  // count gives 1024 bytes.
  if (headerSize >= 40) {
    const quint16 bits = u16(14);
    const quint32 used = u32(32);
    if (used > 0 && used <= 256)
      paletteBytes = used * 4;
    else if (bits <= 8)
      paletteBytes = (1u << bits) * 4;
    // Only the 40-byte header is followed by separate colour masks; the larger headers hold them
    // inside.
    if (headerSize == 40 && u32(16) == 3) // BI_BITFIELDS: three masks follow
      paletteBytes += 12;
  } else {
    // A 12-byte core header keeps its bit count at offset 10 and uses 3-byte palette entries.
    const quint16 bits = u16(10);
    if (bits <= 8)
      paletteBytes = (1u << bits) * 3;
  }
  // Pixel data starts after file header, info header and palette: an 8-bit image with a 40-byte
  // header and a full palette gives 14 + 40 + 1024 = 1078.
  const quint32 offset = 14 + headerSize + paletteBytes;
  QByteArray bmp("BM");
  // The rebuilt file header is "BM", the total file size, four reserved zero bytes and the pixel
  // offset, each 32-bit value little-endian.
  const quint32 total = quint32(dib.size()) + 14;
  for (quint32 v : {total, 0u, offset})
    for (int i = 0; i < 4; ++i)
      bmp.append(char((v >> (8 * i)) & 0xFF));
  return bmp + dib;
}

// Windows metafiles as the RTF holds them lack the 22-byte "placeable"
// header that says their size; one is written from the picture's size
// (hundredths of millimetre) so that a renderer draws it at its own shape.
QByteArray PlaceableWmf(const QByteArray& wmf, int widthHimetric, int heightHimetric) {
  // Data that already begins with the four bytes this function writes first (the words 0xCDD7,
  // 0x9AC6 in little-endian order) is passed through, so a header is never added twice.
  if (wmf.startsWith("\xD7\xCD\xC6\x9A"))
    return wmf;
  const int units = 1440; // per inch
  // Hundredths of a millimetre become 1440ths of an inch, e.g. 2540 becomes 1440; the clamp keeps
  // each value positive and within a signed 16-bit word.
  const int right = qBound(1, int(qint64(widthHimetric) * units / 2540), 32767);
  const int bottom = qBound(1, int(qint64(heightHimetric) * units / 2540), 32767);
  // Ten little-endian words make 20 bytes; their XOR, appended last, brings the header to 22
  // bytes.
  const quint16 words[] = {0xCDD7, 0x9AC6, 0, 0, 0, quint16(right), quint16(bottom), units, 0, 0};
  quint16 checksum = 0;
  QByteArray header;
  for (quint16 w : words) {
    checksum ^= w;
    header.append(char(w & 0xFF));
    header.append(char(w >> 8));
  }
  header.append(char(checksum & 0xFF));
  header.append(char(checksum >> 8));
  return header + wmf;
}

// Maps a \levelnfc number and the level's \leveltext to a Qt list style; numbering formats not
// handled here read as decimal.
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
  // 23 and 255 both read as bullets; which bullet depends on the one character after the length
  // character, e.g. a marker of 'o' gives ListCircle.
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
    // With no marker, levels 1, 4 and 7 get circles and the rest discs, so nested bullet levels
    // alternate.
    if (marker.isEmpty() && level % 3 == 1)
      return QTextListFormat::ListCircle;
    return QTextListFormat::ListDisc;
  }
  default:
    return QTextListFormat::ListDecimal;
  }
}

// Maps old-style \pn kinds to Qt list styles; Decimal and any kind not listed give decimal
// numbers.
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

// Gives the list a paragraph belongs to: a key shared by the paragraphs of one list and the format
// for its items. \ls numbering wins over old-style \pn; a paragraph with neither gets a default
// ListRef and ends any running \pn list.
RtfDocumentBuilder::ListRef RtfParser::listRef(const ParaProps& para) {
  RtfDocumentBuilder::ListRef ref;
  if (para.ls != 0) {
    const int level = qBound(0, para.ilvl, 8);
    // The key packs the override number above the level, e.g. \ls2 with \ilvl1 gives (2 << 8) | 1
    // = 513, so each level of one list is its own Qt list; \ilvl outside 0–8 is clamped first.
    ref.key = (qint64(para.ls) << 8) | level;
    int nfc = 23;
    QString text;
    // An \ls with no override entry maps to list id 0; when no definition with that id has the
    // level, nfc stays 23 with empty text and the item shows as a bullet.
    const int listId = m_overrides.value(para.ls, 0);
    for (const ListDef& def : m_listDefs) {
      if (def.id == listId && level < int(def.levels.size())) {
        nfc = def.levels[level].nfc;
        text = def.levels[level].text;
        break;
      }
    }
    ref.format.setStyle(StyleForNfc(nfc, level, text));
    // Indent level + 1 is what the writer turns back into \ilvl, so the level survives a save.
    ref.format.setIndent(level + 1);
    return ref;
  }
  if (para.pn != PnKind::None) {
    Sink& s = sink();
    // Old-style numbering runs over consecutive paragraphs of one kind.
    const int kind = int(para.pn) * 16 + para.pnLevel;
    if (s.pnList == 0 || s.pnKind != kind) {
      // Old-style lists take keys -1, -2, … from a counter, keeping them apart from the
      // non-negative keys a positive \ls gives.
      s.pnList = -(++m_pnLists);
      s.pnKind = kind;
    }
    ref.key = s.pnList;
    ref.format.setStyle(StyleForPn(para.pn));
    ref.format.setIndent(qBound(1, para.pnLevel, 9));
    return ref;
  }
  // Clearing the run here means a \pn paragraph after an unnumbered one starts a new list instead
  // of continuing the earlier one.
  sink().pnList = 0;
  return ref;
}

void RtfParser::endPicture() {
  // m_picture is reset before any return so the next \pict group starts from defaults.
  Picture p = std::move(m_picture);
  m_picture = Picture();
  if (p.tooBig) {
    ++m_result->picturesLeftOut;
    return;
  }
  // Pictures with no data or of an unsupported kind are dropped without being counted.
  if (p.data.isEmpty() || p.kind == Picture::None || p.kind == Picture::Other)
    return;
  if (p.kind == Picture::Wmf || p.kind == Picture::Emf) {
    insertMetafile(p);
    return;
  }
  // The allowance keeps running totals; the differences across this one decode give what it
  // refused or reduced for this picture.
  const int refusedBefore = m_budget.refused();
  const int reducedBefore = m_budget.reduced();
  const QImage image = p.kind == Picture::Dib
                           ? m_budget.decode(BmpFromDib(p.data), "BMP")
                           : m_budget.decode(p.data, p.kind == Picture::Png ? QByteArray("PNG")
                                                                            : QByteArray("JPEG"));
  m_result->picturesLeftOut += m_budget.refused() - refusedBefore;
  m_result->picturesReduced += m_budget.reduced() - reducedBefore;
  if (image.isNull())
    return;
  // \picscalex and \picscaley are percentages clamped to 1–1000, e.g. 50 gives 0.5.
  const double sx = qBound(1, p.scalex, 1000) / 100.0;
  const double sy = qBound(1, p.scaley, 1000) / 100.0;
  // The goal size is in twips; without it the picture keeps its pixel size
  // (as announced, even when the allowance had it decoded smaller).
  const bool reduced = m_budget.reduced() != reducedBefore;
  // Twips become pixels at 15 per pixel, e.g. \picwgoal1440 gives 96.
  double width = p.goalw > 0 ? p.goalw / 15.0 : reduced && p.picw > 0 ? p.picw : image.width();
  double height = p.goalh > 0 ? p.goalh / 15.0 : reduced && p.pich > 0 ? p.pich : image.height();
  // Each side is capped at 4000 pixels after scaling, e.g. a 3000-pixel width at \picscalex200
  // shows 4000 wide.
  width = qMin(width * sx, 4000.0);
  height = qMin(height * sy, 4000.0);
  // Pending text is flushed first so the picture lands after it.
  flush();
  sink().builder.insertImage(image, width, height, top().para.inTable);
}

// Inserts a metafile as a 1×1 grey image shown at the picture's size and queues its data in
// m_result->metafiles under the same resource name, for a renderer to replace.
void RtfParser::insertMetafile(Picture& p) {
  const double sx = qBound(1, p.scalex, 1000) / 100.0;
  const double sy = qBound(1, p.scaley, 1000) / 100.0;
  // A metafile's own size is in hundredths of a millimetre.
  double width = p.goalw > 0 ? p.goalw / 15.0 : p.picw * 96.0 / 2540.0;
  double height = p.goalh > 0 ? p.goalh / 15.0 : p.pich * 96.0 / 2540.0;
  width = qBound(1.0, width * sx, 4000.0);
  height = qBound(1.0, height * sy, 4000.0);
  // With neither \picwgoal nor \picw, both sides become 64 pixels, whatever the height words say.
  if (p.goalw <= 0 && p.picw <= 0)
    width = height = 64.0;
  // A pale box of the picture's size holds its place until it is rendered.
  QImage box(1, 1, QImage::Format_RGB32);
  box.fill(QColor(0xF0, 0xF0, 0xF0));
  flush();
  const QString name = sink().builder.insertImage(box, width, height, top().para.inTable);
  // Past the cap the box is still inserted but nothing is queued, so it stays a box.
  if (m_result->metafiles.size() >= kMaxMetafiles)
    return;
  RtfMetafile metafile;
  metafile.resourceName = name;
  if (p.kind == Picture::Wmf) {
    metafile.kind = RtfMetafile::Kind::Wmf;
    // The placeable header wants hundredths of a millimetre; a missing \picw or \pich is taken
    // back from the shown size, the reverse of the conversion above.
    metafile.data = PlaceableWmf(p.data, p.picw > 0 ? p.picw : int(width * 2540 / 96),
                                 p.pich > 0 ? p.pich : int(height * 2540 / 96));
  } else {
    metafile.kind = RtfMetafile::Kind::Emf;
    metafile.data = std::move(p.data);
  }
  m_result->metafiles.append(std::move(metafile));
}

// Starts a drawing object's text box: the current group now feeds the body, and the paragraph
// before it is closed only when it holds something, so no empty paragraph is left.
void RtfParser::startTextBox() {
  Group& g = top();
  g.dest = Dest::Body;
  g.textBox = true;
  // The box's text comes as paragraphs of its own where it is anchored.
  flush();
  if (sink().builder.blockHasContent())
    endParagraph();
  // Box paragraphs start from default paragraph properties instead of those in effect where the
  // box is anchored.
  g.para = ParaProps();
}

void RtfParser::finishField(const FieldState& field) {
  // Word inserts symbols as SYMBOL fields whose result is often empty: the
  // character is then taken from the instruction.
  static const QRegularExpression symbolField(
      QStringLiteral("^\\s*SYMBOL\\s+(0x[0-9a-f]+|\\d+)(.*)$"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  // m_bodyChars past resultStart means the result already produced text, which would show the
  // symbol twice.
  if (field.resultStart >= 0 && m_bodyChars > field.resultStart)
    return;
  const QRegularExpressionMatch match = symbolField.match(field.instruction);
  if (!match.hasMatch() || top().dest != Dest::Body)
    return;
  bool ok = false;
  const QString number = match.captured(1);
  // A "0x" prefix means hex: "SYMBOL 0x41" gives 65 and, with no font switch, 'A'.
  const uint code = number.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                        ? number.mid(2).toUInt(&ok, 16)
                        : number.toUInt(&ok, 10);
  if (!ok || code == 0 || code > 0xFFFF)
    return;
  static const QRegularExpression fontSwitch(QStringLiteral("\\\\f\\s*(?:\"([^\"]*)\"|(\\S+))"));
  const QRegularExpressionMatch font = fontSwitch.match(match.captured(2));
  // Only one of the two groups matches, quoted or bare, so joining them gives the name, e.g. \f
  // "Symbol" gives Symbol.
  const QString fontName = font.hasMatch() ? font.captured(1) + font.captured(2) : QString();
  const bool unicode = match.captured(2).contains(QLatin1String("\\u"));
  char16_t c = 0;
  if (fontName.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0) {
    // Symbol codes may come as a byte or in the F020–F0FF range; both use the low byte, so 0xF0B7
    // and 0xB7 give the same character.
    if (code < 0x100 || (code >= 0xF020 && code <= 0xF0FF))
      c = RtfSymbolToUnicode(static_cast<unsigned char>(code & 0xFF));
  } else if (fontName.contains(QLatin1String("ding"), Qt::CaseInsensitive)) {
    return; // Wingdings and the like have no Unicode reading we could trust
  } else if (unicode || code >= 0x100) {
    c = char16_t(code);
  } else {
    c = code < 0x80 ? char16_t(code) : m_ansiTable[code - 0x80];
  }
  // Zero means no mapping, and a lone surrogate cannot stand for a character.
  if (c == 0 || QChar::isSurrogate(c))
    return;
  appendChar(c);
}

// Handles a control word inside a table-like destination, chosen by the group's dest; words a
// destination does not use are ignored. Changing g.dest affects only this group, so a nested \list
// or \listlevel group gets its own destination while the enclosing group keeps its own.
void RtfParser::tableWord(Group& g, int id, int param) {
  switch (g.dest) {
  case Dest::FontTable:
    if (id == W_f) {
      // \f starts a new font entry and clears what the previous one left, with -1 marking a
      // charset not given.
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
    case W_wmetafile:
      p.kind = Picture::Wmf;
      break;
    case W_emfblip:
      p.kind = Picture::Emf;
      break;
    case W_dibitmap:
      p.kind = Picture::Dib;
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
    // At most 1024 list definitions are kept; past that, \list leaves the group as ListTable, so
    // its contents are ignored.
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
    // \levelnfc applies to the level most recently added; \leveltext switches the group to
    // LevelText.
    if (id == W_levelnfc && !m_listDefs.empty() && !m_listDefs.back().levels.empty())
      m_listDefs.back().levels.back().nfc = param;
    else if (id == W_leveltext)
      g.dest = Dest::LevelText;
    return;
  case Dest::ListOverrideTable:
    // Each \listoverride resets the pending id and \ls number, so an override lacking one has 0
    // rather than the previous override's value.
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
  case Dest::ShapeProperty:
    // \sn starts collecting a property name; the following \sv then either shows its value as body
    // content or skips it.
    if (id == W_sn) {
      g.dest = Dest::ShapePropertyName;
      m_shapePropertyName.clear();
    } else if (id == W_sv) {
      // The one property whose value we show: a floating picture.
      g.dest = m_shapePropertyName.trimmed() == QLatin1String("pib") ? Dest::Body : Dest::Skip;
    }
    return;
  case Dest::DrawingObject:
    if (id == W_dptxbxtext)
      startTextBox();
    return;
  case Dest::Pn:
    switch (id) {
    // \pnlvlblt and \pnlvlbody set level 1; \pnlvl takes its level from the parameter, clamped to
    // 1–9.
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
      // Relies on \pndec, \pnucltr, \pnlcltr, \pnucrm and \pnlcrm having consecutive ids in the
      // order of PnKind from Decimal on; a bullet keeps its kind.
      if (g.para.pn != PnKind::Bullet)
        g.para.pn = static_cast<PnKind>(int(PnKind::Decimal) + (id - W_pndec));
      break;
    default:
      break;
    }
    return;
  default:
    return;
  }
}

} // namespace rtfparse
