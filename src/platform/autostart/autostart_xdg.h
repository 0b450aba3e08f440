#pragma once

#include "platform/autostart/autostart.h"

// Start at login through the XDG autostart folder that every Linux desktop
// reads: $XDG_CONFIG_HOME/autostart/<name>.desktop.
class XdgAutostart final : public Autostart {
public:
  // executablePath: the program that isEnabled compares with; empty means the
  // running executable.
  explicit XdgAutostart(QString executablePath = QString());

  QString entryCommand(const QString& name) const override;
  bool isEnabled(const QString& name) const override;
  AutostartReply enable(const QString& name, const QString& programPath, bool show) override;
  AutostartReply disable(const QString& name, bool show) override;

  // The folder of the entries, from the environment as it is now.
  static QString autostartFolder();
  // An Exec value running exactly this program: the path in double quotes,
  // with the characters the desktop-entry format reserves escaped.
  static QString QuoteExec(const QString& programPath);

private:
  QString entryPath(const QString& name) const;
  QString m_executable;
};
