#include "ui/maintenance/folder_merge.h"

#include "core/patients/folder_name_index.h"
#include "core/patients/merge_plan.h"
#include "core/patients/patient_folder.h"
#include "core/patients/patient_index.h"
#include "platform/copy/folder_copy_process.h"
#include "ui/app_context.h"
#include "ui/maintenance/console_sink.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QListWidget>

namespace {

// The lines the console strip will no longer show once the copy has ended,
// kept for the message: cp writes one "'a' -> 'b'" line per item copied and
// anything else is a complaint.
constexpr int kKeptErrorLines = 20;

bool IsCopyLine(const QString& line) {
  return line.contains(QStringLiteral(" -> "));
}

} // namespace

FolderMergeController::FolderMergeController(AppContext& context, QListWidget* list,
                                             ConsoleSink& console, std::function<void()> refresh)
    : QObject(list), m_context(context), m_list(list), m_console(console),
      m_refresh(std::move(refresh)), m_program(CopyProgram()) {
  setObjectName(QStringLiteral("FolderMergeController"));
  m_copy = new FolderCopyProcess(this);
  connect(m_copy, &FolderCopyProcess::lineRead, this, &FolderMergeController::copyLine);
  connect(m_copy, &FolderCopyProcess::finished, this, &FolderMergeController::copyFinished);

  // Entries are dragged with the left button; the list takes every drop. A
  // drop always answers "copy", so that the list never removes the dragged
  // entry the way a move would.
  m_list->setDragEnabled(true);
  m_list->setAcceptDrops(true);
  m_list->viewport()->setAcceptDrops(true);
  m_list->setDragDropMode(QAbstractItemView::DragDrop);
  m_list->setDefaultDropAction(Qt::CopyAction);
  m_viewport = m_list->viewport();
  m_viewport->installEventFilter(this);
}

FolderMergeController::~FolderMergeController() {
  // A copy still running at the end of the program is left to its process
  // object, which stops it; the source folder has not been touched by then.
  m_copy->disconnect(this);
}

bool FolderMergeController::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_viewport) {
    return QObject::eventFilter(watched, event);
  }
  switch (event->type()) {
  case QEvent::DragEnter:
  case QEvent::DragMove: {
    auto* move = static_cast<QDragMoveEvent*>(event);
    DrawDropBar(m_list, move->position().toPoint(), m_drag, false);
    move->setDropAction(Qt::CopyAction);
    move->accept();
    return true;
  }
  case QEvent::DragLeave:
    DrawDropBar(m_list, QPoint(), m_drag, true);
    event->accept();
    return true;
  case QEvent::Drop: {
    auto* drop = static_cast<QDropEvent*>(event);
    DrawDropBar(m_list, QPoint(), m_drag, true);
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    dropAt(drop->position().toPoint());
    return true;
  }
  default:
    return QObject::eventFilter(watched, event);
  }
}

void FolderMergeController::dropAt(const QPoint& viewportPos) {
  // Whatever was dragged (an entry of the list, or text from another
  // control), the current entry is the source.
  const DropResult drop = DropEntries(m_list, viewportPos);
  // The questions wait until the drag has finished on the desktop's side.
  QMetaObject::invokeMethod(
      this, [this, drop] { runMerge(drop); }, Qt::QueuedConnection);
}

