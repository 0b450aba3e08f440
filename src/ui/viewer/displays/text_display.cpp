/*
 * Shows a file's bytes as plain text in the shared rich edit. The file is read up to
 * kMaxShownTextBytes, decoded by DecodeTextFile, placed in a new document with a note when it was
 * cut, and installed in place of the previous one. selectedText reads the same edit the RTF
 * display uses.
 */
#include "ui/viewer/displays/text_display.h"

#include "core/text/windows1252.h"
#include "ui/richtext/rich_edit.h"
#include "ui/richtext/rich_text_panel.h"
#include "ui/viewer/displays/document_file.h"
#include "ui/viewer/displays/rich_displays.h"

#include <QTextCursor>
#include <QTextDocument>

QWidget* TextDisplay::widget() const {
  return &m_panel;
}

QString TextDisplay::selectedText() const {
  return SelectedTextOf(*m_panel.richEdit());
}

Result TextDisplay::load(const QString& path) {
  RichEdit* edit = m_panel.richEdit();
  // Plain-text mode is set before reading, so the edit stays in that mode even when the read
  // fails.
  edit->setPlainTextMode(true);
  QByteArray bytes;
  bool cut = false;
  if (Result read = ReadDocumentFile(path, bytes, kMaxShownTextBytes, &cut); !read)
    return read;
  // A fresh document: nothing of the previous one (bold, a font) carries
  // over into the text.
  QTextDocument* document = NewDisplayDocument(edit);
  document->setPlainText(DecodeTextFile(bytes));
  if (cut)
    AppendDisplayNote(document, CutNote(kMaxShownTextBytes));
  InstallDisplayDocument(edit, document);
  return Result::success();
}
