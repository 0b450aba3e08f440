#pragma once

#include "core/common/result.h"

#include <QWidget>

struct AppContext;
class DocumentIntake;
class FilingUndoCommands;
class HeaderPanel;
class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class TrayIcon;

// The drop window: small, yellow, always on top. Documents dropped on it or
// pasted into it come in here; its menus reach the settings, start at login
// and a few launchers. Closing it hides it to the tray; only the quit
// commands end the program.
class DropWindow : public QWidget {
  Q_OBJECT
public:
  DropWindow(AppContext& context, TrayIcon& tray, QWidget* parent = nullptr);

  // Where dropped files and pastes go.
  DocumentIntake& intake() const { return *m_intake; }
  // Undo of filings and the day's filings (Ctrl+Z, the menus).
  FilingUndoCommands& undoCommands() const { return *m_undo; }

  QString statusText() const;
  QMenu* popupMenu() const { return m_popup; }
  TrayIcon& tray() const { return m_tray; }
  // chk_Explore: whether filing opens the patient folder afterwards.
  bool openFolderAfterFiling() const;

  // Configuration load and save, with this window's geometry and check mark.
  Result loadConfiguration();
  Result saveConfiguration();

public slots:
  void takeDroppedFiles(const QStringList& paths);
  void pasteClipboard();
  void restoreWindow(); // show, tray text "+"
  void showFromTray();  // show, tray text unchanged
  void toggleStartAtLogin();
  void openMemo();
  void searchDataFolder();
  void openWordProcessor();
  void openScannerProgram();
  void closeFolderWindows();
  void showOptions();
  void resetSettings();
  void quit();

signals:
  // The program must end at once, without saving.
  void quitRequested();
  // The window has painted itself once (the start-up benchmark waits for it).
  void firstPainted();

protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  QAction* makeAction(const char* name, const QString& text, const QKeySequence& key);
  void buildMenus();
  void reportError(const Result& result);
  QString settingsFolder() const;

  AppContext& m_context;
  TrayIcon& m_tray;
  DocumentIntake* m_intake = nullptr;
  FilingUndoCommands* m_undo = nullptr;
  HeaderPanel* m_header = nullptr;
  QStatusBar* m_statusBar = nullptr;
  QLabel* m_statusPanel = nullptr;
  QMenu* m_popup = nullptr;
  QAction* m_startAtLogin = nullptr;
  QAction* m_openFolderAtEnd = nullptr;
  bool m_painted = false;
};
