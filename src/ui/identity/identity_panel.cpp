/*
 * Keeps the patient's surname, first name and birth date fields and turns them into a patient
 * folder name that the filing target points at. The fields are filled by typing, from the
 * document's selection, by double-click pastes, by drops from the rich text view, and by a timer
 * that reads the clipboard into an empty surname. Each change of a name feeds a search of the
 * found-folders panel, and leaving a name field normalises it and adds it to its combo's list. The
 * event filter routes focus loss, double clicks, drops and keys from the fields to these handlers.
 */
#include "ui/identity/identity_panel.h"

#include "core/lists/list_files.h"
#include "core/patients/patient_folder.h"
#include "core/text/text_rules.h"
#include "ui/app_context.h"
#include "ui/filing/viewer_hooks.h"
#include "ui/folders/found_folders_panel.h"
#include "ui/identity/clipboard_source.h"
#include "ui/identity/date_field.h"
#include "ui/prefix/prefix_dialog.h"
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
                             FoundFoldersPanel& folders, QTimer& clipboardTimer,
                             QPushButton& cancelButton, QWidget* parent)
    : QWidget(parent), m_context(context), m_hooks(hooks), m_clipboard(clipboard),
      m_folders(folders), m_cancel(&cancelButton), m_timer(&clipboardTimer) {
  setObjectName(QStringLiteral("JvCaptionPanel1"));
  buildView();
  buildActions();

  // The timer is started and the LED lit here, so automatic reading of the clipboard is on from
  // the start. The timer, clipboard and folders panel are passed in, not created.
  connect(m_timer, &QTimer::timeout, this, &IdentityPanel::readClipboardTick);
  m_timer->start();
  setLed(true);
}

IdentityPanel::~IdentityPanel() {
  // The fields lose the focus while they are taken down: nothing may run then.
  if (m_timer)
    m_timer->stop();
  // The combos' line edits are listed as well as the combos, because focus loss, double clicks and
  // drops on a name reach the line edit.
  for (QObject* field :
       {static_cast<QObject*>(m_surname), static_cast<QObject*>(m_firstName),
        static_cast<QObject*>(m_surname->lineEdit()),
        static_cast<QObject*>(m_firstName->lineEdit()), static_cast<QObject*>(m_birthDate)}) {
    field->removeEventFilter(this);
    field->disconnect(this);
  }
}

QStringList IdentityPanel::firstNames() const {
  return ComboItems(m_firstName);
}

void IdentityPanel::setFirstNames(const QStringList& names) {
  // An initial in the stored list would cut its letter out of surnames: such
  // entries are left out, and so are not written back.
  QStringList storable;
  for (const QString& name : names)
    if (IsStorableFirstName(name))
      storable << name;
  SetComboItems(m_firstName, storable, true);
  // A shortened list is announced as a change to the first names.
  if (storable.size() != names.size())
    emit firstNamesChanged();
}

// A name is set only when it differs, which leaves the edit text and its cursor untouched when
// normalising changed nothing; the date is always set.
void IdentityPanel::showNormalisedIdentity(const IdentityFields& identity) {
  if (m_surname->currentText() != identity.surname)
    m_surname->setEditText(identity.surname);
  if (m_firstName->currentText() != identity.firstName)
    m_firstName->setEditText(identity.firstName);
  m_birthDate->setFieldText(identity.dateText);
}

// Builds the folder name from the three fields and the folder data, and writes the date back as
// BuildPatientFolder shaped it. It points the filing target at the name even when the status is an
// error. The status bar, when hooked, shows the target folder or the error.
Result IdentityPanel::buildPatientFolder() {
  AppState& state = m_context.state;
  const PatientFolderNaming naming =
      ::BuildPatientFolder(m_surname->currentText(), m_firstName->currentText(),
                           m_birthDate->fieldText(), state.folders.data);
  m_birthDate->setFieldText(naming.dateText);
  state.target.pointAt(state.folders.data, naming.folderName);
  if (m_hooks.showFolderStatus)
    m_hooks.showFolderStatus(naming.status ? state.target.folder() : naming.status.error());
  return naming.status;
}

// --- searches -------------------------------------------------------------

void IdentityPanel::surnameChanged() {
  m_folders.searchSurname(m_surname->currentText(), m_firstName->currentText());
}

