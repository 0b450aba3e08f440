#pragma once

#include "ui/viewer/displays/document_display.h"
#include "ui/viewer/displays/text_display.h"

#include <QObject>

class MetafileRenderer;
class QTextDocument;
class RichEdit;
class RichTextPanel;
class SafeTextBrowser;

// A new, empty document for the rich edit, in the edit's font.
QTextDocument* NewDisplayDocument(RichEdit* edit);
// Puts the document in the edit (which lays it out once, complete) and
// drops the previous one; the cursor goes to the start.
void InstallDisplayDocument(RichEdit* edit, QTextDocument* document);
// A line in the display's own voice after the document (what was left out).
void AppendDisplayNote(QTextDocument* document, const QString& note);

// showRichText (and the load of showWordDocument): the rich edit in rich-text
// mode; an RTF file is interpreted, any other file is shown as text. The
// header and footer stand above and below the body; metafile pictures are
// rendered in the background, when a renderer is there, and fill their
// boxes as they come.
class RtfDisplay final : public DocumentDisplay {
public:
  explicit RtfDisplay(RichTextPanel& panel) : m_panel(panel) {}
  QWidget* widget() const override;
  Result load(const QString& path) override;
  void setMetafileRenderer(MetafileRenderer* renderer) { m_renderer = renderer; }

private:
  RichTextPanel& m_panel;
  MetafileRenderer* m_renderer = nullptr;
};

// showWebPage: a web page or an .eml mail in the safe web view, which
// fetches nothing from the network and runs no script.
class HtmlDisplay final : public DocumentDisplay {
public:
  explicit HtmlDisplay(QWidget* parent);
  QWidget* widget() const override;
  Result load(const QString& path) override;
  SafeTextBrowser* browser() const { return m_browser; }

private:
  SafeTextBrowser* m_browser;
};
