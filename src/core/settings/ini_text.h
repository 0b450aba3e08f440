#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The text of an INI file, read and changed as the Windows profile functions
// do it:
// - sections and keys match without regard to case; blanks (spaces, tabs)
//   around section names, keys and values are ignored;
// - one pair of double quotes around a whole value is dropped on reading;
// - a line starting with ';' (after blanks) is a comment; '#' is not;
// - on a section line, what follows ']' is ignored; a line with '[' but no
//   ']' is neither a section nor a key;
// - lines before the first section and lines without '=' are no keys;
// - the first of duplicate keys wins, and a section that appears again adds
//   nothing: only its first appearance is read or written;
// - at most 2047 characters of a value are read.
// A change touches one line or adds lines; every other character of the text,
// line endings included, stays as it was. New lines end with CR LF.
class IniText {
public:
  static constexpr int MaxValueLength = 2047;

  IniText() = default;
  explicit IniText(const QString& text);

  bool contains(const QString& section, const QString& key) const;
  QString value(const QString& section, const QString& key,
                const QString& defaultValue = QString()) const;
  QList<QPair<QString, QString>> sectionEntries(const QString& section) const;

  // Replaces the value where the key stands, or adds the key at the end of its
  // section (after its last non-blank line), or the section at the end of the
  // text. CR and LF in any argument become spaces: a value is one line.
  void setValue(const QString& section, const QString& key, const QString& value);
  // True when a line was removed.
  bool removeKey(const QString& section, const QString& key);

  QString text() const;

private:
  struct Line {
    QString content; // without its line ending
    QString ending;  // "\r\n", "\n", "\r" or "" for a last line without one
  };
  struct Span {
    int header = -1; // line of the section's first appearance
    int end = -1;    // first line after it (next section header or end of text)
  };
  Span findSection(const QString& section) const;
  int findKey(const Span& span, const QString& key) const;

  QList<Line> m_lines;
};
