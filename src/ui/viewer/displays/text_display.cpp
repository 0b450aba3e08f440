#include "ui/viewer/displays/text_display.h"

#include "core/text/windows1252.h"
#include "ui/richtext/rich_edit.h"
#include "ui/richtext/rich_text_panel.h"
#include "ui/viewer/displays/document_file.h"

QWidget* TextDisplay::widget() const {
  return &m_panel;
}

Result TextDisplay::load(const QString& path) {
  RichEdit* edit = m_panel.richEdit();
  edit->setPlainTextMode(true);
  QByteArray bytes;
  if (Result read = ReadDocumentFile(path, bytes); !read)
    return read;
  edit->setPlainText(DecodeTextFile(bytes));
  return Result::success();
}