void FolderMergeController::runMerge(const DropResult& drop) {
  Prompter& prompter = m_context.prompter;
  if (m_merging) {
    prompter.message(QStringLiteral("Une fusion de dossiers est déjà en cours : attendez sa fin "
                                    "avant d'en commencer une autre."));
    emit mergeEnded();
    return;
  }
  if (!drop.merge) {
    prompter.message(DropUnderFirstNameMessage());
    emit mergeEnded();
    return;
  }
  const QString sourcePath = PatientFolderPath(m_context.state.folders.data, drop.source);
  const QString targetPath = PatientFolderPath(m_context.state.folders.data, drop.target);
  if (Result checked = CheckMergeFolders(sourcePath, targetPath); !checked) {
    prompter.message(checked.error());
    emit mergeEnded();
    return;
  }
  if (!prompter.confirm(MergeConfirmationText(drop.source, drop.target))) {
    emit mergeEnded();
    return;
  }
  // The folders may have changed while the question was open.
  if (Result checked = CheckMergeFolders(sourcePath, targetPath); !checked) {
    prompter.message(checked.error());
    emit mergeEnded();
    return;
  }

  // The copy leaves the source's index out, so the target keeps its own; the
  // source stays exactly as it is until the copy has ended and been checked.
  m_merging = true;
  m_copyEnded = false;
  m_answer = Answer::Pending;
  m_sourcePath = sourcePath;
  m_targetPath = targetPath;
  m_errorLines.clear();
  const QStringList arguments = CopyArguments(sourcePath, targetPath);
  if (arguments.isEmpty()) {
    // Nothing but the index to bring over: the copy is done already.
    m_copyEnded = true;
    m_normalExit = true;
    m_exitCode = 0;
  } else {
    m_console.showConsole();
    if (Result started = m_copy->start(m_program, arguments); !started) {
      m_console.hideConsole();
      m_merging = false;
      prompter.error(started.error());
      emit mergeEnded();
      return;
    }
  }
  // Asked while the copy runs; the copy's lines and end keep coming in while
  // the question is open.
  const bool destroy = prompter.confirm(DeleteSourceQuestion(sourcePath));
  m_answer = destroy ? Answer::Destroy : Answer::Keep;
  finishIfReady();
}

void FolderMergeController::copyLine(const QString& line) {
  m_console.appendLine(line);
  if (!IsCopyLine(line) && m_errorLines.size() < kKeptErrorLines) {
    m_errorLines << line;
  }
}

void FolderMergeController::copyFinished(bool normalExit, int exitCode) {
  m_console.hideConsole();
  m_copyEnded = true;
  m_normalExit = normalExit;
  m_exitCode = exitCode;
  finishIfReady();
}

void FolderMergeController::finishIfReady() {
  if (!m_merging || !m_copyEnded || m_answer == Answer::Pending) {
    return;
  }
  Prompter& prompter = m_context.prompter;
  const Result copied =
      MergeCopyOutcome(m_normalExit, m_exitCode, m_errorLines, m_sourcePath, m_targetPath);
  if (!copied) {
    prompter.error(copied.error());
    end();
    return;
  }
  if (m_answer == Answer::Keep) {
    // The source stays, without its index: the target's now speaks for the
    // patient. It goes to the trash, where it can be taken back.
    const QString index = PatientIndexPath(m_sourcePath);
    const QFileInfo indexInfo(index);
    if (indexInfo.exists() || indexInfo.isSymLink()) {
      if (Result trashed = m_context.platform.shell->moveToTrash(index); !trashed) {
        prompter.error(trashed.error() +
                       QStringLiteral("\rL'index du dossier source est resté en place ; ses "
                                      "documents sont copiés dans le dossier cible."));
      }
    }
  }
  if (m_answer == Answer::Destroy) {
    Result trashed = CheckPatientFolderRemovable(m_context.state.folders.data, m_sourcePath);
    if (trashed) {
      trashed = m_context.platform.shell->moveToTrash(m_sourcePath);
    }
    if (!trashed) {
      prompter.error(trashed.error() +
                     QStringLiteral("\rLe dossier source n'a pas été supprimé ; ses documents "
                                    "sont copiés dans le dossier cible."));
    }
    m_context.patientFolders().noteChanged(m_sourcePath);
    if (m_refresh) {
      m_refresh();
    }
  }
  end();
}

void FolderMergeController::end() {
  m_merging = false;
  m_answer = Answer::Pending;
  emit mergeEnded();
}
