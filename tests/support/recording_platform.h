#pragma once

// Recording doubles of the desktop services, for widget tests: each records
// the calls it gets and answers as the test sets. Link quorvane_platform.

#include "platform/platform_services.h"
#include "platform/shell/trash_linux.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class RecordingShellServices final : public ShellServices {
public:
  void open(const QString& path) override { opens << path; }
  void openInTextEditor(const QString& file) override { textEdits << file; }
  void openWordProcessor() override { ++wordProcessorStarts; }
  void findIn(const QString& folder) override { finds << folder; }
  Result moveToTrash(const QString& path) override {
    deletions << path;
    return trash ? trash(path) : deleteResult;
  }
  Result openScannerProgram(const QString& configured) override {
    scannerRequests << configured;
    return scannerResult;
  }

  // Sends items into the real freedesktop Trash (under the test runner's
  // XDG_DATA_HOME) instead of only recording them.
  void useRealTrash() {
    trash = [](const QString& path) { return FreedesktopTrash().moveToTrash(path); };
  }
  // Moves items into a folder of the test.
  void useFolderAsTrash(const QString& folder) {
    QDir().mkpath(folder);
    trash = [folder](const QString& path) {
      const QString to = folder + QLatin1Char('/') + QFileInfo(path).fileName();
      return QFile::rename(path, to) ? Result::success() : Result::failure(QStringLiteral("refus"));
    };
  }

  QStringList opens;
  QStringList textEdits;
  int wordProcessorStarts = 0;
  QStringList finds;
  QStringList deletions;
  QStringList scannerRequests;
  // What moveToTrash and openScannerProgram answer, unless a trash is set.
  std::function<Result(const QString&)> trash;
  Result deleteResult = Result::success();
  Result scannerResult = Result::success();
};

// Keeps entries in memory with the messages of the real one, unless the test
// sets the next reply itself.
class RecordingAutostart final : public Autostart {
public:
  QString entryCommand(const QString& name) const override { return entries.value(name); }
  bool isEnabled(const QString& name) const override {
    return entries.value(name) == QLatin1Char('"') + executablePath + QLatin1Char('"');
  }
  AutostartReply enable(const QString& name, const QString& programPath, bool show) override {
    setCalls << QStringList{name, programPath, show ? QStringLiteral("show") : QString()};
    if (nextSetReply) {
      const AutostartReply reply = *nextSetReply;
      nextSetReply.reset();
      return reply;
    }
    const QString value = QLatin1Char('"') + programPath + QLatin1Char('"');
    if (entries.value(name) == value) {
      return {};
    }
    entries[name] = value;
    return {Result::success(),
            show ? name + QStringLiteral(
                              " sera désormais lancé automatiquement au démarrage de la session")
                 : QString()};
  }
  AutostartReply disable(const QString& name, bool show) override {
    removeCalls << QStringList{name, show ? QStringLiteral("show") : QString()};
    if (nextRemoveReply) {
      const AutostartReply reply = *nextRemoveReply;
      nextRemoveReply.reset();
      return reply;
    }
    const bool removed = entries.remove(name) > 0;
    if (!show) {
      return {};
    }
    return {Result::success(),
            (removed ? QStringLiteral("Clé effacée: ") : QStringLiteral("Clé Non Trouvée: ")) +
                name};
  }

  QString executablePath = QStringLiteral("/opt/quorvane/quorvane");
  QMap<QString, QString> entries; // name -> quoted path
  QList<QStringList> setCalls;    // name, path, "show" or ""
  QList<QStringList> removeCalls; // name, "show" or ""
  std::optional<AutostartReply> nextSetReply;
  std::optional<AutostartReply> nextRemoveReply;
};

class RecordingDesktopWindows final : public DesktopWindows {
public:
  void closeFolderWindows() override { ++closeCalls; }
  void rememberOpenedFolder(const QString& path) override { openedFolders << path; }
  QString notice() const override { return noticeText; }

  int closeCalls = 0;
  QStringList openedFolders;
  QString noticeText;
};

class RecordingWordConverter final : public WordConverter {
public:
  bool available() const override { return isAvailable; }
  Result convertToRtf(const QString& docPath, const QString& rtfPath) override {
    conversions << QStringList{docPath, rtfPath};
    if (result.ok() && !rtfContent.isEmpty()) {
      QFile file(rtfPath);
      if (file.open(QIODevice::WriteOnly)) {
        file.write(rtfContent);
      }
    }
    return result;
  }

  bool isAvailable = true;
  Result result = Result::success();
  // Written to rtfPath on success when not empty.
  QByteArray rtfContent;
  QList<QStringList> conversions; // doc, rtf
};

// A PlatformServices made of the doubles, with typed pointers to them.
struct RecordingPlatform {
  PlatformServices services;
  RecordingShellServices* shell = nullptr;
  RecordingAutostart* autostart = nullptr;
  RecordingDesktopWindows* windows = nullptr;
  RecordingWordConverter* word = nullptr;
};

inline RecordingPlatform MakeRecordingPlatform() {
  RecordingPlatform platform;
  auto shell = std::make_unique<RecordingShellServices>();
  auto autostart = std::make_unique<RecordingAutostart>();
  auto windows = std::make_unique<RecordingDesktopWindows>();
  auto word = std::make_unique<RecordingWordConverter>();
  platform.shell = shell.get();
  platform.autostart = autostart.get();
  platform.windows = windows.get();
  platform.word = word.get();
  platform.services.shell = std::move(shell);
  platform.services.autostart = std::move(autostart);
  platform.services.windows = std::move(windows);
  platform.services.word = std::move(word);
  return platform;
}