void IdentityPanel::firstNameChanged() {
  m_folders.updateFileButton();
  (void)buildPatientFolder();
  // With a surname, the surname search already takes the first name, so it replaces the first-name
  // search. The list is searched by first name only when no surname is typed.
  if (!m_surname->currentText().isEmpty()) {
    surnameChanged();
    return;
  }
  m_folders.searchFirstName(m_firstName->currentText());
}

// --- leaving the name fields ----------------------------------------------

void IdentityPanel::leaveSurname() {
  const NormalisedName normalised = PatientNamePart(m_surname->currentText(), firstNames());
  // The first-name field is overwritten only when PatientNamePart found a first name in the
  // surname, so a typed first name otherwise stays.
  if (!normalised.firstName.isEmpty())
    m_firstName->setEditText(normalised.firstName);
  m_surname->setEditText(normalised.text);
  ComboAddIfAbsent(m_surname, m_surname->currentText(), false, m_context.prompter);
  ReverseComboItems(m_surname);
}

void IdentityPanel::leaveFirstName() {
  m_firstName->setEditText(PatientNamePart(m_firstName->currentText(), firstNames()).text);
  // An initial ("M") never enters the list: it would be cut out of surnames.
  if (!IsStorableFirstName(m_firstName->currentText()))
    return;
  if (ComboAddIfAbsent(m_firstName, m_firstName->currentText(), true, m_context.prompter).added)
    emit firstNamesChanged();
}

// --- particles and initials -----------------------------------------------

void IdentityPanel::addLe() {
  const QString text = m_surname->currentText();
  // The prefix is added once: a surname already starting with 'LE ' keeps it. Only addLe reruns
  // the surname search; addParticle runs none.
  if (!text.startsWith(QStringLiteral("LE ")))
    m_surname->setEditText(QStringLiteral("LE ") + text);
  surnameChanged();
}

void IdentityPanel::addParticle(const QString& particle) {
  const QString text = m_surname->currentText();
  const QString lead = particle + QLatin1Char(' ');
  if (!text.startsWith(lead))
    m_surname->setEditText(lead + text);
}

void IdentityPanel::firstNameInitial(const QString& letter) {
  m_firstName->setEditText(letter);
  firstNameChanged();
}

void IdentityPanel::deleteFirstName() {
  // Fixed-string matching ignores case, so typing 'martin' removes a 'Martin' entry. The typed
  // text is saved before the removal and put back after it, so the field keeps showing it.
  const int row = m_firstName->findText(m_firstName->currentText(), Qt::MatchFixedString);
  if (row < 0)
    return;
  const QString edit = m_firstName->currentText();
  m_firstName->removeItem(row);
  m_firstName->setEditText(edit);
  emit firstNamesChanged();
}

// --- capture from the document ---------------------------------------------

QString IdentityPanel::selectedText() const {
  // Whatever display is in front (PDF, page, mail, text, picture) says what
  // is selected in it.
  if (m_hooks.selectedText)
    return m_hooks.selectedText();
  // Without a selectedText hook, the rich text view's cursor selection is read instead.
  QTextEdit* edit = m_hooks.richEdit ? m_hooks.richEdit() : nullptr;
  if (!edit)
    return QString();
  // The rich text's selection carries paragraph separators; they end a line.
  return edit->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\r'));
}

void IdentityPanel::captureSurname() {
  const AppState& state = m_context.state;
  const bool droppedPdf = state.document.extension == QLatin1String(".PDF") &&
                          state.document.source == DocumentSource::DroppedFile;
  // The PDF's own selection when the window can tell it; the text view's
  // selection says nothing about a PDF.
  QString source = !droppedPdf || m_hooks.selectedText ? selectedText() : QString();
  // In a PDF the name may also have been copied (Ctrl+C) rather than left
  // selected: the clipboard is read then, as it always was.
  if (source.isEmpty() && droppedPdf) {
    // A failed read is treated as no text, so the user gets the selection prompt rather than an
    // error.
    if (Result r = m_clipboard.readText(source); !r)
      source.clear();
  }
  if (source.isEmpty()) {
    m_context.prompter.message(
        QStringLiteral("Sélectionnez d'abord dans le texte le NOM du Patient"));
    return;
  }
  m_surname->setEditText(TrimControls(source));
}

void IdentityPanel::captureFirstName() {
  const QString source = selectedText();
  if (source.isEmpty()) {
    m_context.prompter.message(
        QStringLiteral("Sélectionnez d'abord dans le texte le PRENOM du Patient"));
    return;
  }
  m_firstName->setEditText(TrimControls(source));
}

