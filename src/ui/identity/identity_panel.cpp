#include "ui/identity/identity_panel.h"

#include "core/lists/list_files.h"
#include "core/patients/patient_folder.h"
#include "core/text/text_rules.h"
#include "ui/app_context.h"
#include "ui/filing/viewer_hooks.h"
#include "ui/folders/found_folders_panel.h"
#include "ui/identity/clipboard_source.h"
#include "ui/identity/date_field.h"
#include "ui/prefix/tform_inputdlg.h"
#include "ui/widgets/list_ops.h"
#include "ui/widgets/sorted_lists.h"

#include <QAction>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

IdentityPanel::IdentityPanel(AppContext& context, ViewerHooks& hooks, ClipboardSource& clipboard,
                             FoundFoldersPanel& folders, QWidget* parent)
    : QWidget(parent), m_context(context), m_hooks(hooks), m_clipboard(clipboard),
      m_folders(folders) {
  setObjectName(QStringLiteral("JvCaptionPanel1"));
  buildView();
  buildActions();

  m_timer = new QTimer(this);
  m_timer->setObjectName(QStringLiteral("Timer1"));
  m_timer->setInterval(1000);
  connect(m_timer, &QTimer::timeout, this, &IdentityPanel::Timer1Timer);
  m_timer->start();
  setLed(true);
}

IdentityPanel::~IdentityPanel() {
  // The fields lose the focus while they are taken down: nothing may run then.
  if (m_timer)
    m_timer->stop();
  for (QObject* field :
       {static_cast<QObject*>(m_nom), static_cast<QObject*>(m_prenom),
        static_cast<QObject*>(m_nom->lineEdit()), static_cast<QObject*>(m_prenom->lineEdit()),
        static_cast<QObject*>(m_ddn)}) {
    field->removeEventFilter(this);
    field->disconnect(this);
  }
}

void IdentityPanel::adoptCancelButton(QPushButton* button) {
  if (!button || button == m_cancel)
    return;
  QLayout* parentLayout = nullptr;
  for (QLayout* l : findChildren<QLayout*>())
    if (l->indexOf(m_cancel) >= 0)
      parentLayout = l;
  auto* box = qobject_cast<QBoxLayout*>(parentLayout);
  const int at = box ? box->indexOf(m_cancel) : -1;
  delete m_cancel;
  m_cancel = button;
  button->setParent(this);
  if (box && at >= 0)
    box->insertWidget(at, button);
  button->show();
  setTabOrder(m_le, m_cancel);
  setTabOrder(m_cancel, m_creerRanger);
}

void IdentityPanel::adoptTimer(QTimer* timer) {
  if (!timer || timer == m_timer)
    return;
  const bool running = m_timer->isActive();
  delete m_timer;
  m_timer = timer;
  connect(m_timer, &QTimer::timeout, this, &IdentityPanel::Timer1Timer);
  if (running)
    m_timer->start();
  else
    m_timer->stop();
}

QStringList IdentityPanel::firstNames() const {
  return ComboItems(m_prenom);
}

void IdentityPanel::setFirstNames(const QStringList& names) {
  SetComboItems(m_prenom, names, true);
}

Result IdentityPanel::CONSTRUIRE_DossierPatient() {
  GlobalState& state = m_context.state;
  const PatientFolderNaming naming = ::CONSTRUIRE_DossierPatient(
      m_nom->currentText(), m_prenom->currentText(), m_ddn->fieldText(), state.DOS_DATA);
  m_ddn->setFieldText(naming.dateText);
  state.PatientFolderName = naming.PatientFolderName;
  state.PatientFolder = naming.PatientFolder;
  if (m_hooks.showFolderStatus)
    m_hooks.showFolderStatus(naming.status ? state.PatientFolder : naming.status.error());
  return naming.status;
}

// --- searches -------------------------------------------------------------

void IdentityPanel::NOMChange() {
  m_folders.searchSurname(m_nom->currentText(), m_prenom->currentText());
}

void IdentityPanel::PRENOMChange() {
  m_folders.enableRanger();
  (void)CONSTRUIRE_DossierPatient();
  if (!m_nom->currentText().isEmpty()) {
    NOMChange();
    return;
  }
  m_folders.searchFirstName(m_prenom->currentText());
}

// --- leaving the name fields ----------------------------------------------

void IdentityPanel::leaveSurname() {
  const NormalisedName normalised = NormaliseName(m_nom->currentText(), firstNames());
  if (!normalised.firstName.isEmpty())
    m_prenom->setEditText(normalised.firstName);
  m_nom->setEditText(UpperAZ(normalised.text));
  ComboAddIfAbsent(m_nom, m_nom->currentText(), false, m_context.prompter);
  ReverseComboItems(m_nom);
}

void IdentityPanel::leaveFirstName() {
  m_prenom->setEditText(UpperAZ(NormaliseName(m_prenom->currentText(), firstNames()).text));
  if (ComboAddIfAbsent(m_prenom, m_prenom->currentText(), true, m_context.prompter).added)
    emit firstNamesChanged();
}

