/*
 * Holds shared helpers for the rich edit and two document displays. RtfDisplay builds a fresh
 * QTextDocument with NewDisplayDocument, fills it with undo off, appends a red italic note when
 * the file was cut at its size limit, and passes it to the edit through InstallDisplayDocument,
 * which disposes of the previous document. HtmlDisplay loads a page or mail into a
 * SafeTextBrowser, and for each attachment click builds a popup menu. Its actions open or file a
 * copy written to a private temporary folder, or ask where to save the attachment. Failures come
 * back as Result values, and the menu actions report them through the Prompter.
 */
#include "ui/viewer/displays/rich_displays.h"

#include "formats/mail/mail_attachment_file.h"
#include "formats/mail/mail_view.h"
#include "formats/rtf/rtf_reader.h"
#include "platform/shell/shell_services.h"
#include "platform/word/metafile_renderer.h"
#include "ui/prompter/prompter.h"
#include "ui/richtext/rich_edit.h"
#include "ui/richtext/rich_text_panel.h"
#include "ui/viewer/displays/document_file.h"
#include "ui/web/safe_text_browser.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

// Parenting the document to the edit ties its lifetime to the edit even before it is installed,
// and with undo off the filling is not recorded as steps that could be undone.
QTextDocument* NewDisplayDocument(RichEdit* edit) {
  auto* document = new QTextDocument(edit);
  document->setDefaultFont(edit->font());
  document->setUndoRedoEnabled(false);
  return document;
}

void InstallDisplayDocument(RichEdit* edit, QTextDocument* document) {
  // Undo comes back on only once the content is complete, so only the user's own edits can be
  // undone.
  document->setUndoRedoEnabled(true);
  // The edit deletes a document it made itself; one of ours we delete.
  QTextDocument* old = edit->document();
  // old != document stops the freshly installed document from being deleted when the same one is
  // passed again.
  const bool ours = old && old->parent() == edit && old != document;
  edit->setDocument(document);
  if (ours)
    delete old;
  // An empty format, so typing carries nothing over from the previous document's last format.
  edit->setCurrentCharFormat(QTextCharFormat());
  edit->moveCursor(QTextCursor::Start);
}

// The note goes into a new block after the last one, in dark red italics, so it never runs on from
// the document's final line.
void AppendDisplayNote(QTextDocument* document, const QString& note) {
  QTextCursor cursor(document);
  cursor.movePosition(QTextCursor::End);
  QTextCharFormat format;
  format.setForeground(QColor(0xA0, 0x00, 0x00));
  format.setFontItalic(true);
  cursor.insertBlock(QTextBlockFormat(), format);
  cursor.insertText(note, format);
}

QString SelectedTextOf(const QTextEdit& edit) {
  // QTextCursor::selectedText marks paragraph ends with U+2029; each becomes a carriage return.
  return edit.textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\r'));
}

QString RtfDisplay::selectedText() const {
  return SelectedTextOf(*m_panel.richEdit());
}

QWidget* RtfDisplay::widget() const {
  return &m_panel;
}

