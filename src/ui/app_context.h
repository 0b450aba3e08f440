#pragma once

#include "core/clock/clock.h"
#include "core/intake/variables_globales.h"
#include "platform/platform_services.h"
#include "ui/prompter/prompter.h"

#include <memory>

class FolderNameIndex;
class TForm1;
class TFrm_VISUDOC;
class Tfrm_OPTIONS;
class Tform_InputDLG;

// What the windows share: the global state, the four windows, the way to
// ask the user, the clock and the desktop services. Wired once in the
// program's start sequence (or by a test), then only read.
struct AppContext {
  GlobalState& state;
  Prompter& prompter;
  Clock& clock;
  PlatformServices& platform;

  TForm1* dropWindow = nullptr;
  TFrm_VISUDOC* viewer = nullptr;
  Tfrm_OPTIONS* options = nullptr;
  Tform_InputDLG* prefixDialog = nullptr;

  // The data folder's patient folder names, shared by the searches and told
  // of every folder the windows create, remove or merge. Made at first use.
  std::shared_ptr<FolderNameIndex> folderIndex = nullptr;
  FolderNameIndex& folders();
};