// --- particles and initials -----------------------------------------------

void IdentityPanel::addLe() {
  const QString text = m_nom->currentText();
  if (!text.startsWith(QStringLiteral("LE ")))
    m_nom->setEditText(QStringLiteral("LE ") + text);
  NOMChange();
}

void IdentityPanel::addParticle(const QString& particle) {
  const QString text = m_nom->currentText();
  const QString lead = particle + QLatin1Char(' ');
  if (!text.startsWith(lead))
    m_nom->setEditText(lead + text);
}

void IdentityPanel::firstNameInitial(const QString& letter) {
  m_prenom->setEditText(letter);
  PRENOMChange();
}

void IdentityPanel::deleteFirstName() {
  const int row = m_prenom->findText(m_prenom->currentText(), Qt::MatchFixedString);
  if (row < 0)
    return;
  const QString edit = m_prenom->currentText();
  m_prenom->removeItem(row);
  m_prenom->setEditText(edit);
  emit firstNamesChanged();
}

// --- capture from the document ---------------------------------------------

QString IdentityPanel::selectedText() const {
  QTextEdit* edit = m_hooks.richEdit ? m_hooks.richEdit() : nullptr;
  if (!edit)
    return QString();
  // The rich text's selection carries paragraph separators; they end a line.
  return edit->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\r'));
}

void IdentityPanel::Get_NOM() {
  const GlobalState& state = m_context.state;
  QString source;
  if (state.DocExt == QLatin1String(".PDF") && state.DocSource == 0) {
    if (Result r = m_clipboard.readText(source); !r)
      source.clear();
  } else {
    source = selectedText();
  }
  if (source.isEmpty()) {
    m_context.prompter.message(
        QStringLiteral("Sélectionnez d'abord dans le texte le NOM du Patient"));
    return;
  }
  m_nom->setEditText(TrimControls(source));
}

void IdentityPanel::Get_PRENOM() {
  const QString source = selectedText();
  if (source.isEmpty()) {
    m_context.prompter.message(
        QStringLiteral("Sélectionnez d'abord dans le texte le PRENOM du Patient"));
    return;
  }
  m_prenom->setEditText(TrimControls(source));
}

void IdentityPanel::get_DDN() {
  QString source = selectedText();
  source = ReplaceAll(source, QStringLiteral("-"), QStringLiteral("/"));
  source = ReplaceAll(source, QStringLiteral(" "), QStringLiteral("/"));
  if (source.isEmpty()) {
    m_context.prompter.message(
        QStringLiteral("Sélectionnez d'abord dans le texte la Date de Naissance du Patient"));
    return;
  }
  m_ddn->setFieldText(TrimControls(source));
}

void IdentityPanel::Get_Le_NOM() {
  m_nom->setEditText(QStringLiteral("LE ") + TrimControls(selectedText()));
}

void IdentityPanel::pasteIntoSurname() {
  if (m_hooks.pdfViewVisible && m_hooks.pdfViewVisible()) {
    QString text;
    if (m_clipboard.readText(text))
      m_nom->setEditText(text);
  } else if (m_hooks.textViewVisible && m_hooks.textViewVisible()) {
    Get_NOM();
  }
  m_timer->start();
  m_nom->setEditText(NormaliseName(m_nom->currentText(), firstNames()).text);
  m_prenom->setEditText(QString());
  (void)CONSTRUIRE_DossierPatient();
}

void IdentityPanel::pasteIntoFirstName() {
  if (m_hooks.pdfViewVisible && m_hooks.pdfViewVisible()) {
    QString text;
    if (m_clipboard.readText(text))
      m_prenom->setEditText(text);
  } else if (m_hooks.textViewVisible && m_hooks.textViewVisible()) {
    Get_PRENOM();
  }
  (void)CONSTRUIRE_DossierPatient();
}

void IdentityPanel::pasteIntoDate() {
  if (m_hooks.pdfViewVisible && m_hooks.pdfViewVisible()) {
    QString text;
    if (m_clipboard.readText(text))
      m_ddn->insert(text);
  } else if (m_hooks.textViewVisible && m_hooks.textViewVisible()) {
    get_DDN();
  }
}

bool IdentityPanel::dropFromText(QObject* watched, QEvent* event) {
  QTextEdit* edit = m_hooks.richEdit ? m_hooks.richEdit() : nullptr;
  auto* drop = static_cast<QDropEvent*>(event);
  QObject* source = drop->source();
  const bool fromText = edit && source && (source == edit || source == edit->viewport());
  if (event->type() != QEvent::Drop) {
    if (fromText)
      drop->acceptProposedAction();
    else
      drop->ignore();
    return true;
  }
  if (!fromText) {
    drop->ignore();
    return true;
  }
  const QString text =
      edit->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\r'));
  if (watched == m_nom->lineEdit())
    m_nom->setEditText(text);
  else if (watched == m_prenom->lineEdit())
    m_prenom->setEditText(text);
  else
    m_ddn->setFieldText(text);
  drop->acceptProposedAction();
  return true;
}

