#pragma once

#include "ui/viewer/displays/document_display.h"
#include "ui/viewer/displays/text_display.h"

#include <QObject>

#include <functional>
#include <memory>

class MetafileRenderer;
class Prompter;
class QMenu;
class QTemporaryDir;
class ShellServices;
struct MailAttachment;
class QTextDocument;
class QTextEdit;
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
// The selection of a text control, its paragraph ends made "\r".
QString SelectedTextOf(const QTextEdit& edit);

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
  QString selectedText() const override;
  void setMetafileRenderer(MetafileRenderer* renderer) { m_renderer = renderer; }

private:
  RichTextPanel& m_panel;
  MetafileRenderer* m_renderer = nullptr;
};

// showWebPage: a web page or an .eml mail in the safe web view, which
// fetches nothing from the network and runs no script. A click on one of a
// mail's attachments offers to open it with the desktop's program (from a
// private copy), to save it where the user chooses, and, for a PDF or a
// picture, to file it on its own.
class HtmlDisplay final : public QObject, public DocumentDisplay {
  Q_OBJECT
public:
  // Receives the private copy of an attachment to file on its own.
  using AttachmentFiler = std::function<void(const QString& privateCopy)>;

  HtmlDisplay(QWidget* parent, Prompter& prompter, ShellServices* shell);
  ~HtmlDisplay() override;
  QWidget* widget() const override;
  Result load(const QString& path) override;
  QString selectedText() const override;
  SafeTextBrowser* browser() const { return m_browser; }

  void setAttachmentFiler(AttachmentFiler filer) { m_filer = std::move(filer); }

  // The menu a click on an attachment pops up (Ouvrir, Enregistrer sous…,
  // Classer dans le dossier du patient).
  QMenu* attachmentMenu(int index);
  Result openAttachment(int index);
  Result saveAttachment(int index);
  Result fileAttachment(int index);

private:
  Result privateCopy(int index, QString* path);
  const MailAttachment* attachment(int index) const;

  SafeTextBrowser* m_browser;
  Prompter& m_prompter;
  ShellServices* m_shell;
  AttachmentFiler m_filer;
  QString m_path;
  std::unique_ptr<QTemporaryDir> m_private;
  QMenu* m_menu = nullptr;
};