void IdentityPanel::captureBirthDate() {
  QString source = selectedText();
  // Dashes and spaces become slashes before the empty check, so a selected '12-03 1980' enters the
  // field as '12/03/1980'.
  source = ReplaceAll(source, QStringLiteral("-"), QStringLiteral("/"));
  source = ReplaceAll(source, QStringLiteral(" "), QStringLiteral("/"));
  if (source.isEmpty()) {
    m_context.prompter.message(
        QStringLiteral("Sélectionnez d'abord dans le texte la Date de Naissance du Patient"));
    return;
  }
  m_birthDate->setFieldText(TrimControls(source));
}

void IdentityPanel::captureSurnameWithLe() {
  m_surname->setEditText(QStringLiteral("LE ") + TrimControls(selectedText()));
}

// Runs on a double click in the surname. With the PDF view shown, the clipboard text is taken;
// with the text view, the selection is taken. Then, whatever was read, the surname is normalised,
// the first name emptied and the folder rebuilt.
void IdentityPanel::pasteIntoSurname() {
  if (m_hooks.pdfViewVisible && m_hooks.pdfViewVisible()) {
    QString text;
    if (m_clipboard.readText(text))
      m_surname->setEditText(text);
  } else if (m_hooks.textViewVisible && m_hooks.textViewVisible()) {
    captureSurname();
  }
  m_timer->start();
  m_surname->setEditText(NormaliseName(m_surname->currentText(), firstNames()).text);
  m_firstName->setEditText(QString());
  (void)buildPatientFolder();
}

void IdentityPanel::pasteIntoFirstName() {
  if (m_hooks.pdfViewVisible && m_hooks.pdfViewVisible()) {
    QString text;
    if (m_clipboard.readText(text))
      m_firstName->setEditText(text);
  } else if (m_hooks.textViewVisible && m_hooks.textViewVisible()) {
    captureFirstName();
  }
  (void)buildPatientFolder();
}

void IdentityPanel::pasteIntoDate() {
  if (m_hooks.pdfViewVisible && m_hooks.pdfViewVisible()) {
    QString text;
    // insert puts the text at the cursor through the date mask, unlike setFieldText, which
    // replaces the whole field.
    if (m_clipboard.readText(text))
      m_birthDate->insert(text);
  } else if (m_hooks.textViewVisible && m_hooks.textViewVisible()) {
    captureBirthDate();
  }
}

// Only drags whose source is the rich text view or its viewport are accepted. The text set is that
// view's current selection, not the dragged data. Returning true in every case keeps the line
// edit's own drag handling from running.
bool IdentityPanel::dropFromText(QObject* watched, QEvent* event) {
  QTextEdit* edit = m_hooks.richEdit ? m_hooks.richEdit() : nullptr;
  auto* drop = static_cast<QDropEvent*>(event);
  QObject* source = drop->source();
  const bool fromText = edit && source && (source == edit || source == edit->viewport());
  // QDragEnterEvent and QDragMoveEvent derive from QDropEvent, so the cast holds for all three
  // event types.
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
  // Any watched widget other than the two line edits is the date field.
  if (watched == m_surname->lineEdit())
    m_surname->setEditText(text);
  else if (watched == m_firstName->lineEdit())
    m_firstName->setEditText(text);
  else
    m_birthDate->setFieldText(text);
  drop->acceptProposedAction();
  return true;
}

bool IdentityPanel::eventFilter(QObject* watched, QEvent* event) {
  const bool isNom = watched == m_surname->lineEdit() || watched == m_surname;
  const bool isPrenom = watched == m_firstName->lineEdit() || watched == m_firstName;
  switch (event->type()) {
  case QEvent::FocusOut:
    // A popup taking the focus, such as the combo's own drop-down list, is not a leaving of the
    // field.
    if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
      if (isNom)
        leaveSurname();
      else if (isPrenom)
        leaveFirstName();
    }
    break;
  case QEvent::MouseButtonDblClick:
    // Double clicks on the combo frame pass on. Only the line edits and the date field paste, and
    // there the click goes no further.
    if (watched == m_surname || watched == m_firstName)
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
    if (watched == m_surname || watched == m_firstName)
      break;
    return dropFromText(watched, event);
  case QEvent::KeyPress:
    if (isNom) {
      auto* key = static_cast<QKeyEvent*>(event);
      // Down with no modifier would otherwise step through the combo's entries; here it moves to
      // the found-folders list. It falls through to the combo when that list is disabled or empty.
      if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
        // Down goes to the found folders; the surname stays as typed.
        QListWidget* list = m_folders.list();
        if (list->isEnabled() && list->count() > 0) {
          list->setFocus(Qt::TabFocusReason);
          return true;
        }
      } else if (key->key() == Qt::Key_Space && m_surname->currentText().isEmpty()) {
        // Space on an empty surname starts it with 'Le' and the cursor after it. The key is not
        // consumed, so the space then lands there and the field reads 'Le '.
        m_surname->setEditText(QStringLiteral("Le"));
        m_surname->lineEdit()->setCursorPosition(2);
      }
    }
    break;
  default:
    break;
  }
  return QWidget::eventFilter(watched, event);
}

