#include "ui/viewer/displays/rich_displays.h"

#include "formats/rtf/rtf_reader.h"
#include "platform/word/metafile_renderer.h"
#include "ui/richtext/rich_edit.h"
#include "ui/richtext/rich_text_panel.h"
#include "ui/viewer/displays/document_file.h"
#include "ui/web/safe_text_browser.h"

#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>

QTextDocument* NewDisplayDocument(RichEdit* edit) {
  auto* document = new QTextDocument(edit);
  document->setDefaultFont(edit->font());
  document->setUndoRedoEnabled(false);
  return document;
}

void InstallDisplayDocument(RichEdit* edit, QTextDocument* document) {
  document->setUndoRedoEnabled(true);
  // The edit deletes a document it made itself; one of ours we delete.
  QTextDocument* old = edit->document();
  const bool ours = old && old->parent() == edit && old != document;
  edit->setDocument(document);
  if (ours)
    delete old;
  edit->setCurrentCharFormat(QTextCharFormat());
  edit->moveCursor(QTextCursor::Start);
}

void AppendDisplayNote(QTextDocument* document, const QString& note) {
  QTextCursor cursor(document);
  cursor.movePosition(QTextCursor::End);
  QTextCharFormat format;
  format.setForeground(QColor(0xA0, 0x00, 0x00));
  format.setFontItalic(true);
  cursor.insertBlock(QTextBlockFormat(), format);
  cursor.insertText(note, format);
}

QWidget* RtfDisplay::widget() const {
  return &m_panel;
}

Result RtfDisplay::load(const QString& path) {
  RichEdit* edit = m_panel.richEdit();
  edit->setPlainTextMode(false);
  QByteArray bytes;
  bool cut = false;
  if (Result read = ReadDocumentFile(path, bytes, kMaxShownRtfBytes, &cut); !read)
    return read;
  // The reader fills a fresh document off screen, so the edit lays the text
  // out once rather than as it grows.
  QTextDocument* document = NewDisplayDocument(edit);
  const RtfReadResult read = ReadRtf(bytes, document);
  ShowHeadersAndFooters(document, read);
  if (cut)
    AppendDisplayNote(document, CutNote(kMaxShownRtfBytes));
  InstallDisplayDocument(edit, document);
  if (m_renderer) {
    QPointer<QTextDocument> shown(document);
    for (const RtfMetafile& metafile : read.metafiles) {
      const QString name = metafile.resourceName;
      m_renderer->render(metafile.data, [shown, name](const QImage& image) {
        // The secretary may have moved on to another document meanwhile.
        if (shown)
          ReplacePicture(shown, name, image);
      });
    }
  }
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
