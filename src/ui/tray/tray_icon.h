#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class QWidget;

// The program's notification-area icon: a short text drawn on a yellow
// bordered square, its menu Popup_Tray, and the balloons. Where the desktop
// has no tray (a bare X server, some Wayland shells) the balloons appear as a
// small popup beside the drop window instead, so nothing said is lost.
class TrayIcon : public QObject {
  Q_OBJECT
public:
  enum class Availability { Detect, Available, Unavailable };

  explicit TrayIcon(Availability availability = Availability::Detect, QObject* parent = nullptr);
  ~TrayIcon() override;

  // True when a system tray takes the icon; the drop window then hides to it.
  bool isAvailable() const { return m_available; }

  void setText(const QString& text);
  QString text() const { return m_text; }
  QIcon icon() const { return m_icon; }

  // Balloon: the title is cut to 63 characters, the text to 255.
  void showBalloon(const QString& title, const QString& text, int seconds = 10);
  QString lastBalloonTitle() const { return m_lastTitle; }
  QString lastBalloonText() const { return m_lastText; }

  // Where the fallback popup is placed (the drop window).
  void setAnchor(QWidget* anchor) { m_anchor = anchor; }
  // The fallback popup while shown, else null.
  QWidget* balloonPopup() const;

  QMenu* menu() const { return m_menu; }

  // The icon with its text drawn on it.
  static QIcon drawTextIcon(const QString& text);

signals:
  void clicked();                 // restoreWindow
  void enlargeRequested();        // mnuAGRANDIR
  void closeWindowsRequested();   // Close_WindowList
  void undoLastFilingRequested(); // Annuler_Classement
  void todaysFilingsRequested();  // Classements_Jour
  void quitRequested();           // Quitter

private:
  bool m_available = false;
  QString m_text;
  QIcon m_icon;
  QString m_lastTitle;
  QString m_lastText;
  QSystemTrayIcon* m_tray = nullptr;
  QMenu* m_menu = nullptr;
  QPointer<QWidget> m_anchor;
  QPointer<QLabel> m_popup;
  QTimer* m_popupTimer = nullptr;
};