bool IdentityPanel::eventFilter(QObject* watched, QEvent* event) {
  const bool isNom = watched == m_nom->lineEdit() || watched == m_nom;
  const bool isPrenom = watched == m_prenom->lineEdit() || watched == m_prenom;
  switch (event->type()) {
  case QEvent::FocusOut:
    if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
      if (isNom)
        leaveSurname();
      else if (isPrenom)
        leaveFirstName();
    }
    break;
  case QEvent::MouseButtonDblClick:
    if (watched == m_nom || watched == m_prenom)
      break;
    if (isNom)
      pasteIntoSurname();
    else if (isPrenom)
      pasteIntoFirstName();
    else
      pasteIntoDate();
    return true;
  case QEvent::DragEnter:
  case QEvent::DragMove:
  case QEvent::Drop:
    if (watched == m_nom || watched == m_prenom)
      break;
    return dropFromText(watched, event);
  case QEvent::KeyPress:
    if (isNom) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
        // Down goes to the found folders; the surname stays as typed.
        QListWidget* list = m_folders.list();
        if (list->isEnabled() && list->count() > 0) {
          list->setFocus(Qt::TabFocusReason);
          return true;
        }
      } else if (key->key() == Qt::Key_Space && m_nom->currentText().isEmpty()) {
        m_nom->setEditText(QStringLiteral("Le"));
        m_nom->lineEdit()->setCursorPosition(2);
      }
    }
    break;
  default:
    break;
  }
  return QWidget::eventFilter(watched, event);
}

// --- RAZ, restart, previous identity, help ----------------------------------

void IdentityPanel::RAZ() {
  m_nom->setEditText(QString());
  m_prenom->setEditText(QString());
  m_ddn->clear();
  if (m_context.prefixDialog)
    m_context.prefixDialog->clearPrefix();
  m_nom->setFocus(Qt::OtherFocusReason);
  // Run while the window is being shown, the focus is taken again once it
  // is on screen and active.
  QTimer::singleShot(0, m_nom, [nom = m_nom] {
    if (nom->isVisible())
      nom->setFocus(Qt::OtherFocusReason);
  });
}

void IdentityPanel::NOM_SAISIE() {
  m_prenom->setEditText(QString());
  m_nom->setFocus(Qt::OtherFocusReason);
  const QString text = m_nom->currentText();
  m_nom->setEditText(text.size() < 2 ? QString() : text.left(1));
  m_nom->lineEdit()->setCursorPosition(m_nom->currentText().size());
}

void IdentityPanel::restorePreviousIdentity() {
  m_nom->setEditText(m_context.state.LastIdentity.BufNom);
  m_prenom->setEditText(m_context.state.LastIdentity.BufPrenom);
  if (m_context.prefixDialog)
    m_context.prefixDialog->clearPrefix();
}

void IdentityPanel::showHelp() {
  m_context.prompter.message(
      QStringLiteral("Double Case = Recopie les données précédentes, Carré Lance la cr&éation"));
}

void IdentityPanel::PRENOMS_EDIT() {
  m_context.platform.shell->ShellOpen(
      ResolveListFile(m_context.state.DOS_CONF, QString::fromUtf16(ListFiles::Prenoms)));
}

// --- automatic reading of the clipboard ----------------------------------

void IdentityPanel::setLed(bool on) {
  m_ledOn = on;
  m_led->setStyleSheet(on ? QStringLiteral("background:#20c020; border-radius:7px;")
                          : QStringLiteral("background:#d02020; border-radius:7px;"));
}

void IdentityPanel::switchAutomaticReading() {
  setLed(!m_ledOn);
  if (m_ledOn)
    m_timer->start();
  else
    m_timer->stop();
}

void IdentityPanel::stopAutomaticReading() {
  setLed(false);
  m_timer->stop();
  NOM_SAISIE();
}

void IdentityPanel::Timer1Timer() {
  // A read still under way (a slow clipboard owner, or its error message on
  // screen) is never joined by another one.
  if (m_reading || m_context.state.DocExt.isEmpty())
    return;
  m_reading = true;
  QString text;
  Result result = m_clipboard.readText(text);
  if (result && !text.isEmpty()) {
    setLed(true);
    if (m_nom->currentText().isEmpty()) {
      const NormalisedName normalised = NormaliseName(text, firstNames());
      m_nom->setEditText(normalised.text);
      if (!normalised.firstName.isEmpty())
        m_prenom->setEditText(normalised.firstName);
      NOMChange();
    }
    if (m_hooks.viewerActive && m_hooks.viewerActive())
      result = m_clipboard.clearText();
  }
  if (!result)
    m_context.prompter.message(QStringLiteral("ERR:TFrm_VISUDOC.Timer1Timer =>") + result.error());
  m_reading = false;
}
