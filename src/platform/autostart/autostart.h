#pragma once

#include "core/common/result.h"

#include <QString>

// What a start-at-login change has to tell the user: an error for the
// standard error box, or an information text (empty when nothing is shown).
struct AutostartReply {
  Result result = Result::success();
  QString message;
};

// Start at login, kept as an XDG autostart entry "<name>.desktop" whose Exec
// is the quoted executable path.
class Autostart {
public:
  virtual ~Autostart() = default;
  // The entry's command (the quoted path), empty when there is no entry.
  virtual QString entryCommand(const QString& name) const = 0;
  // True when the entry runs exactly this executable.
  virtual bool isEnabled(const QString& name) const = 0;
  virtual AutostartReply enable(const QString& name, const QString& programPath, bool show) = 0;
  virtual AutostartReply disable(const QString& name, bool show) = 0;
};
