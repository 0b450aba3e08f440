/*
 * Fills the patient identity fields from a background reading of the shown document, and tracks
 * which fields still hold that proposal. InstallIdentityProposal connects the viewer's document
 * signals to documentArriving and to one of readFile, readText or readNothing; each of these
 * resets m_expected, and the read calls set it to the id the reading will carry. takeReading takes
 * only the reading with that id, then fills the fields unless the secretary has started. Each
 * field's Mark keeps the proposed text and the style sheet it had before the tint. The tint goes
 * when she edits the field, when the program writes different text into it, or when accept runs as
 * a filing starts.
 */
#include "ui/viewer/identity_proposal.h"

#include "core/patients/folder_name_index.h"
#include "core/reading/proposed_identity.h"
#include "core/text/name_key.h"
#include "ui/app_context.h"
#include "ui/filing/filing_controller.h"
#include "ui/filing/left_column.h"
#include "ui/folders/found_folders_panel.h"
#include "ui/identity/date_field.h"
#include "ui/identity/identity_panel.h"
#include "ui/viewer/displays/image_display.h"
#include "ui/viewer/viewer_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The tint for a proposed field. The field's own style sheet is saved in its Mark and put back
// when the mark goes.
const QString kProposedStyle = QStringLiteral("QLineEdit { background-color: #dcecff; }");

// Keeps only the digits, so "01/02/1990" and "01.02.1990" both give "01021990". Dates are then
// compared whatever their separators or mask.
QString DigitsOf(const QString& text) {
  QString digits;
  for (QChar c : text)
    if (c.isDigit())
      digits += c;
  return digits;
}

} // namespace

IdentityProposal::IdentityProposal(AppContext& context, IdentityPanel& identity,
                                   FoundFoldersPanel& folders,
                                   std::unique_ptr<ProposalReader> reader, QObject* parent)
    : QObject(parent), m_context(context), m_identity(identity), m_folders(folders),
      m_reader(std::move(reader)) {
  // Stays hidden until setMarked finds a marked field. InstallIdentityProposal puts it into the
  // column's layout, which gives it a parent.
  m_label = new QLabel(QStringLiteral("Proposé d'après le document : vérifiez avant de ranger"));
  m_label->setObjectName(QStringLiteral("IdentiteProposee"));
  m_label->setWordWrap(true);
  m_label->setStyleSheet(QStringLiteral("background:#dcecff; color:#1c3f9a; padding:2px;"));
  m_label->setToolTip(
      QStringLiteral("Les champs teintés ont été lus dans le document. Rien n'est rangé sans votre "
                     "confirmation ; modifiez un champ pour le saisir vous-même."));
  m_label->hide();

  // With no reader, no reading ever arrives, so no field is ever marked.
  if (m_reader)
    connect(m_reader.get(), &ProposalReader::finished, this, &IdentityProposal::takeReading);

  const std::array<Field, 3> fields{Field::Surname, Field::FirstName, Field::BirthDate};
  // textEdited comes only from the user's typing, while textChanged comes from every change, the
  // program's included. They feed userEdited and fieldChanged.
  for (Field field : fields) {
    QLineEdit* edit = editOf(field);
    connect(edit, &QLineEdit::textEdited, this, [this, field] { userEdited(field); });
    connect(edit, &QLineEdit::textChanged, this, [this, field] { fieldChanged(field); });
  }
  // An entry chosen in a name's drop-down list is the user's change too.
  connect(m_identity.surnameBox(), &QComboBox::activated, this,
          [this] { userEdited(Field::Surname); });
  connect(m_identity.firstNameBox(), &QComboBox::activated, this,
          [this] { userEdited(Field::FirstName); });
  // A history entry chosen fills the list: hers, not to be replaced.
  connect(m_folders.history(), &QComboBox::activated, this, [this] { m_userTouched = true; });
  connect(&m_folders, &FoundFoldersPanel::proposedNewFolderChosen, this,
          &IdentityProposal::chooseNewFolder);
}

IdentityProposal::~IdentityProposal() {
  // The reader's thread ends before the fields go.
  if (m_reader) {
    // Disconnecting first means no reading that arrives from here on reaches takeReading during
    // destruction.
    m_reader->disconnect(this);
    m_reader->cancel();
  }
  // The label is deleted here only if it never got a parent, that is, if it was never placed in a
  // layout. The QPointer is null if the label is already gone.
  if (m_label && !m_label->parent())
    delete m_label;
}

QLineEdit* IdentityProposal::editOf(Field field) const {
  switch (field) {
  case Field::Surname:
    return m_identity.surnameBox()->lineEdit();
  case Field::FirstName:
    return m_identity.firstNameBox()->lineEdit();
  case Field::BirthDate:
    break;
  }
  // BirthDate falls through to the date field here, and so does any value outside the three cases.
  return m_identity.birthDateField();
}

