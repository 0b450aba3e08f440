#pragma once

// A stand-in viewer for the left column and the prefix dialog: the real
// panels, a rich-text control, a scripted Prompter, a fixed clock, recording
// desktop doubles and a fake clipboard, over a temporary data folder.

#include "recording_platform.h"
#include "scripted_prompter.h"

#include "core/clock/clock.h"
#include "core/state/app_state.h"
#include "platform/platform_services.h"
#include "ui/app_context.h"
#include "ui/filing/filing_controller.h"
#include "ui/filing/left_column.h"
#include "ui/folders/found_folders_panel.h"
#include "ui/identity/clipboard_source.h"
#include "ui/identity/date_field.h"
#include "ui/identity/identity_panel.h"
#include "ui/prefix/prefix_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>

class FakeClipboard final : public ClipboardSource {
public:
  Result readText(QString& out) override {
    ++reads;
    if (!error.isEmpty())
      return Result::failure(error);
    out = text;
    return Result::success();
  }
  Result clearText() override {
    ++clears;
    text.clear();
    return Result::success();
  }
  QString text;
  QString error;
  int reads = 0;
  int clears = 0;
};

struct RoadFixture {
  RoadFixture()
      : clock(QDateTime(QDate(2024, 12, 14), QTime(9, 5, 3))), context{state, prompter, clock,
                                                                       platform} {
    data = root.path() + QStringLiteral("/DATA");
    conf = root.path() + QStringLiteral("/CONF");
    QDir().mkpath(data);
    QDir().mkpath(conf);
    state.folders.root = root.path();
    state.folders.data = data;
    state.folders.conf = conf;
    auto s = std::make_unique<RecordingShellServices>();
    auto w = std::make_unique<RecordingDesktopWindows>();
    shell = s.get();
    windows = w.get();
    platform.shell = std::move(s);
    platform.windows = std::move(w);
  }

  ~RoadFixture() {
    // The windows go first: their last focus changes still reach the hooks.
    viewer.reset();
    context.prefixDialog = nullptr;
    dialog.reset();
  }

  // Builds the windows; lists and titles are read from CONF at this moment.
  void create() {
    dialog = std::make_unique<PrefixDialog>(context);
    context.prefixDialog = dialog.get();
    viewer = std::make_unique<QWidget>();
    viewer->setObjectName(QStringLiteral("Frm_VISUDOC"));
    auto* layout = new QVBoxLayout(viewer.get());
    rich = new QTextEdit(viewer.get());
    rich->setObjectName(QStringLiteral("RichEdit1"));
    ViewerHooks hooks;
    hooks.richEdit = [this] { return rich; };
    hooks.pdfViewVisible = [this] { return pdfVisible; };
    hooks.textViewVisible = [this] { return !pdfVisible; };
    hooks.viewerActive = [this] { return viewerActive; };
    hooks.setDocumentCaption = [this](const QString& c) { caption = c; };
    hooks.showFolderStatus = [this](const QString& s) { status = s; };
    hooks.closeViewer = [this] { ++viewerClosed; };
    hooks.openFolderAtEnd = [this] { return openFolderAtEnd; };
    column = new LeftColumn(context, hooks, &clipboard, viewer.get());
    layout->addWidget(column);
    layout->addWidget(rich);
    viewer->show();
  }

  IdentityPanel* identity() const { return column->identity(); }
  FoundFoldersPanel* folders() const { return column->folders(); }
  QComboBox* surnameBox() const { return identity()->surnameBox(); }
  QComboBox* firstNameBox() const { return identity()->firstNameBox(); }
  DateField* birthDateField() const { return identity()->birthDateField(); }
  QListWidget* list() const { return folders()->list(); }

  void makeFolder(const QString& name) const { QDir().mkpath(data + QLatin1Char('/') + name); }

  // A dropped document, as the intake leaves the state.
  QString dropFile(const QString& fileName, const QByteArray& bytes) {
    const QString inbox = root.path() + QStringLiteral("/INBOX");
    QDir().mkpath(inbox);
    const QString path = inbox + QLatin1Char('/') + fileName;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();
    const QFileInfo info(path);
    state.document.path = path;
    state.document.source = DocumentSource::DroppedFile;
    state.document.name = info.completeBaseName().toUpper();
    state.document.extension =
        info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix().toUpper();
    return path;
  }

  // Runs `step` once the modal prefix dialog is on screen (looking again for
  // a while when the filing starts later, from a queued key).
  void whenDialogShown(std::function<void(PrefixDialog&)> step, int triesLeft = 1) {
    QTimer::singleShot(triesLeft > 1 ? 10 : 0, dialog.get(), [this, step, triesLeft] {
      if (!dialog->isVisible()) {
        if (triesLeft > 1)
          whenDialogShown(step, triesLeft - 1);
        else
          dialogNeverShown = true;
        return;
      }
      step(*dialog);
      // A step that leaves the dialog open would hang the test: close it.
      if (dialog->isVisible()) {
        leftOpen = true;
        dialog->reject();
      }
    });
  }

  // Types the prefix into the dialog and presses Enter there.
  void answerDialog(const QString& prefix) {
    whenDialogShown([prefix](PrefixDialog& d) {
      QLineEdit* edit = d.prefixBox()->lineEdit();
      edit->setFocus();
      edit->selectAll();
      QTest::keyClicks(edit, prefix);
      QTest::keyClick(edit, Qt::Key_Return);
    });
  }

  QTemporaryDir root;
  QString data;
  QString conf;
  AppState state;
  ScriptedPrompter prompter;
  ManualClock clock;
  PlatformServices platform;
  RecordingShellServices* shell = nullptr;
  RecordingDesktopWindows* windows = nullptr;
  AppContext context;
  FakeClipboard clipboard;
  std::unique_ptr<PrefixDialog> dialog;
  std::unique_ptr<QWidget> viewer;
  LeftColumn* column = nullptr;
  QTextEdit* rich = nullptr;
  bool pdfVisible = false;
  bool viewerActive = true;
  bool openFolderAtEnd = true;
  QString caption;
  QString status;
  int viewerClosed = 0;
  bool dialogNeverShown = false;
  bool leftOpen = false;
};
