#include "formats/rtf/rtf_control_words.h"
#include "formats/rtf/rtf_parser.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

// The parts of the parser that read the tables at the head of a file (fonts,
// colours, lists) and the pictures.

namespace rtfparse {

namespace {

// A scanned A4 page at 300 dpi is under 9 million pixels.
constexpr qint64 kMaxPicturePixels = 40'000'000;
constexpr qint64 kMaxDocumentPixels = 120'000'000;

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

void RtfParser::endPicture() {
  Picture p = std::move(m_picture);
  m_picture = Picture();
  if ((p.kind != Picture::Png && p.kind != Picture::Jpeg) || p.tooBig || p.data.isEmpty())
    return;
  // The header is read first: a few bytes may announce a picture that
  // would take gigabytes once decoded.
  QBuffer buffer(&p.data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, p.kind == Picture::Png ? "PNG" : "JPEG");
  const QSize size = reader.size();
  const qint64 pixels = qint64(size.width()) * size.height();
  if (size.isEmpty() || pixels > kMaxPicturePixels || m_picturePixels + pixels > kMaxDocumentPixels)
    return;
  QImage image;
  if (!reader.read(&image) || image.isNull())
    return;
  m_picturePixels += pixels;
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

void RtfParser::tableWord(Group& g, int id, int param) {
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
  default:
    return;
  }
}

} // namespace rtfparse
