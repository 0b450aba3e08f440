#include "ui/viewer/displays/rich_displays.h"

#include "formats/rtf/rtf_reader.h"
#include "ui/richtext/rich_edit.h"
#include "ui/richtext/rich_text_panel.h"
#include "ui/viewer/displays/document_file.h"
#include "ui/web/safe_text_browser.h"

QWidget* RtfDisplay::widget() const {
  return &m_panel;
}

Result RtfDisplay::load(const QString& path) {
  RichEdit* edit = m_panel.richEdit();
  edit->setPlainTextMode(false);
  QByteArray bytes;
  if (Result read = ReadDocumentFile(path, bytes); !read)
    return read;
  // The reader fills a fresh document off screen, so the edit lays the text
  // out once rather than as it grows.
  auto* document = new QTextDocument(edit);
  document->setDefaultFont(edit->font());
  ReadRtf(bytes, document);
  // The edit deletes a document it made itself; one of ours we delete.
  QTextDocument* old = edit->document();
  const bool ours = old && old->parent() == edit;
  edit->setDocument(document);
  if (ours)
    delete old;
  edit->moveCursor(QTextCursor::Start);
  return Result::success();
}

HtmlDisplay::HtmlDisplay(QWidget* parent) : m_browser(new SafeTextBrowser(parent)) {
  m_browser->setObjectName(QStringLiteral("WebBrowser1"));
}

QWidget* HtmlDisplay::widget() const {
  return m_browser;
}

Result HtmlDisplay::load(const QString& path) {
  if (Result readable = CheckReadable(path); !readable)
    return readable;
  return m_browser->loadPage(path);
}
