#include "ui/filing/viewer_left_column.h"

#include "core/lists/list_files.h"
#include "core/patients/folder_name_index.h"
#include "core/text/text_rules.h"
#include "ui/app_context.h"
#include "ui/drop/drop_window.h"
#include "ui/filing/attachment_filing.h"
#include "ui/filing/filing_controller.h"
#include "ui/filing/left_column.h"
#include "ui/folders/found_folders_panel.h"
#include "ui/identity/identity_panel.h"
#include "ui/maintenance/folder_maintenance.h"
#include "ui/prefix/prefix_dialog.h"
#include "ui/viewer/displays/pdf_display.h"
#include "ui/viewer/displays/rich_displays.h"
#include "ui/viewer/identity_proposal.h"
#include "ui/viewer/viewer_window.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// get_PREFIX: the selection of the rich text becomes the prefix. It is kept
// as the current prefix too, so that it is still there when the dialog is
// next prepared for this document.
void getPrefix(ViewerWindow& viewer, AppContext& context) {
  const QString selected =
      TrimControls(viewer.selectedDocumentText().replace(QLatin1Char('\r'), QLatin1Char(' ')));
  if (selected.isEmpty()) {
    context.prompter.message(
        QStringLiteral("Sélectionnez d'abord dans le Préfixe à ajouter au nom du fichier "));
    return;
  }
  context.state.document.prefix = selected;
  if (context.prefixDialog)
    context.prefixDialog->setPrefixText(selected);
}

void bind(QAction* action, QObject* receiver, std::function<void()> slot) {
  QObject::connect(action, &QAction::triggered, receiver, [slot] { slot(); });
  action->setEnabled(true);
}

} // namespace

LeftColumn* InstallLeftColumn(ViewerWindow& viewer, AppContext& context) {
  ViewerWindow* window = &viewer;
  ViewerHooks hooks;
  hooks.richEdit = [window] { return window->richEdit(); };
  hooks.selectedText = [window] { return window->selectedDocumentText(); };
  hooks.pdfViewVisible = [window] {
    return window->pdfDisplay() && window->pdfDisplay()->widget()->isVisible();
  };
  hooks.textViewVisible = [window] {
    return window->richEdit() && window->richEdit()->isVisible();
  };
  hooks.viewerActive = [window] { return window->isActiveWindow(); };
  hooks.setDocumentCaption = [window](const QString& caption) {
    window->setDocumentCaption(caption);
  };
  hooks.showFolderStatus = [window](const QString& text) {
    if (auto* panel = window->statusBar()->findChild<QLabel*>(QStringLiteral("DOSSIER")))
      panel->setText(text);
  };
  hooks.closeViewer = [window] { window->close(); };
  AppContext* ctx = &context;
  hooks.openFolderAtEnd = [ctx] {
    return !ctx->dropWindow || ctx->dropWindow->openFolderAfterFiling();
  };

  // One cancel button and one clipboard timer: the window's.
  auto* column = new LeftColumn(context, hooks, *viewer.timer(), *viewer.cancelButton(), nullptr,
                                viewer.leftColumnFrame());
  viewer.leftColumnLayout()->insertWidget(0, column, 1);
  IdentityPanel* identity = column->identity();
  FilingController* filing = column->filing();
  // The patient proposed from each document shown, where documents are read.
  if (context.platform.makeProposalReader)
    InstallIdentityProposal(viewer, *column, context, context.platform.makeProposalReader());

  // The first names read with the window's settings, written back at close.
  QObject::connect(identity, &IdentityPanel::firstNamesChanged, window,
                   [window, identity] { window->firstNames() = identity->firstNames(); });
  identity->setFirstNames(viewer.firstNames());

  const ViewerActions& actions = viewer.actions();
  bind(actions.captureSurname, identity, [identity] { identity->captureSurname(); });
  bind(actions.captureFirstName, identity, [identity] { identity->captureFirstName(); });
  bind(actions.captureBirthDate, identity, [identity] { identity->captureBirthDate(); });
  bind(actions.captureSurnameWithLe, identity, [identity] { identity->captureSurnameWithLe(); });
  bind(actions.editFirstNames, identity, [identity] { identity->editFirstNames(); });
  bind(actions.capturePrefix, window, [window, ctx] { getPrefix(*window, *ctx); });
  bind(actions.editPrefixes, window, [ctx] {
    ctx->platform.shell->open(
        ResolveListFile(ctx->state.folders.conf, QString::fromUtf16(ListFiles::Prefixes)));
  });
  bind(actions.rebuildIndex, filing, [filing] { filing->rebuildIndex(); });

  // A mail's PDF or picture attachment filed on its own, the mail staying
  // on screen.
  if (HtmlDisplay* mail = viewer.webDisplay())
    mail->setAttachmentFiler([ctx, filing](const QString& copy) {
      if (Result filed = FileMailAttachment(*ctx, *filing, copy); !filed)
        ctx->prompter.message(filed.error());
    });

  // Queued: the prefix dialog's own loop is not started inside the key's
  // handling.
  QObject::connect(window, &ViewerWindow::ctrlEnterReleased, filing,
                   &FilingController::createFolderAndFile, Qt::QueuedConnection);
  QObject::connect(window, &ViewerWindow::escapeTyped, identity,
                   &IdentityPanel::stopAutomaticReading);
  QObject::connect(window, &ViewerWindow::shown, identity, &IdentityPanel::clearIdentity);
  // Each new document starts clean, whether or not the window was open.
  QObject::connect(window, &ViewerWindow::documentArriving, column, &LeftColumn::startNewDocument);

  // The found folders' menu (open, refresh, delete) and the merge by
  // dragging, whose copy writes into the window's console strip Memo1.
  FoundFoldersPanel* folders = column->folders();
  FolderListHooks maintenance;
  maintenance.fileIntoPointed = [filing] { filing->fileIntoPointedFolder(); };
  // The refresh searches at once, and again once the data folder has been
  // read anew: on a share, another computer's folders show without waiting
  // for the next periodic reading.
  maintenance.refresh = [folders, identity, ctx] {
    auto search = [folders = QPointer<FoundFoldersPanel>(folders), identity] {
      if (folders)
        folders->searchSurname(identity->surnameBox()->currentText(),
                               identity->firstNameBox()->currentText());
    };
    search();
    ctx->patientFolders().reread(search);
  };
  new FolderMaintenance(context, folders->list(), folders, viewer.memo(), maintenance);
  return column;
}
