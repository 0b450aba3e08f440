#pragma once

#include "core/common/result.h"
#include "core/intake/intake.h"

#include <QHash>
#include <QMainWindow>
#include <QPrinter>
#include <QStringList>

#include <memory>

struct AppContext;
class AviDisplay;
class DocumentDisplay;
class HtmlDisplay;
class ImageDisplay;
class PdfDisplay;
class QAction;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;
class QTimer;
class QVBoxLayout;
class RichTextPanel;

// The working window: the document on the right (JvCaptionDOC), identity
// entry, found folders and filing on the left (Panel1). Created once, hidden
// between documents; closing it saves its settings and hides it.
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

  // What the caption panel and the status bar show.
  QString documentCaption() const;
  QString statusPanel(int index) const;

  // The left column, empty, for the identity entry, the found folders and the
  // filing buttons; btn_Cancel sits at its bottom.
  QFrame* leftColumnFrame() const { return m_leftColumnFrame; }
  QVBoxLayout* leftColumnLayout() const { return m_leftColumnLayout; }

  // The main menu's and the popup's actions by objectName (captureSurname,
  // SavePatientIndex, editFirstNames, printDocument, …). Those of later windows start
  // disabled; whoever builds them connects and enables them.
  QAction* menuAction(const QString& name) const;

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
  QTimer* timer() const { return m_timer; }

  // The first names of PRENOMS.TXT (the identity panel's list) and the "@"
  // folders of the data folder, as read at creation.
  QStringList& firstNames() { return m_firstNames; }
  const QStringList& subFolders() const { return m_subFolders; }
  bool subFolderFlag() const { return m_subFolderFlag; }

  // Prints the rich edit's displayed lines on the given printer (printDocument
  // after its dialog); errors go to the error box and are returned.
  Result printTo(QPrinter& printer);
  QPrinter& printer() { return m_printer; }

  Result saveSettings();

  // Shows the current document in the display for its kind; a failure
  // carries the message for the error box.
  Result showDocument(DisplayKind kind);

public slots:
  // The seven displays. Each shows document.path (showRichText the pasted
  // text when the document is pasted text).
  Result showPlainText();
  Result showRichText();
  Result showWordDocument();
  Result showWebPage();
  Result showPdf();
  Result showPicture();
  Result showVideo();

  void printDocument();
  void pageSetup();
  void fitScreenHeight();
  // A second start of the program was refused; the running one says so.
  void notifyAlreadyRunning();

signals:
  // Ctrl+Enter released anywhere in the window (createFolderAndFile).
  void ctrlEnterReleased();
  // Esc typed anywhere in the window, before the focused control sees it.
  void escapeTyped();
  // The window was shown (the identity fields are emptied then).
  void shown();

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void buildMenu();
  void buildDocumentArea(QWidget* parent);
  QAction* addMenuAction(QWidget* menu, const QString& name, const QString& caption,
                         const QKeySequence& key = {}, bool enabled = true);
  Result showDisplay(DocumentDisplay& display, const QList<QWidget*>& hidden,
                     const QString& caption);
  QList<QWidget*> richHidden() const;
  void loadSettings();
  void listSubFolders();
  Result loadRich(const QString& path);

  AppContext& m_context;
  QFrame* m_leftColumnFrame = nullptr;
  QVBoxLayout* m_leftColumnLayout = nullptr;
  QPushButton* m_cancel = nullptr;
  QFrame* m_captionPanel = nullptr;
  QLabel* m_caption = nullptr;
  QWidget* m_area = nullptr;
  QPlainTextEdit* m_memo = nullptr;
  QLabel* m_status[3] = {nullptr, nullptr, nullptr};
  QTimer* m_timer = nullptr;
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
  QHash<QString, QAction*> m_menuActions;
  QPrinter m_printer;
  QStringList m_firstNames;
  bool m_firstNamesReadable = true;
  QStringList m_subFolders;
  bool m_subFolderFlag = false;
};
