#include "platform/platform_services.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include "platform/autostart/autostart_xdg.h"
#include "platform/desktop/desktop_windows_x11.h"
#include "platform/ocr/tesseract_ocr_engine.h"
#include "platform/reading/document_reader.h"
#include "platform/shell/shell_linux.h"
#include "platform/word/libreoffice_word_converter.h"

PlatformServices CreatePlatformServices() {
  PlatformServices services;
  services.windows = std::make_unique<X11DesktopWindows>();
  services.shell = std::make_unique<LinuxShellServices>(services.windows.get());
  services.autostart = std::make_unique<XdgAutostart>();
  // The resident LibreOffice also draws the letters' metafile pictures.
  auto word = std::make_unique<LibreOfficeWordConverter>();
  services.metafiles = word.get();
  services.word = std::move(word);
  // A Word document is read from the RTF the viewer converted it to: the
  // reader needs no converter of its own.
  services.makeProposalReader = []() -> std::unique_ptr<ProposalReader> {
    return std::make_unique<DocumentReader>(std::make_unique<TesseractOcrEngine>());
  };
  return services;
}
#else
#error "Quorvane has desktop services for Linux desktops only so far"
#endif
