#pragma once

#include "core/patients/folder_snapshot.h"

#include <QListWidget>
#include <QWidget>

struct AppContext;
struct ViewerHooks;
class QComboBox;
class QPushButton;

// The found-folders list: the press is handled after the list has moved its
// current entry, except for the right button, which leaves the current entry
// where it is so that the context menu acts on the entry the user sees.
class FoundFoldersList : public QListWidget {
  Q_OBJECT
public:
  explicit FoundFoldersList(QWidget* parent = nullptr);

signals:
  void pressed(Qt::MouseButton button);
  // The selection changed by a click or a key; after `pressed` for a click.
  void selectionChangedByUser();

protected:
  void mousePressEvent(QMouseEvent* event) override;

private:
  bool m_pressing = false;
  bool m_changedDuringPress = false;
};

// "Dossiers trouvés": the history of folders filed into, the folders matching
// the identity being typed, and the button that files into the one pointed at.
class FoundFoldersPanel : public QWidget {
  Q_OBJECT
public:
  FoundFoldersPanel(AppContext& context, ViewerHooks& hooks, QWidget* parent = nullptr);
  ~FoundFoldersPanel() override;

  QComboBox* history() const { return m_history; }
  FoundFoldersList* list() const { return m_list; }
  QPushButton* fileButton() const { return m_fileButton; }

  // The three searches (run on every user change of their field).
  void searchSurname(const QString& surname, const QString& firstName); // surnameChanged
  void searchFirstName(const QString& firstName); // firstNameChanged, empty surname
  void searchHistory();                           // Combo_HistoriqueChange
  // btn_ranger files into the pointed folder: enabled while one is pointed.
  void updateFileButton() const;

  // Every folder the last search found; the list shows them as far as the
  // user has scrolled.
  const FolderMatches& foundFolders() const { return m_found; }
  // The folder name of the list's current entry, empty when there is none.
  QString currentFolderName() const;
  // The folder the user pointed at in the list for this document (a click, a
  // key moving in the list, Enter in it, a history entry chosen); empty when
  // none. A search that refills the list, and a new document, clear it: the
  // entry a search makes current by itself is never taken for a choice.
  QString pointedFolderName() const { return m_pointed; }
  // The list's current entry becomes the pointed one (Enter in the list).
  void pointCurrent();
  // A new document: no search, nothing pointed, the list empty.
  void startNewDocument();
  // The folders proposed from the document's own text head the list, best
  // first, marked as proposed; nothing is pointed at. A new folder proposed
  // is never a list entry (every entry is a folder that exists): it shows
  // apart, as "Nouveau dossier : …", and choosing it asks for its creation.
  // The next search replaces both.
  void showProposedFolders(const QStringList& existingFolders, const QString& newFolderName);
  QPushButton* proposedNewFolderButton() const { return m_newFolder; }
  // Whether the entry is a folder proposed from the document.
  static bool isProposedEntry(const QListWidgetItem* item);
  // Adds a folder filed into to the history (balloon when new).
  void addToHistory(const QString& folderName);

signals:
  void fileIntoPointed(); // fileIntoPointedFolder
  void proposedNewFolderChosen();

private:
  void fill(const QString& pattern, bool setEnabled);
  void showMore(qsizetype count);
  void listPressed(Qt::MouseButton button);
  void listClicked();
  void point(const QString& folderName);

  AppContext& m_context;
  ViewerHooks& m_hooks;
  QComboBox* m_history = nullptr;
  FoundFoldersList* m_list = nullptr;
  QPushButton* m_fileButton = nullptr;
  QPushButton* m_newFolder = nullptr;
  bool m_filling = false;
  QString m_pointed;
  FolderMatches m_found;
};
