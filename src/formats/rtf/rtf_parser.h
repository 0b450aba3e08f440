#pragma once

#include "formats/pictures/picture_budget.h"
#include "formats/rtf/rtf_document_builder.h"
#include "formats/rtf/rtf_reader.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QTextCharFormat>

#include <memory>
#include <vector>

class QTextDocument;

namespace rtfparse {

// What the bytes of the current group mean.
enum class Dest : quint8 {
  Body,
  Skip,
  FontTable,
  ColorTable,
  Pict,
  ListTable,
  List,
  ListLevel,
  LevelText,
  ListOverrideTable,
  ListOverride,
  Pn,
  FieldInstruction,  // \fldinst: read for SYMBOL, never shown
  ShapeProperty,     // {\sp ...} of a shape
  ShapePropertyName, // {\sn ...}
  DrawingObject,     // old-style {\*\do ...}: only its text box is read
};

struct CharProps {
  int font = -1;
  int halfPoints = 24;
  int fg = 0;
  int bg = 0;
  int vertical = 0; // 1: superscript, 2: subscript
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  bool hidden = false;
  bool operator==(const CharProps&) const = default;
};

enum class PnKind : quint8 {
  None,
  Bullet,
  Decimal,
  UpperAlpha,
  LowerAlpha,
  UpperRoman,
  LowerRoman
};

struct ParaProps {
  int align = 0; // 0 left, 1 centre, 2 right, 3 justified
  int li = 0;
  int ri = 0;
  int fi = 0;
  int sb = 0;
  int sa = 0;
  int sl = 0; // line spacing: twips, or 240ths of a line with slmult
  bool slmult = false;
  int ls = 0;
  int ilvl = 0;
  PnKind pn = PnKind::None;
  int pnLevel = 0;
  bool inTable = false;
  bool pageBreakBefore = false;
};

struct Group {
  CharProps chr;
  ParaProps para;
  Dest dest = Dest::Body;
  int uc = 1;
  const char16_t* codePage = nullptr;
  bool symbol = false; // text in the Symbol font
  bool ownsSink = false;
  // Nothing read yet in this group: only here does \* mark a destination.
  bool fresh = true;
  bool textBox = false; // the text of a shape or text box, set apart as paragraphs
  RtfHeaderKind headerKind = RtfHeaderKind::Header;
};

// A field being read: its instruction, and whether its result showed text.
struct FieldState {
  size_t depth = 0; // size of the group stack inside the field's group
  QString instruction;
  qint64 resultStart = -1; // body characters before the result, -1 before \fldrslt
};

struct FontEntry {
  QString name;
  const char16_t* codePage = nullptr;
  bool symbol = false;
};

struct ListLevelDef {
  int nfc = 0;
  QString text;
};

struct ListDef {
  int id = 0;
  std::vector<ListLevelDef> levels;
};

struct Picture {
  enum Kind { None, Png, Jpeg, Wmf, Emf, Dib, Other } kind = None;
  QByteArray data;
  int nibble = -1;
  bool tooBig = false;
  int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
};

// The body and each header or footer are laid out in their own document.
struct Sink {
  std::unique_ptr<QTextDocument> ownDocument;
  RtfDocumentBuilder builder;
  QString pending;
  bool pendingBreak = false;
  qint64 pnList = 0; // the old-style list running in this part
  int pnKind = 0;
  explicit Sink(QTextDocument* document,
                const QString& pictureNamePrefix = QStringLiteral("rtfpict:"))
      : builder(document, pictureNamePrefix) {}
};

// The RTF state machine: fed tokens by the reader, it keeps the group stack
// and the tables of the file header, and drives the document builder.
class RtfParser {
public:
  RtfParser(QTextDocument* document, RtfReadResult* result);
  ~RtfParser();

  void pushGroup();
  void popGroup();
  void text(const char* bytes, qsizetype length);
  void byte(unsigned char value);
  void symbol(char c);
  void word(const char* name, int param, bool hasParam);
  void binary(const char* bytes, qsizetype length);
  void setMaxPictureBytes(qsizetype bytes) { m_maxPicture = bytes; }
  void finish();

private:
  Group& top() { return m_groups.back(); }
  Sink& sink() { return *m_sinks.back(); }
  void flush();
  void appendChar(char16_t c);
  void appendUnicode(int value);
  const QTextCharFormat& charFormat();
  QTextBlockFormat blockFormat(const ParaProps& para) const;
  RtfDocumentBuilder::ListRef listRef(const ParaProps& para);
  void endParagraph();
  void setFont(int font);
  void startHeader(RtfHeaderKind kind);
  void endHeader(RtfHeaderKind kind, const ParaProps& para);
  void endPicture();
  void insertMetafile(Picture& p);
  void startTextBox();
  void finishField(const FieldState& field);
  void finishBody(const ParaProps& para);
  bool bodyWord(int id, int param, bool hasParam);
  void tableWord(Group& g, int id, int param);

  std::vector<Group> m_groups;
  std::vector<std::unique_ptr<Sink>> m_sinks;
  RtfReadResult* m_result;
  int m_skip = 0; // characters still to drop after \uN
  bool m_star = false;
  int m_ansiCodePage = 1252;
  const char16_t* m_ansiTable = nullptr;
  int m_defaultFont = -1;

  QHash<int, FontEntry> m_fonts;
  int m_fontBeingRead = -1;
  int m_fontCharset = -1;
  int m_fontCodePage = 0;
  QString m_fontName;
  QList<QColor> m_colors;
  int m_red = 0, m_green = 0, m_blue = 0;
  bool m_colorSet = false;

  std::vector<ListDef> m_listDefs;
  QHash<int, int> m_overrides; // \ls number to \listid
  int m_overrideId = 0, m_overrideLs = 0;

  QList<int> m_rowEdges;
  Picture m_picture;
  qsizetype m_maxPicture = 32 * 1024 * 1024;
  PictureBudget m_budget;
  std::vector<FieldState> m_fields;
  qint64 m_bodyChars = 0; // characters put into the body so far
  QString m_shapePropertyName;

  CharProps m_cachedProps;
  QTextCharFormat m_cachedFormat;
  bool m_cacheValid = false;
  bool m_finished = false;
  qint64 m_pnLists = 0;
};

} // namespace rtfparse
