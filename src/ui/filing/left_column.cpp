#include "ui/filing/left_column.h"

#include "ui/app_context.h"
#include "ui/filing/filing_controller.h"
#include "ui/folders/found_folders_panel.h"
#include "ui/identity/clipboard_source.h"
#include "ui/identity/identity_panel.h"
#include "ui/prefix/prefix_dialog.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

LeftColumn::LeftColumn(AppContext& context, ViewerHooks hooks, QTimer& clipboardTimer,
                       QPushButton& cancelButton, ClipboardSource* clipboard, QWidget* parent)
    : QWidget(parent), m_context(context), m_hooks(std::move(hooks)) {
  setObjectName(QStringLiteral("LeftColumn"));
  if (!clipboard) {
    m_ownClipboard = std::make_unique<QtClipboardSource>();
    clipboard = m_ownClipboard.get();
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_folders = new FoundFoldersPanel(context, m_hooks, this);
  m_identity = new IdentityPanel(context, m_hooks, *clipboard, *m_folders, clipboardTimer,
                                 cancelButton, this);
  layout->addWidget(m_identity);
  layout->addWidget(m_folders, 1);
  m_filing = new FilingController(context, m_hooks, *clipboard, *m_identity, *m_folders, this);

  connect(m_folders, &FoundFoldersPanel::fileIntoPointed, m_filing,
          &FilingController::fileIntoPointedFolder);
  connect(m_identity, &IdentityPanel::createAndFileRequested, m_filing,
          &FilingController::createFolderAndFile);
  // Enter in the found-folders list files into the entry it is on, as a
  // double-click does.
  m_folders->list()->installEventFilter(this);

  // Tab follows the road: the identity, "Créer + Ranger", then the found
  // folders and the button that files into the one pointed at, the history,
  // and last the helpers ("Le", "Annuler").
  auto* createAndFile = m_identity->findChild<QPushButton*>(QStringLiteral("btn_CreerRanger"));
  auto* le = m_identity->findChild<QPushButton*>(QStringLiteral("Button1"));
  if (createAndFile && le) {
    setTabOrder(createAndFile, m_folders->list());
    setTabOrder(m_folders->list(), m_folders->fileButton());
    setTabOrder(m_folders->fileButton(), m_folders->history());
    setTabOrder(m_folders->history(), le);
  }
}

LeftColumn::~LeftColumn() {
  m_folders->list()->removeEventFilter(this);
}

bool LeftColumn::pressDefaultButton() {
  QPushButton* button = m_folders->fileButton();
  if (!button->isEnabled()) {
    // Enter alone never files into an entry the user did not choose.
    if (m_folders->list()->count() > 0)
      m_context.prompter.message(kPointAFolderFirst);
    return false;
  }
  button->click();
  return true;
}

void LeftColumn::startNewDocument() {
  m_identity->clearIdentity();
  if (m_context.prefixDialog)
    m_context.prefixDialog->startNewDocument();
  m_folders->startNewDocument();
  m_context.state.target.pointAt(m_context.state.folders.data, QString());
}

void LeftColumn::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      !(event->modifiers() & Qt::ControlModifier)) {
    pressDefaultButton();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool LeftColumn::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_folders->list() && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        key->modifiers() == Qt::NoModifier && m_folders->list()->currentItem()) {
      // Enter on the entry the list's focus is on is the user's choice of it.
      m_folders->pointCurrent();
      m_filing->fileIntoPointedFolder();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
