/*
 * Builds the tray menu, whose items emit this object's signals, draws the icon from a short text,
 * and shows balloons. Balloons go through the system tray when there is one; otherwise they appear
 * as a frameless label beside the anchor widget, which a single-shot timer deletes. m_tray exists
 * only when a tray is available. m_popup is a QPointer, so it reads null once the timer has
 * deleted the label, and the next balloon then builds a new one.
 */
#include "ui/tray/tray_icon.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

namespace {
// showBalloon applies these with left(), so a 100-character title keeps only its first 63
// characters.
constexpr int kTitleLimit = 63;
constexpr int kTextLimit = 255;

// The objectName lets the action be found by name. With a key, the text becomes "text<Tab>key",
// which QMenu shows in its shortcut column.
QAction* addItem(QMenu* menu, const char* name, const QString& text, const QString& key) {
  // The keys only act through the drop window; the menu just shows them.
  auto* action = menu->addAction(key.isEmpty() ? text : text + QLatin1Char('\t') + key);
  action->setObjectName(QLatin1String(name));
  return action;
}

// The tray message is plain text, so the carriage returns stored as line ends become newlines. The
// text is taken by value, so the caller's string is left unchanged.
QString shownText(QString text) {
  return text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}
} // namespace

TrayIcon::TrayIcon(Availability availability, QObject* parent) : QObject(parent) {
  setObjectName(QStringLiteral("TextTrayIcon1"));
  // Detect asks Qt once, at construction; the other two values force the answer whatever the
  // desktop has.
  m_available = availability == Availability::Detect ? QSystemTrayIcon::isSystemTrayAvailable()
                                                     : availability == Availability::Available;

  // The menu has no parent, so the destructor deletes it. It is built even without a tray, so
  // menu() is not null after construction.
  m_menu = new QMenu();
  m_menu->setObjectName(QStringLiteral("Popup_Tray"));
  QAction* agrandir =
      addItem(m_menu, "mnuAGRANDIR", QStringLiteral("Agrandir"), QStringLiteral("F6"));
  agrandir->setStatusTip(QStringLiteral("Montrer la fenêtre de Quorvane"));
  agrandir->setToolTip(QStringLiteral("Montrer la fenêtre de Quorvane"));
  m_menu->setDefaultAction(agrandir);
  m_menu->addSeparator();
  QAction* closeAll =
      addItem(m_menu, "Fermertouteslesfentresouvertesdossierssurlebureau1",
              QStringLiteral("Fermer toutes les fenêtres ouvertes"), QStringLiteral("Ctrl+Y"));
  m_menu->addSeparator();
  QAction* undo =
      addItem(m_menu, "AnnulerClassement1", QStringLiteral("&Annuler le dernier classement"),
              QStringLiteral("Ctrl+Z"));
  QAction* today =
      addItem(m_menu, "ClassementsDuJour1", QStringLiteral("Classements du &jour"), QString());
  connect(undo, &QAction::triggered, this, &TrayIcon::undoLastFilingRequested);
  connect(today, &QAction::triggered, this, &TrayIcon::todaysFilingsRequested);
  m_menu->addSeparator();
  QAction* quit = addItem(m_menu, "Fermer1", QStringLiteral("&Quitter"), QStringLiteral("Ctrl+Q"));
  quit->setStatusTip(QStringLiteral("Quitter l'application"));
  quit->setToolTip(QStringLiteral("Quitter"));
  connect(agrandir, &QAction::triggered, this, &TrayIcon::enlargeRequested);
  connect(closeAll, &QAction::triggered, this, &TrayIcon::closeWindowsRequested);
  connect(quit, &QAction::triggered, this, &TrayIcon::quitRequested);

  // Each fallback balloon restarts this timer, so a new balloon extends the delay. On timeout the
  // label is deleted and m_popup becomes null.
  m_popupTimer = new QTimer(this);
  m_popupTimer->setSingleShot(true);
  connect(m_popupTimer, &QTimer::timeout, this, [this] {
    if (m_popup)
      m_popup->deleteLater();
  });

  if (m_available) {
    m_tray = new QSystemTrayIcon(this);
    m_tray->setContextMenu(m_menu);
    m_tray->setToolTip(QStringLiteral("Quorvane"));
    // Only a single or double click emits clicked; the context-menu activation is left to the
    // tray, which shows m_menu.
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
      if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick)
        emit clicked();
    });
  }
  // Setting the icon before show means the tray icon is never shown blank. It also fills m_icon
  // when there is no tray.
  setText(QStringLiteral("+"));
  if (m_tray)
    m_tray->show();
}

