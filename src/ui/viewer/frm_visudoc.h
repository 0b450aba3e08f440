#pragma once

#include "core/common/result.h"

#include <QMainWindow>

struct AppContext;
class QLabel;
class QTextEdit;
class QStatusBar;

// The working window: the document on the right, identity entry, found
// folders and filing on the left (Panel1). Created once, hidden between
// documents.
class TFrm_VISUDOC : public QMainWindow {
  Q_OBJECT
public:
  explicit TFrm_VISUDOC(AppContext& context, QWidget* parent = nullptr);

  // The intake calls these before a display action.
  void setDocumentCaption(const QString& caption); // JvCaptionDOC
  void setStatusPanels(const QString& folder, const QString& name, const QString& extension);
  void prepareDisplays();      // every display fills the area, the clip player stops
  QTextEdit* richEdit() const; // RichEdit1, where a paste lands

  // Shows the window non-modally, or brings it to the front.
  void showViewer();

public slots:
  // The seven displays. Each shows DocPath (AFFICHE_RTF the pasted text while
  // DocSource is 1); a failure carries the message for the error box.
  Result AFFICHE_TEXTE();
  Result AFFICHE_RTF();
  Result AFFICHE_DOC();
  Result AFFICHE_HTML();
  Result AFFICHE_PDF();
  Result AFFICHE_IMAGE();
  Result AFFICHE_AVI();

private:
  AppContext& m_context;
  QLabel* m_caption = nullptr;
  QTextEdit* m_richEdit = nullptr;
};
