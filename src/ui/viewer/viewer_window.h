#pragma once

#include "core/common/result.h"
#include "core/intake/intake.h"

#include <QMainWindow>
#include <QPrinter>
#include <QStringList>

#include <map>
#include <memory>

struct AppContext;
class AviDisplay;
class DescendantFilter;
class DocumentDisplay;
class FramePlacement;
class HtmlDisplay;
class ImageDisplay;
class PdfDisplay;
class QAction;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QTimer;
class QVBoxLayout;
class RichTextPanel;

// The viewer's commands that the identity entry, the found folders and the
// filing carry out. They start disabled; whoever connects one enables it.
struct ViewerActions {
  QAction* captureSurname = nullptr;       // F1
  QAction* captureFirstName = nullptr;     // F2
  QAction* captureBirthDate = nullptr;     // F3
  QAction* capturePrefix = nullptr;        // F4
  QAction* captureSurnameWithLe = nullptr; // in the rich text's popup only
  QAction* editFirstNames = nullptr;       // Ctrl+P
  QAction* editPrefixes = nullptr;
  QAction* rebuildIndex = nullptr;
  QAction* showOptions = nullptr;
};

// The working window: the document on the right (JvCaptionDOC), identity
// entry, found folders and filing on the left (Panel1). Created once, hidden
// between documents; closing it saves its settings and hides it. The window
// sees the keys of its own controls before they do: Esc and Ctrl+Enter.
class ViewerWindow : public QMainWindow {
  Q_OBJECT
public:
  explicit ViewerWindow(AppContext& context, QWidget* parent = nullptr);
  ~ViewerWindow() override;

  // The intake calls these before a display action.
  void setDocumentCaption(const QString& caption); // JvCaptionDOC
  void setStatusPanels(const QString& folder, const QString& name, const QString& extension);
  void prepareDisplays();      // every display fills the area, the clip player stops
  QTextEdit* richEdit() const; // RichEdit1, where a paste lands

  // Shows the window non-modally, or brings it to the front.
  void showViewer();
  // Where the window is put and saved, by its outer frame.
  FramePlacement& placement() const { return *m_placement; }

  // A new document is coming in (drop, hand-over, paste): whatever was set
  // for the former one is emptied (documentArriving).
  void beginDocument();
  // The current document is pasted text, not filed, with something in it,
  // and on screen: closing or replacing it would lose it.
  bool holdsUnfiledPaste() const;
  // Asks before an unfiled pasted note is closed or replaced; keeping it is
  // the default. True when it may go; `closing` puts its text back on the
  // clipboard, so that it can still be pasted.
  bool mayDropPastedNote(bool closing);
  // The kind of document shown, Unknown before the first.
  DisplayKind shownKind() const { return m_shownKind; }
  // What the user has selected in the display in front (text, page, mail,
  // the text read from a picture): the identity capture's source.
  QString selectedDocumentText() const;

  // What the caption panel and the status bar show.
  QString documentCaption() const;
  QString statusPanel(int index) const;

  // The left column, empty, for the identity entry, the found folders and the
  // filing buttons; the cancel button btn_Cancel sits at its bottom until the
  // identity panel takes it. It closes the window.
  QFrame* leftColumnFrame() const { return m_leftColumnFrame; }
  QVBoxLayout* leftColumnLayout() const { return m_leftColumnLayout; }
  QPushButton* cancelButton() const { return m_cancel; }

  const ViewerActions& actions() const { return m_actions; }

  RichTextPanel* richTextPanel() const { return m_richPanel; }
  PdfDisplay* pdfDisplay() const { return m_pdf.get(); }
  ImageDisplay* imageDisplay() const { return m_image.get(); }
  AviDisplay* aviDisplay() const { return m_avi.get(); }
  HtmlDisplay* webDisplay() const { return m_htmlDisplay; }
  QPlainTextEdit* memo() const { return m_memo; }
  // The console strip Memo1 of a folder merge: shown when the copy starts,
  // one line per line of its output (kept until the program ends), hidden
  // when the copy ends.
  void consoleStart();
  void consoleLine(const QString& line);
  void consoleEnd();
  // Timer1: ticks once a second from creation, for the clipboard reading.
  QTimer* timer() const { return m_timer; }

