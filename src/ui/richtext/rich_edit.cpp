#include "ui/richtext/rich_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextLayout>

RichEdit::RichEdit(QWidget* parent) : QTextEdit(parent) {
  setObjectName(QStringLiteral("RichEdit1"));
  setContextMenuPolicy(Qt::NoContextMenu);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab walks on to the next control, as in every other field of the window:
  // a document is never changed by a key meant to move on.
  setTabChangesFocus(true);
}

void RichEdit::setPlainTextMode(bool plain) {
  m_plain = plain;
  setAcceptRichText(!plain);
}

QStringList RichEdit::displayedLines() const {
  QStringList lines;
  // The layout of blocks not yet shown may be pending: make sure every line
  // break is known before reading them.
  document()->documentLayout()->documentSize();
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    const QString text = block.text();
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0) {
      lines << text;
      continue;
    }
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      QString piece = text.mid(line.textStart(), line.textLength());
      // A wrapped line keeps its trailing space in the layout; the printed
      // line does not need it.
      if (i + 1 < layout->lineCount())
        while (piece.endsWith(QLatin1Char(' ')))
          piece.chop(1);
      lines << piece;
    }
  }
  // An empty document is no line at all, not one empty line.
  if (lines.size() == 1 && lines.first().isEmpty())
    lines.clear();
  return lines;
}

void RichEdit::openPopup(const QPoint& globalPos) {
  if (m_popup)
    m_popup->popup(globalPos);
}

void RichEdit::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    m_pressPos = event->position().toPoint();
    m_pressGlobal = event->globalPosition().toPoint();
    if (event->modifiers() & Qt::ControlModifier) {
      m_dragArmed = true;
    } else {
      openPopup(m_pressGlobal);
    }
    event->accept();
    return;
  }
  QTextEdit::mousePressEvent(event);
}

void RichEdit::mouseMoveEvent(QMouseEvent* event) {
  if (m_dragArmed && (event->buttons() & Qt::RightButton)) {
    if ((event->position().toPoint() - m_pressPos).manhattanLength() >=
        QApplication::startDragDistance()) {
      m_dragArmed = false;
      const QString text =
          textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
      emit dragStarted(text);
      auto* drag = new QDrag(this);
      auto* mime = new QMimeData;
      mime->setText(text);
      drag->setMimeData(mime);
      drag->exec(Qt::CopyAction);
    }
    event->accept();
    return;
  }
  QTextEdit::mouseMoveEvent(event);
}

void RichEdit::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    if (m_dragArmed) {
      m_dragArmed = false;
      openPopup(m_pressGlobal);
    }
    event->accept();
    return;
  }
  QTextEdit::mouseReleaseEvent(event);
}