QString IdentityProposal::textOf(Field field) const {
  switch (field) {
  case Field::Surname:
    return m_identity.surnameBox()->currentText();
  case Field::FirstName:
    return m_identity.firstNameBox()->currentText();
  case Field::BirthDate:
    break;
  }
  return m_identity.birthDateField()->fieldText();
}

bool IdentityProposal::sameText(Field field, const QString& a, const QString& b) const {
  // Leaving a field writes it in the folder's form (upper case, the date's
  // mask): still the proposal.
  if (field == Field::BirthDate)
    return DigitsOf(a) == DigitsOf(b);
  return NameKey(a) == NameKey(b);
}

// The fields keep their text. Only the awaited id, the touched flag, the new-folder proposal and
// the marks are cleared.
void IdentityProposal::documentArriving() {
  if (m_reader)
    m_reader->cancel();
  m_expected = 0;
  m_userTouched = false;
  m_newFolder.reset();
  accept();
}

void IdentityProposal::readFile(const QString& path) {
  m_expected = 0;
  if (!m_reader)
    return;
  const QString& data = m_context.state.folders.data;
  // The reader gets a snapshot of the patient folders under the data folder, or null when no data
  // folder is set. start returns the id the reading will carry.
  m_reader->setFolders(data.isEmpty() ? nullptr : m_context.patientFolders().snapshot(data));
  m_expected = m_reader->start(path);
}

void IdentityProposal::readText(const QString& text) {
  m_expected = 0;
  if (!m_reader)
    return;
  const QString& data = m_context.state.folders.data;
  m_reader->setFolders(data.isEmpty() ? nullptr : m_context.patientFolders().snapshot(data));
  m_expected = m_reader->startText(text);
}

// Zeroing m_expected means any reading still in flight is dropped in takeReading.
void IdentityProposal::readNothing() {
  if (m_reader)
    m_reader->cancel();
  m_expected = 0;
}

void IdentityProposal::accept() {
  for (Field field : {Field::Surname, Field::FirstName, Field::BirthDate})
    setMarked(field, false);
}

// A name counts when it is not blank. A date counts only by its digits, so mask characters alone
// do not count.
bool IdentityProposal::secretaryHasStarted() const {
  if (m_userTouched)
    return true;
  for (Field field : {Field::Surname, Field::FirstName, Field::BirthDate})
    if (!(field == Field::BirthDate ? DigitsOf(textOf(field)) : textOf(field).trimmed()).isEmpty())
      return true;
  // A search or a folder pointed at in the list is hers as well.
  return m_folders.list()->count() > 0 || !m_folders.pointedFolderName().isEmpty();
}

// Example: document A's reading has id 5. B arrives: documentArriving zeroes the id and readFile
// sets it to 7. A's late reading with id 5 is then dropped. Zeroing m_expected after a match also
// drops a second delivery of the same reading.
void IdentityProposal::takeReading(const DocumentReading& reading) {
  // A reading for a document no longer shown, or one already taken, is
  // dropped.
  if (m_expected == 0 || reading.id != m_expected)
    return;
  m_expected = 0;
  // This is emitted even with a failed status or no proposals, so a picture's recognised text is
  // still passed on.
  emit documentRead(reading);
  if (!reading.status || reading.proposals.isEmpty())
    return;
  // What she has started typing or searching is never overwritten.
  if (secretaryHasStarted())
    return;

  QStringList existing;
  m_newFolder.reset();
  // Existing folders are collected in order. Only the first new-folder proposal is kept, while the
  // fields take the very first proposal, whatever its kind.
  for (const ProposedFolder& p : reading.proposals) {
    if (p.kind == ProposedFolder::Kind::Existing)
      existing << p.folderName;
    else if (!m_newFolder)
      m_newFolder = p;
  }
  fill(IdentityOfProposal(reading.proposals.first()));
  m_folders.showProposedFolders(existing, m_newFolder ? m_newFolder->folderName : QString());
}

void IdentityProposal::fill(const IdentityFields& fields) {
  // While m_filling is set, fieldChanged and userEdited ignore the fill's own writes. The marks
  // are set only after the flag is cleared.
  m_filling = true;
  m_identity.surnameBox()->setEditText(fields.surname);
  m_identity.firstNameBox()->setEditText(fields.firstName);
  m_identity.birthDateField()->setFieldText(fields.dateText);
  m_filling = false;
  const std::array<std::pair<Field, QString>, 3> filled{{{Field::Surname, fields.surname},
                                                         {Field::FirstName, fields.firstName},
                                                         {Field::BirthDate, fields.dateText}}};
  for (const auto& [field, text] : filled) {
    m_marks[index(field)].proposed = text;
    // An empty or blank proposed text leaves its field unmarked. setMarked still runs, so the
    // label stays in step.
    setMarked(field, !text.trimmed().isEmpty());
    // The field she is in has the proposal selected: her first key replaces
    // it instead of running on after it; Tab keeps it.
    if (QLineEdit* edit = editOf(field); edit->hasFocus())
      edit->selectAll();
  }
}