Result RtfDisplay::load(const QString& path) {
  RichEdit* edit = m_panel.richEdit();
  edit->setPlainTextMode(false);
  QByteArray bytes;
  bool cut = false;
  // A read failure returns before anything changes, so the edit keeps its current document; cut
  // decides below whether a note naming kMaxShownRtfBytes is appended.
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
  // Pictures are rendered after the document is installed. shown is a QPointer that becomes null
  // once InstallDisplayDocument deletes this document for a later one, so a late image is dropped.
  // name is copied out of read so that each callback keeps its own value after this call returns.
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

HtmlDisplay::HtmlDisplay(QWidget* parent, Prompter& prompter, ShellServices* shell)
    : m_browser(new SafeTextBrowser(parent)), m_prompter(prompter), m_shell(shell) {
  m_browser->setObjectName(QStringLiteral("WebBrowser1"));
  // A click on an attachment pops the menu up at the mouse pointer; an index that names no
  // attachment brings up no menu.
  QObject::connect(m_browser, &SafeTextBrowser::attachmentActivated, this, [this](int index) {
    if (QMenu* menu = attachmentMenu(index))
      menu->popup(QCursor::pos());
  });
}

HtmlDisplay::~HtmlDisplay() = default;

QString HtmlDisplay::selectedText() const {
  return SelectedTextOf(*m_browser);
}

QWidget* HtmlDisplay::widget() const {
  return m_browser;
}

Result HtmlDisplay::load(const QString& path) {
  // m_path is cleared first so that, while a new load fails, the attachment actions refuse to work
  // on the previous mail; it is set only after a successful load, because attachments are read
  // from that file.
  m_path.clear();
  if (Result readable = CheckReadable(path); !readable)
    return readable;
  const Result loaded = m_browser->loadPage(path);
  if (loaded)
    m_path = path;
  return loaded;
}

// Matches on each attachment's own index field, not its position in the list; returns null when
// nothing matches.
const MailAttachment* HtmlDisplay::attachment(int index) const {
  for (const MailAttachment& candidate : m_browser->attachments())
    if (candidate.index == index)
      return &candidate;
  return nullptr;
}

// Only one menu exists at a time: the previous one is deleted and a new one is parented to the
// browser. The actions capture the index, not the attachment, and look it up again when triggered.
// The filing item appears only when a filer is set and IsFileableAttachment accepts the name.
QMenu* HtmlDisplay::attachmentMenu(int index) {
  const MailAttachment* chosen = attachment(index);
  if (!chosen)
    return nullptr;
  delete m_menu;
  m_menu = new QMenu(m_browser);
  m_menu->setObjectName(QStringLiteral("Popup_PieceJointe"));
  // Errors from an action go to the prompter; success and cancellation stay silent.
  auto report = [this](const Result& result) {
    if (!result)
      m_prompter.error(result.error());
  };
  QAction* open = m_menu->addAction(QStringLiteral("Ouvrir"));
  open->setObjectName(QStringLiteral("OuvrirPieceJointe"));
  QObject::connect(open, &QAction::triggered, this,
                   [this, index, report] { report(openAttachment(index)); });
  QAction* save = m_menu->addAction(QStringLiteral("Enregistrer sous…"));
  save->setObjectName(QStringLiteral("EnregistrerPieceJointe"));
  QObject::connect(save, &QAction::triggered, this,
                   [this, index, report] { report(saveAttachment(index)); });
  if (m_filer && IsFileableAttachment(chosen->name)) {
    QAction* file = m_menu->addAction(QStringLiteral("Classer dans le dossier du patient"));
    file->setObjectName(QStringLiteral("ClasserPieceJointe"));
    QObject::connect(file, &QAction::triggered, this,
                     [this, index, report] { report(fileAttachment(index)); });
  }
  return m_menu;
}

// The temporary folder is made on first use, reused for later copies, and made again only when it
// is missing or invalid. QTemporaryDir replaces the XXXXXX with random characters and removes the
// folder and its contents when m_private is destroyed.
Result HtmlDisplay::privateCopy(int index, QString* path) {
  if (m_path.isEmpty() || !attachment(index))
    return Result::failure(QStringLiteral("Cette pièce jointe n'existe pas dans le message."));
  // A folder only this user can read: attachments are medical documents.
  if (!m_private || !m_private->isValid())
    m_private = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                QStringLiteral("/quorvane-pieces-XXXXXX"));
  // This second check covers a creation that has just failed.
  if (!m_private->isValid())
    return Result::failure(
        QStringLiteral("Aucun dossier temporaire n'a pu être créé pour la pièce jointe."));
  return WriteMailAttachment(m_path, index, m_private->path(), path);
}

// The copy is made first, and only its path goes to the shell, never the mail file itself.
Result HtmlDisplay::openAttachment(int index) {
  if (!m_shell)
    return Result::failure(QStringLiteral("Les pièces jointes ne peuvent pas être ouvertes ici."));
  QString copy;
  if (Result made = privateCopy(index, &copy); !made)
    return made;
  m_shell->open(copy);
  return Result::success();
}

Result HtmlDisplay::saveAttachment(int index) {
  const MailAttachment* chosen = attachment(index);
  if (m_path.isEmpty() || !chosen)
    return Result::failure(QStringLiteral("Cette pièce jointe n'existe pas dans le message."));
  // The suggested path sits beside the mail file, under the name SafeAttachmentFileName derives
  // from the attachment's name, with piece-jointe also passed to it.
  const QString suggested =
      QDir(QFileInfo(m_path).path())
          .filePath(SafeAttachmentFileName(chosen->name, QStringLiteral("piece-jointe")));
  const std::optional<QString> target =
      m_prompter.chooseSaveFile(QStringLiteral("Enregistrer la pièce jointe"), suggested);
  if (!target)
    return Result::success(); // cancelled
  return SaveMailAttachmentAs(m_path, index, *target);
}

Result HtmlDisplay::fileAttachment(int index) {
  const MailAttachment* chosen = attachment(index);
  // Repeats the tests used to build the menu, so a direct call cannot file anything the menu would
  // not offer.
  if (!m_filer || !chosen || !IsFileableAttachment(chosen->name))
    return Result::failure(
        QStringLiteral("Seuls un PDF ou une image peuvent être classés à part."));
  QString copy;
  if (Result made = privateCopy(index, &copy); !made)
    return made;
  // The filer gets the path of the private copy, which lies in this display's temporary folder.
  m_filer(copy);
  return Result::success();
}