  // The first names of PRENOMS.TXT (the identity panel's list) and the "@"
  // folders of the data folder, as read at creation.
  QStringList& firstNames() { return m_firstNames; }
  const QStringList& subFolders() const { return m_subFolders; }
  bool subFolderFlag() const { return m_subFolderFlag; }

  // Prints what is shown on the given printer (printDocument after its
  // dialog): the text's displayed lines, the web page or mail, every page of
  // the PDF, the picture. A clip, or nothing shown, cannot be printed: the
  // result says so. Errors go to the error box and are returned.
  Result printTo(QPrinter& printer);
  // Whether what is shown can be printed; the failure says why not.
  Result printable() const;
  QPrinter& printer() { return m_printer; }

  Result saveSettings();

  // Brings the display for the kind to the front, with its window caption,
  // and shows document.path in it: for pasted text (rich text), what is
  // already in the rich edit; for a Word document, the RTF it was converted
  // to. A failure carries the message for the error box; the display stays
  // in front.
  Result showDocument(DisplayKind kind);

public slots:
  void printDocument();
  void pageSetup();
  void fitScreenHeight();
  // A second start of the program was refused; the running one says so.
  void notifyAlreadyRunning();

signals:
  // Ctrl+Enter pressed anywhere in the window (createFolderAndFile).
  void ctrlEnterPressed();
  // Esc typed anywhere in the window, before the focused control sees it.
  void escapeTyped();
  // The window was shown (the identity fields are emptied then).
  void shown();
  // A new document is coming in: its identity, folders and prefix start empty.
  void documentArriving();
  // The document is on screen in the display for `kind` (showDocument
  // succeeded): its reading may begin.
  void documentShown(DisplayKind kind);
  // The window closed (a filing, a copy sent to the trash, Annuler): the
  // document on screen is done with.
  void closed();

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  // What shows one kind of document: its display, the window caption it
  // sets (none: the caption stays), and whether it takes the place of the
  // console strip, as the text displays do.
  struct DisplayPage {
    DocumentDisplay* display = nullptr;
    QString caption;
    bool hidesConsole = false;
  };

  void buildMenu();
  void buildDocumentArea(QWidget* parent);
  QAction* addMenuAction(QWidget* menu, const QString& name, const QString& caption,
                         const QKeySequence& key = {}, bool enabled = true);
  // Esc and Ctrl+Enter, seen once where they land, before the control does.
  bool routeKey(QWidget* receiver, QEvent* event);
  void loadSettings();
  void listSubFolders();
  Result loadRich(const QString& path);

  AppContext& m_context;
  DisplayKind m_shownKind = DisplayKind::Unknown;
  bool m_askingAboutPaste = false;
  QFrame* m_leftColumnFrame = nullptr;
  QVBoxLayout* m_leftColumnLayout = nullptr;
  QPushButton* m_cancel = nullptr;
  QFrame* m_captionPanel = nullptr;
  QLabel* m_caption = nullptr;
  QStackedWidget* m_displays = nullptr;
  std::map<DisplayKind, DisplayPage> m_pages;
  QPlainTextEdit* m_memo = nullptr;
  QLabel* m_status[3] = {nullptr, nullptr, nullptr};
  QTimer* m_timer = nullptr;
  std::unique_ptr<DescendantFilter> m_keyRouter;
  QTimer* m_pdfReload = nullptr;
  RichTextPanel* m_richPanel = nullptr;
  QWidget* m_web = nullptr;
  std::unique_ptr<DocumentDisplay> m_text;
  std::unique_ptr<DocumentDisplay> m_rtf;
  std::unique_ptr<DocumentDisplay> m_html;
  HtmlDisplay* m_htmlDisplay = nullptr;
  std::unique_ptr<PdfDisplay> m_pdf;
  std::unique_ptr<ImageDisplay> m_image;
  std::unique_ptr<AviDisplay> m_avi;
  ViewerActions m_actions;
  QPrinter m_printer;
  FramePlacement* m_placement = nullptr;
  QStringList m_firstNames;
  bool m_firstNamesReadable = true;
  QStringList m_subFolders;
  bool m_subFolderFlag = false;
};
