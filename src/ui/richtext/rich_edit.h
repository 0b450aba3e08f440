#pragma once

#include <QPoint>
#include <QTextEdit>

class QMenu;

// RichEdit1: the text the secretary reads, edits and files. A right press
// opens its popup at the mouse; with Ctrl held, moving the mouse past the
// drag threshold drags the selected text instead (onto the identity fields),
// and a Ctrl+right click that does not move still opens the popup.
class RichEdit : public QTextEdit {
  Q_OBJECT
public:
  explicit RichEdit(QWidget* parent = nullptr);
  void setPopup(QMenu* popup) { m_popup = popup; }

  // Switches between plain-text mode (a file's characters as they are) and
  // rich-text mode (pastes keep their formatting).
  void setPlainTextMode(bool plain);
  bool plainTextMode() const { return m_plain; }

  // The lines as the window shows them: one entry per displayed line, so a
  // long paragraph gives as many entries as it wraps into.
  QStringList displayedLines() const;

signals:
  void dragStarted(const QString& text);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  void openPopup(const QPoint& globalPos);

  QMenu* m_popup = nullptr;
  bool m_plain = false;
  bool m_dragArmed = false;
  QPoint m_pressPos;
  QPoint m_pressGlobal;
};