TrayIcon::~TrayIcon() {
  // If the timer has already deleted the label, m_popup is null here, and deleting null does
  // nothing.
  delete m_popup;
  delete m_menu;
}

QIcon TrayIcon::drawTextIcon(const QString& text) {
  QIcon icon;
  // Each size gets its own pixmap, and QIcon picks the closest one for the size asked.
  for (int size : {16, 22, 32, 48}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(255, 255, 0));
    // With a 1-pixel pen, a rectangle of size - 1 puts the outline on the outermost pixels: 0 to
    // 15 on a 16-pixel icon.
    painter.drawRect(0, 0, size - 1, size - 1);
    QFont font = painter.font();
    // 13 pixels on the usual 16-pixel icon, in proportion on larger ones.
    font.setPixelSize(size * 13 / 16);
    font.setBold(true);
    painter.setFont(font);
    // Text wider than the square is cut off at the pixmap's edges.
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, text);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

void TrayIcon::setText(const QString& text) {
  m_text = text;
  m_icon = drawTextIcon(text);
  if (m_tray)
    m_tray->setIcon(m_icon);
}

QWidget* TrayIcon::balloonPopup() const {
  return m_popup.data();
}

void TrayIcon::showBalloon(const QString& title, const QString& text, int seconds) {
  // The cut strings are what lastBalloonTitle and lastBalloonText return, whether the balloon went
  // to the tray or to the popup.
  m_lastTitle = title.left(kTitleLimit);
  m_lastText = text.left(kTextLimit);
  // Zero or negative seconds become 1, so 0 gives 1000 ms, and the default 10 gives 10000.
  const int ms = qMax(1, seconds) * 1000;
  if (m_tray) {
    m_tray->showMessage(m_lastTitle, shownText(m_lastText), QSystemTrayIcon::Information, ms);
    return;
  }
  // The label is built once and reused while it lives. The tooltip flag and
  // WA_ShowWithoutActivating leave focus in the current window.
  if (!m_popup) {
    m_popup = new QLabel();
    m_popup->setObjectName(QStringLiteral("BalloonPopup"));
    m_popup->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_popup->setAttribute(Qt::WA_ShowWithoutActivating);
    m_popup->setStyleSheet(QStringLiteral(
        "QLabel { background: #ffffe1; color: black; border: 1px solid #808080; padding: 6px; }"));
    m_popup->setTextFormat(Qt::RichText);
    m_popup->setWordWrap(true);
    m_popup->setMaximumWidth(320);
  }
  // Escaping comes first because the label is rich text, and the carriage returns become <br>
  // after it so that the tags survive. For example, "a<b\rc" becomes "a&lt;b<br>c".
  m_popup->setText(
      QStringLiteral("<b>%1</b><br>%2")
          .arg(m_lastTitle.toHtmlEscaped(),
               m_lastText.toHtmlEscaped().replace(QLatin1Char('\r'), QStringLiteral("<br>"))));
  m_popup->adjustSize();
  // Without an anchor, the popup goes to the point (0, 0).
  QPoint at(0, 0);
  if (m_anchor) {
    const QRect frame = m_anchor->frameGeometry();
    at = QPoint(frame.left(), frame.bottom() + 4);
    if (QScreen* screen = m_anchor->screen()) {
      const QRect area = screen->availableGeometry();
      // If the popup would pass the bottom of the usable screen area, it goes above the anchor
      // instead, with the same 4-pixel gap.
      if (at.y() + m_popup->height() > area.bottom())
        at.setY(frame.top() - m_popup->height() - 4);
      // x is clamped so the popup fits on screen: a 320-wide popup under an anchor at x 1800 on a
      // 0–1919 area moves to 1599. qMax makes a popup wider than the area start at the left edge.
      at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - m_popup->width())));
    }
  }
  m_popup->move(at);
  m_popup->show();
  // The timer is restarted on every call, so the last balloon shown decides when the popup goes.
  m_popupTimer->start(ms);
}
