#pragma once

#include "platform/autostart/autostart.h"
#include "platform/desktop/desktop_windows.h"
#include "platform/reading/proposal_reader.h"
#include "platform/shell/shell_services.h"
#include "platform/word/metafile_renderer.h"
#include "platform/word/word_converter.h"

#include <functional>
#include <memory>

// The desktop services the windows use, each behind its interface so that
// tests can put recording doubles in their place.
struct PlatformServices {
  std::unique_ptr<ShellServices> shell;
  std::unique_ptr<Autostart> autostart;
  std::unique_ptr<DesktopWindows> windows;
  std::unique_ptr<WordConverter> word;
  // Renders the Windows metafile pictures of letters; none where nothing can.
  MetafileRenderer* metafiles = nullptr;
  // Makes the reader that proposes each shown document's patient; empty
  // where documents are not read (the viewer then proposes nothing).
  std::function<std::unique_ptr<ProposalReader>()> makeProposalReader;
};

// The implementations for the desktop the program runs on.
PlatformServices CreatePlatformServices();
