/*
 * Recording doubles for the shell, start-at-login and desktop-window services, plugged into a
 * PlatformServices for window tests. Each override adds what it was asked to a public list and
 * answers from fields the test sets beforehand. RecordingPlatform builds the three doubles, keeps
 * raw pointers to them and hands ownership to its services member. A test therefore passes
 * services to the code under test and afterwards reads the lists through the typed pointers.
 */
#pragma once

#include "platform/platform_services.h"

#include <QStringList>

#include <memory>

// Platform doubles for the window tests: they record what the windows asked
// of the desktop and answer as the test says.
class RecordingShell final : public ShellServices {
public:
  void ShellOpen(const QString& target, const QString& parameters,
                 const QString& workingFolder) override {
    // The three arguments are joined with '|' into one entry, so a test compares a whole call as
    // one string, e.g. "a.pdf||/tmp" for an empty parameter list.
    opened << (target + QLatin1Char('|') + parameters + QLatin1Char('|') + workingFolder);
  }
  void ShellFind(const QString& folder) override { found << folder; }
  Result DeleteToRecycleBin(const QString& path) override {
    trashed << path;
    return Result::success();
  }
  Result OpenScannerProgram(const QString& configured) override {
    scanners << configured;
    // An empty scannerError means success; any other text becomes the failure message unchanged.
    return scannerError.isEmpty() ? Result::success() : Result::failure(scannerError);
  }
  QStringList opened, found, trashed, scanners;
  QString scannerError;
};

// Start at login kept in memory, with the messages the real entry gives.
class RecordingAutostart final : public Autostart {
public:
  QString ReadRunValue(const QString& name) const override { return entries.value(name); }
  // True only when the stored value is exactly program wrapped in double quotes, the form
  // SetAutorun stores.
  bool IsAutorun(const QString& name) const override {
    return entries.value(name) == QLatin1Char('"') + program + QLatin1Char('"');
  }
  AutorunReply SetAutorun(const QString& name, const QString& path, bool show) override {
    calls << QStringLiteral("set:") + name;
    // Setting the same quoted path again returns an empty reply with no message, even when show is
    // set.
    if (entries.value(name) == QLatin1Char('"') + path + QLatin1Char('"'))
      return {};
    entries[name] = QLatin1Char('"') + path + QLatin1Char('"');
    AutorunReply reply;
    if (show)
      reply.message =
          name + QStringLiteral(" sera désormais lancé automatiquement au démarrage de Windows");
    return reply;
  }
  AutorunReply RemoveAutorun(const QString& name, bool show) override {
    calls << QStringLiteral("remove:") + name;
    AutorunReply reply;
    const bool removed = entries.remove(name) > 0;
    // The message says whether an entry was there; with show off the reply stays
    // default-constructed.
    if (show)
      reply.message =
          (removed ? QStringLiteral("Clé effacée: ") : QStringLiteral("Clé Non Trouvée: ")) + name;
    return reply;
  }
  QString program; // the executable IsAutorun compares with
  QMap<QString, QString> entries;
  QStringList calls;
};

class RecordingDesktopWindows final : public DesktopWindows {
public:
  void CloseExplorerWindows() override { ++closeRequests; }
  void rememberOpenedFolder(const QString& path) override { remembered << path; }
  int closeRequests = 0;
  QStringList remembered;
};

// A PlatformServices whose parts the test can still reach.
struct RecordingPlatform {
  // The pointers are taken before the unique_ptrs are moved into services, so they still reach the
  // objects that services now owns.
  RecordingPlatform() {
    auto s = std::make_unique<RecordingShell>();
    auto a = std::make_unique<RecordingAutostart>();
    auto w = std::make_unique<RecordingDesktopWindows>();
    shell = s.get();
    autostart = a.get();
    windows = w.get();
    services.shell = std::move(s);
    services.autostart = std::move(a);
    services.windows = std::move(w);
  }
  PlatformServices services;
  // Non-owning; these stay valid only while services holds the doubles.
  RecordingShell* shell;
  RecordingAutostart* autostart;
  RecordingDesktopWindows* windows;
};
