#pragma once

#include <QString>

#include <functional>

class QTextEdit;

// What the identity, found-folders and filing pieces need from the window
// that holds them. The viewer window fills these when it takes the left
// column in; a test fills them with its own stand-ins. An empty hook means
// "not there".
struct ViewerHooks {
  std::function<QTextEdit*()> richEdit;                   // RichEdit1
  std::function<QString()> selectedText;                  // the selection of the display in front
  std::function<bool()> pdfViewVisible;                   // AcroPDF1 shown
  std::function<bool()> textViewVisible;                  // the rich text shown
  std::function<bool()> viewerActive;                     // the viewer is the active window
  std::function<void(const QString&)> setDocumentCaption; // JvCaptionDOC
  std::function<void(const QString&)> showFolderStatus;   // StatusBar1, first panel
  std::function<void()> closeViewer;
  std::function<bool()> openFolderAtEnd; // the drop window's "Ouvrir le dossier à la fin"
};
