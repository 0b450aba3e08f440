#pragma once

#include "core/clock/clock.h"
#include "core/state/app_state.h"
#include "platform/platform_services.h"
#include "ui/prompter/prompter.h"

#include <memory>

class DropWindow;
class FolderNameIndex;
class ViewerWindow;
class OptionsDialog;
class PrefixDialog;

// What the windows share: the global state, the four windows, the way to
// ask the user, the clock and the desktop services. Wired once in the
// program's start sequence (or by a test), then only read.
struct AppContext {
  AppState& state;
  Prompter& prompter;
  Clock& clock;
  PlatformServices& platform;

  DropWindow* dropWindow = nullptr;
  ViewerWindow* viewer = nullptr;
  OptionsDialog* options = nullptr;
  PrefixDialog* prefixDialog = nullptr;

  // The data folder's patient folder names, shared by the searches and told
  // of every folder the windows create, remove or merge. Made at first use.
  std::shared_ptr<FolderNameIndex> patientFolderIndex = nullptr;
  FolderNameIndex& patientFolders();
};
