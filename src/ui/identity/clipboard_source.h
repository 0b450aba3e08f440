#pragma once

#include "core/common/result.h"

#include <QObject>
#include <QString>

// The clipboard as the identity panel reads it once a second. Reading can
// stall while another program owns the clipboard and does not answer, so the
// reader is behind this small interface: tests use a fake, the program the
// desktop's clipboard.
class ClipboardSource {
public:
  virtual ~ClipboardSource() = default;
  // The clipboard's text, empty when it holds none; an error when it could not
  // be read.
  virtual Result readText(QString& text) = 0;
  // Empties the clipboard's text.
  virtual Result clearText() = 0;
};

// The desktop's clipboard through Qt. Qt reads it synchronously, so a read is
// only made when the clipboard announced a change since the last one: an owner
// that does not answer then costs one stalled read per copy, never one per
// tick.
class QtClipboardSource final : public QObject, public ClipboardSource {
  Q_OBJECT
public:
  explicit QtClipboardSource(QObject* parent = nullptr);
  Result readText(QString& text) override;
  Result clearText() override;

private:
  bool m_changed = true; // nothing read yet
  QString m_lastText;
};
