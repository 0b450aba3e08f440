/*
 * Gives the found-folders list a context menu to file the document into the pointed entry, open
 * its folder, refresh the list or move the folder to the trash. The menu object is a child of the
 * list and filters both the list and its viewport, so a right press or the menu key points the
 * shared target at the current entry and then opens the menu; the caption panel opens the same
 * menu. Filing and refreshing go through the hooks the owner supplies, while opening and deleting
 * use the target, the platform shell and the prompter. Deleting also tells the patient-folder
 * index which folder changed.
 */
#include "ui/maintenance/folder_list_menu.h"

#include "core/patients/folder_name_index.h"
#include "core/patients/merge_plan.h"
#include "core/state/app_state.h"
#include "ui/app_context.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>

FolderListMenu::FolderListMenu(AppContext& context, QListWidget* list, FolderListHooks hooks,
                               QWidget* captionPanel)
    : QObject(list), m_context(context), m_list(list), m_hooks(std::move(hooks)) {
  setObjectName(QStringLiteral("FolderListMenu"));
  m_popup = new QMenu(list);
  m_popup->setObjectName(QStringLiteral("Popup_ListBox1"));

  auto* file = m_popup->addAction(QStringLiteral("Ranger le Document dans le fichier pointé"));
  file->setObjectName(QStringLiteral("OK1"));
  connect(file, &QAction::triggered, this, [this] {
    // An empty hook makes the entry do nothing.
    if (m_hooks.fileIntoPointed) {
      m_hooks.fileIntoPointed();
    }
  });
  m_popup->addSeparator()->setObjectName(QStringLiteral("N3"));

  // Three actions of category DOSSIERS, owned by this object; the menu shows separate entries that
  // only trigger them.
  QAction* explore =
      addAction(QStringLiteral("DOSSIER_PATIENT_EXPLORE"),
                QStringLiteral("&Explorer le Dossier Patient"), &FolderListMenu::openPointedFolder);
  QAction* update = addAction(QStringLiteral("DossierPatient_Update"),
                              QStringLiteral("&Raffraichir"), &FolderListMenu::refreshList);
  QAction* remove =
      addAction(QStringLiteral("DossierPatient_SUPPRIMER"), QStringLiteral("Supprimer le dossier"),
                &FolderListMenu::deletePointedFolder);
  // The menu entries keep their own names; each runs its action.
  const std::pair<QAction*, const char*> entries[] = {{explore, "ExplorerleDossierPatient1"},
                                                      {update, "Raffraichir"},
                                                      {remove, "Supprimerledossier1"}};
  for (const auto& [action, name] : entries) {
    auto* entry = m_popup->addAction(action->text());
    entry->setObjectName(QString::fromLatin1(name));
    // Triggering an entry triggers its action, so the menu and any other use of the action run the
    // same slot.
    connect(entry, &QAction::triggered, action, &QAction::trigger);
  }

  // A right press must reach us before the list moves its current entry.
  m_viewport = m_list->viewport();
  m_viewport->installEventFilter(this);
  // The viewport receives mouse presses; the list itself receives the keyboard's context-menu
  // events.
  m_list->installEventFilter(this);
  if (captionPanel) {
    captionPanel->setContextMenuPolicy(Qt::CustomContextMenu);
    // The caption panel opens the same menu at the click point, acting on the list's current
    // entry.
    connect(captionPanel, &QWidget::customContextMenuRequested, this,
            [this, captionPanel](const QPoint& pos) { openMenu(captionPanel->mapToGlobal(pos)); });
  }
}

QAction* FolderListMenu::addAction(const QString& name, const QString& caption,
                                   void (FolderListMenu::*slot)()) {
  auto* action = new QAction(caption, this);
  action->setObjectName(name);
  action->setProperty("category", QStringLiteral("DOSSIERS"));
  connect(action, &QAction::triggered, this, slot);
  return action;
}

void FolderListMenu::takeCurrentEntry() {
  if (const QListWidgetItem* item = m_list->currentItem()) {
    // The target is pointed at the current entry's folder before the menu opens, so every entry
    // acts on the entry current at opening; with no current entry the target keeps its last value.
    m_context.state.target.pointAt(m_context.state.folders.data, item->text());
  }
}

void FolderListMenu::openMenu(const QPoint& globalPos) {
  takeCurrentEntry();
  m_popup->popup(globalPos);
}

bool FolderListMenu::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_viewport && event->type() == QEvent::MouseButtonPress) {
    auto* press = static_cast<QMouseEvent*>(event);
    // The press is swallowed before the list can select the entry under the pointer, so the menu
    // acts on the current entry; other buttons pass on unchanged.
    if (press->button() == Qt::RightButton) {
      openMenu(press->globalPosition().toPoint());
      return true; // the list must not move its current entry
    }
  }
  if (event->type() == QEvent::ContextMenu) {
    auto* request = static_cast<QContextMenuEvent*>(event);
    if (request->reason() != QContextMenuEvent::Mouse) {
      // The menu key: the menu opens over the current entry.
      QPoint where = m_list->viewport()->rect().topLeft();
      if (const QListWidgetItem* item = m_list->currentItem()) {
        where = m_list->visualItemRect(item).center();
      }
      openMenu(m_list->viewport()->mapToGlobal(where));
    }
    return true; // a mouse request was answered by the press already
  }
  return QObject::eventFilter(watched, event);
}

void FolderListMenu::openPointedFolder() {
  // An empty list or no current entry: nothing happens.
  if (m_list->count() == 0 || !m_list->currentItem()) {
    return;
  }
  AppState& state = m_context.state;
  // The target is pointed again from the current entry, so the action also works when it is run
  // without the menu opening first.
  state.target.pointAt(state.folders.data, m_list->currentItem()->text());
  if (QFileInfo(state.target.folder()).isDir()) {
    m_context.platform.shell->open(state.target.folder());
  } else {
    m_context.prompter.message(QStringLiteral("Le dossier ") + state.target.folder() +
                               QStringLiteral(" n'existe pas"));
  }
}

void FolderListMenu::refreshList() {
  if (m_hooks.refresh) {
    m_hooks.refresh();
  }
}

void FolderListMenu::deletePointedFolder() {
  // The folder comes from the target as last pointed, not from the list's current entry.
  const QString folder = m_context.state.target.folder();
  // Only a patient folder of the data folder goes: an empty or stale value
  // must never send the data folder itself or anything outside it.
  if (Result removable = CheckPatientFolderRemovable(m_context.state.folders.data, folder);
      !removable) {
    m_context.prompter.message(removable.error());
    return;
  }
  // The question shows the full path; a refusal changes nothing.
  if (!m_context.prompter.confirm(QStringLiteral("Supprimer le dossier => ") + folder +
                                  QStringLiteral(" ?"))) {
    return;
  }
  if (Result trashed = m_context.platform.shell->moveToTrash(folder); !trashed) {
    // A failed move is reported, and the index is still told and the list still refreshed.
    m_context.prompter.error(trashed.error() +
                             QStringLiteral("\rLe dossier n'a pas été supprimé."));
  }
  m_context.patientFolders().noteChanged(folder);
  refreshList();
}
