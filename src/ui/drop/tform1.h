#pragma once

#include "core/common/result.h"
#include "core/intake/intake.h"

#include <QWidget>

#include <functional>

struct AppContext;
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
class TForm1 : public QWidget {
  Q_OBJECT
public:
  // Runs one of the viewer's displays; by default the viewer's AFFICHE_ slots.
  using DisplayRunner = std::function<Result(DisplayKind)>;

  TForm1(AppContext& context, TrayIcon& tray, QWidget* parent = nullptr);

  // What the creation does beyond building the window: the configuration load.
  Result FormCreate();

  void setDisplayRunner(DisplayRunner runner) { m_runDisplay = std::move(runner); }
  // The display the last classification chose (Unknown when none).
  DisplayKind lastDisplay() const { return m_lastDisplay; }

  QString statusText() const;
  QMenu* popupMenu() const { return m_popup; }
  TrayIcon& tray() const { return m_tray; }
  // chk_Explore: whether filing opens the patient folder afterwards.
  bool openFolderAfterFiling() const;

  // Configuration load and save, with this window's geometry and check mark.
  Result INI_GET();
  Result INI_SAVE();

public slots:
  void JvDragDrop1Drop(const QStringList& paths); // drop intake
  void CollerExecute();                           // paste intake
  DisplayKind SAISIE_DOSExecute();                // classification
  void MaximiserExecute();                        // show, tray text "+"
  void showFromTray();                            // show, tray text unchanged
  void mode_autorunClick();
  void MemoExecute();
  void run_FINDExecute();
  void Ouvrir_WRITEExecute();
  void Ouvrir_SCANSNAPExecute();
  void Close_WindowListExecute();
  void Locate_ROOTExecute();
  void ReinitExecute();
  void QuitterExecute();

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
  void pasteClipboardInto();
  void reportError(const Result& result);
  Result runDisplay(DisplayKind kind);
  QString settingsFolder() const;

  AppContext& m_context;
  TrayIcon& m_tray;
  DisplayRunner m_runDisplay;
  DisplayKind m_lastDisplay = DisplayKind::Unknown;
  HeaderPanel* m_header = nullptr;
  QStatusBar* m_statusBar = nullptr;
  QLabel* m_statusPanel = nullptr;
  QMenu* m_popup = nullptr;
  QAction* m_modeAutorun = nullptr;
  QAction* m_chkExplore = nullptr;
  bool m_painted = false;
};
