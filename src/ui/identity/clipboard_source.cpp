/*
 * Gives the identity panel the desktop clipboard's text through Qt. It re-reads the clipboard only
 * after Qt announced a change, and otherwise returns the cached text. Clearing empties both the
 * clipboard and the cache, and both calls fail when there is no clipboard object.
 */
#include "ui/identity/clipboard_source.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

QtClipboardSource::QtClipboardSource(QObject* parent) : QObject(parent) {
  if (QClipboard* clipboard = QGuiApplication::clipboard())
    connect(clipboard, &QClipboard::dataChanged, this, [this] { m_changed = true; });
}

Result QtClipboardSource::readText(QString& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard)
    return Result::failure(QStringLiteral("Presse-papiers indisponible"));
  if (m_changed) {
    m_changed = false;
    const QMimeData* data = clipboard->mimeData();
    // Content with no text, such as a picture, reads as empty.
    m_lastText = data && data->hasText() ? data->text() : QString();
  }
  text = m_lastText;
  return Result::success();
}

Result QtClipboardSource::clearText() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard)
    return Result::failure(QStringLiteral("Presse-papiers indisponible"));
  clipboard->setText(QString());
  m_lastText.clear();
  m_changed = false;
  return Result::success();
}
