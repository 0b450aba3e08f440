#pragma once

#include "core/state/app_state.h"
#include "ui/app_context.h"
#include "ui/tray/tray_icon.h"

#include <memory>

class Clock;
class PendingIndexRetry;
class InboxWatcher;
class Prompter;
class SingleInstance;
struct PlatformServices;

// The program's windows and the state they share, created in the order the
// rest of the program relies on: the drop window (which loads the settings),
// the viewer, the options dialog (which derives the folders from the root),
// then the prefix dialog. An error in one step is shown and the next step
// still runs.
class StartSequence {
public:
  StartSequence(Prompter& prompter, Clock& clock, PlatformServices& platform,
                TrayIcon::Availability tray = TrayIcon::Availability::Detect);
  ~StartSequence();
  StartSequence(const StartSequence&) = delete;
  StartSequence& operator=(const StartSequence&) = delete;

  // Creates the windows and shows the drop window with the tray text "+".
  void run();
  // The same in two halves, so that the drop window paints before the other
  // windows are built: the first half makes and shows the drop window, the
  // second creates the viewer and the dialogs, in their order. Nothing can
  // reach the others in between: the program calls the second half on the
  // first paint, before any drop is taken in.
  void createDropWindow();
  void createOtherWindows();

  // A notice about this desktop, shown once per user (the settings file
  // remembers it under [OPTIONS] `key`) as a balloon; nothing when empty.
  void sayOnce(const QString& key, const QString& notice);

  // A later start's files come in as a drop; the window comes forward.
  void acceptHandOvers(SingleInstance& instance);

  AppState& state() { return m_state; }
  AppContext& context() { return m_context; }
  TrayIcon& tray() { return *m_tray; }
  InboxWatcher* inboxWatcher() { return m_inbox.get(); }

private:
  // A first start: the settings are written at once and the user is told
  // where the data folder is.
  void welcomeNewInstallation();

  AppState m_state;
  AppContext m_context;
  std::unique_ptr<TrayIcon> m_tray;
  std::unique_ptr<PendingIndexRetry> m_pendingIndex;
  std::unique_ptr<InboxWatcher> m_inbox;
};