// --- clearIdentity, restart, previous identity, help ----------------------------------

void IdentityPanel::clearIdentity() {
  m_surname->setEditText(QString());
  m_firstName->setEditText(QString());
  m_birthDate->clear();
  if (m_context.prefixDialog)
    m_context.prefixDialog->clearPrefix();
  m_surname->setFocus(Qt::OtherFocusReason);
  // Run while the window is being shown, the focus is taken again once it
  // is on screen and active.
  QTimer::singleShot(0, m_surname, [nom = m_surname] {
    // The call is tied to m_surname as its context, so it is dropped if the combo is destroyed
    // before it runs.
    if (nom->isVisible())
      nom->setFocus(Qt::OtherFocusReason);
  });
}

void IdentityPanel::restartSurname() {
  m_firstName->setEditText(QString());
  m_surname->setFocus(Qt::OtherFocusReason);
  const QString text = m_surname->currentText();
  // 'DUPONT' keeps 'D', and a one-letter or empty surname becomes empty. The cursor goes to the
  // end so typing continues after the kept letter.
  m_surname->setEditText(text.size() < 2 ? QString() : text.left(1));
  m_surname->lineEdit()->setCursorPosition(m_surname->currentText().size());
}

void IdentityPanel::restorePreviousIdentity() {
  m_surname->setEditText(m_context.state.previousIdentity.surname);
  m_firstName->setEditText(m_context.state.previousIdentity.firstName);
  if (m_context.prefixDialog)
    m_context.prefixDialog->clearPrefix();
}

void IdentityPanel::showHelp() {
  m_context.prompter.message(
      QStringLiteral("Double Case = Recopie les données précédentes, Carré Lance la cr&éation"));
}

void IdentityPanel::editFirstNames() {
  m_context.platform.shell->open(
      ResolveListFile(m_context.state.folders.conf, QString::fromUtf16(ListFiles::Prenoms)));
}

// --- automatic reading of the clipboard ----------------------------------

void IdentityPanel::setLed(bool on) {
  // Only the flag and the colour change here. Starting or stopping the timer is left to the
  // callers, as switchAutomaticReading and stopAutomaticReading do.
  m_automaticReading = on;
  m_led->setStyleSheet(on ? QStringLiteral("background:#20c020; border-radius:7px;")
                          : QStringLiteral("background:#d02020; border-radius:7px;"));
}

void IdentityPanel::switchAutomaticReading() {
  setLed(!m_automaticReading);
  if (m_automaticReading)
    m_timer->start();
  else
    m_timer->stop();
}

void IdentityPanel::stopAutomaticReading() {
  setLed(false);
  m_timer->stop();
  restartSurname();
}

void IdentityPanel::readClipboardTick() {
  // A read still under way (a slow clipboard owner, or its error message on
  // screen) is never joined by another one.
  if (m_reading || m_context.state.document.extension.isEmpty())
    return;
  m_reading = true;
  QString text;
  Result result = m_clipboard.readText(text);
  if (result && !text.isEmpty()) {
    setLed(true);
    // Copied text fills only an empty surname, so a name being typed is never overwritten; the
    // found folders then follow the new surname.
    if (m_surname->currentText().isEmpty()) {
      const NormalisedName normalised = NormaliseName(text, firstNames());
      m_surname->setEditText(normalised.text);
      if (!normalised.firstName.isEmpty())
        m_firstName->setEditText(normalised.firstName);
      surnameChanged();
    }
    // The clipboard is emptied only while the viewer is active, so one copy does not refill the
    // surname on a later tick after it was cleared. A failed clearing is reported like a failed
    // read.
    if (m_hooks.viewerActive && m_hooks.viewerActive())
      result = m_clipboard.clearText();
  }
  if (!result)
    m_context.prompter.message(QStringLiteral("Lecture du presse-papiers impossible : ") +
                               result.error());
  m_reading = false;
}
