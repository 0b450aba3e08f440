#pragma once

#include "ui/viewer/displays/document_display.h"

class RichTextPanel;

// showPlainText: the file's characters as they are, RTF control words
// included, in the rich edit switched to plain-text mode.
class TextDisplay final : public DocumentDisplay {
public:
  explicit TextDisplay(RichTextPanel& panel) : m_panel(panel) {}
  QWidget* widget() const override;
  Result load(const QString& path) override;
  QString selectedText() const override;

private:
  RichTextPanel& m_panel;
};
