#pragma once

#include "platform/shell/shell_services.h"

#include <QStringList>

#include <functional>
#include <optional>

class DesktopWindows;

// One program to start: always an argument list, never a command line that a
// shell would read.
struct ProgramLaunch {
  QString program;
  QStringList arguments;
  QString workingFolder;
  // The folder the launch shows in the file manager, if it shows one.
  QString openedFolder;

  bool operator==(const ProgramLaunch&) const = default;
};

// The shell services on a Linux desktop. Documents and folders open with the
// desktop's handler (xdg-open); the Windows program names the settings hold
// are mapped to the desktop's own programs; a search goes to the desktop's
// search tool; deletion goes to the freedesktop Trash.
class LinuxShellServices final : public ShellServices {
public:
  // Starts a program without waiting; false when it could not be started.
  using Starter = std::function<bool(const ProgramLaunch&)>;
  // The full path of a program found on PATH, empty when there is none.
  using Finder = std::function<QString(const QString& name)>;

  // windows, when given, learns each folder opened so that it can close its
  // window later. An empty starter or finder means the real ones.
  explicit LinuxShellServices(DesktopWindows* windows = nullptr, Starter starter = {},
                              Finder finder = {});

  void open(const QString& path) override;
  void openInTextEditor(const QString& file) override;
  void openWordProcessor() override;
  void findIn(const QString& folder) override;
  Result moveToTrash(const QString& path) override;
  Result openScannerProgram(const QString& configured) override;

  // What open and findIn start, without starting it: nothing when the
  // target does not exist or names a Windows program with no equivalent. A
  // Windows program name as old settings may hold it is mapped: NOTEPAD.EXE
  // to the text editor on the file in parameters, WRITE.EXE to the word
  // processor.
  std::optional<ProgramLaunch> resolveOpen(const QString& target, const QString& parameters,
                                           const QString& workingFolder) const;
  std::optional<ProgramLaunch> resolveFind(const QString& folder) const;

private:
  std::optional<ProgramLaunch> openWithDesktop(const QString& path) const;
  std::optional<ProgramLaunch> textEditor(const QString& file) const;
  std::optional<ProgramLaunch> wordProcessor(const QString& file) const;
  QString firstFound(const QStringList& names) const;
  void launch(const std::optional<ProgramLaunch>& launch);

  DesktopWindows* m_windows;
  Starter m_start;
  Finder m_find;
};
