#pragma once

#include "ui/viewer/displays/document_display.h"
#include "ui/viewer/displays/text_display.h"

class RichTextPanel;
class SafeTextBrowser;

// showRichText (and the load of showWordDocument): the rich edit in rich-text
// mode; an RTF file is interpreted, any other file is shown as text.
class RtfDisplay final : public DocumentDisplay {
public:
  explicit RtfDisplay(RichTextPanel& panel) : m_panel(panel) {}
  QWidget* widget() const override;
  Result load(const QString& path) override;

private:
  RichTextPanel& m_panel;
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