void IdentityProposal::setMarked(Field field, bool marked) {
  Mark& mark = m_marks[index(field)];
  QLineEdit* edit = editOf(field);
  // The style is touched only on a real change of state. Otherwise marking twice would save the
  // tint itself as formerStyle.
  if (mark.marked != marked) {
    if (marked) {
      mark.formerStyle = edit->styleSheet();
      edit->setStyleSheet(kProposedStyle);
    } else {
      edit->setStyleSheet(mark.formerStyle);
    }
    mark.marked = marked;
    edit->setProperty("proposed", marked);
  }
  const bool any =
      std::any_of(m_marks.begin(), m_marks.end(), [](const Mark& m) { return m.marked; });
  // The label shows while at least one of the three fields is marked.
  m_label->setVisible(any);
}

void IdentityProposal::fieldChanged(Field field) {
  if (m_filling)
    return;
  // Changed by the program (a capture, the clipboard, a new document, the
  // restore button) into something else: no longer the proposal.
  const Mark& mark = m_marks[index(field)];
  // Example: proposal "01/02/1990" rewritten as "01.02.1990" keeps its mark because the digits
  // match. A change to "02/02/1990" clears it.
  if (mark.marked && !sameText(field, textOf(field), mark.proposed))
    setMarked(field, false);
}

void IdentityProposal::userEdited(Field field) {
  if (m_filling)
    return;
  m_userTouched = true;
  setMarked(field, false);
}

void IdentityProposal::chooseNewFolder() {
  // Nothing was proposed as a new folder for this document, so the choice does nothing.
  if (!m_newFolder)
    return;
  // Her choice: the fields take the new folder's identity, taken as hers,
  // and its creation is asked for (the guards, the prefix dialog and the
  // confirmation follow as for any creation).
  fill(IdentityOfProposal(*m_newFolder));
  m_userTouched = true;
  // accept right after fill clears the tint the fill has just set, because the identity is now
  // taken as hers.
  accept();
  if (m_createAndFile)
    m_createAndFile();
}

IdentityProposal* InstallIdentityProposal(ViewerWindow& viewer, LeftColumn& column,
                                          AppContext& context,
                                          std::unique_ptr<ProposalReader> reader) {
  auto* proposal = new IdentityProposal(context, *column.identity(), *column.folders(),
                                        std::move(reader), &column);
  // The label goes directly under the identity panel, but only when the column uses a QVBoxLayout.
  // Otherwise it stays parentless and the destructor deletes it.
  if (auto* layout = qobject_cast<QVBoxLayout*>(column.layout()))
    layout->insertWidget(layout->indexOf(column.identity()) + 1, proposal->label());

  ViewerWindow* window = &viewer;
  AppContext* ctx = &context;
  QObject::connect(window, &ViewerWindow::documentArriving, proposal,
                   &IdentityProposal::documentArriving);
  QObject::connect(window, &ViewerWindow::documentShown, proposal,
                   [window, ctx, proposal](DisplayKind kind) {
                     // A clip or an unknown kind is not read. Pasted rich text has no file, so the
                     // edit's plain text is read instead. Every other kind, rich text from a file
                     // included, reads the document path.
                     switch (kind) {
                     case DisplayKind::Video:
                     case DisplayKind::Unknown:
                       proposal->readNothing();
                       return;
                     case DisplayKind::RichText:
                       if (ctx->state.document.source == DocumentSource::PastedText) {
                         proposal->readText(window->richEdit()->toPlainText());
                         return;
                       }
                       break;
                     default:
                       break;
                     }
                     proposal->readFile(ctx->state.document.path);
                   });
  // A picture's text, once read, is offered for selection under it.
  QObject::connect(proposal, &IdentityProposal::documentRead, window,
                   [window](const DocumentReading& reading) {
                     // The text is set only if a picture is still the kind shown when the reading
                     // arrives.
                     if (window->shownKind() == DisplayKind::Picture)
                       window->imageDisplay()->setRecognisedText(reading.text);
                   });
  // Every way a filing starts takes the identity as it stands.
  QObject::connect(window, &ViewerWindow::ctrlEnterReleased, proposal, &IdentityProposal::accept);
  QObject::connect(column.identity(), &IdentityPanel::createAndFileRequested, proposal,
                   &IdentityProposal::accept);
  QObject::connect(column.folders(), &FoundFoldersPanel::fileIntoPointed, proposal,
                   &IdentityProposal::accept);
  FilingController* filing = column.filing();
  // Choosing the proposed new folder runs the column's create-and-file command once the fields are
  // filled.
  proposal->setCreateAndFile([filing] { filing->createFolderAndFile(); });
  return proposal;
}
