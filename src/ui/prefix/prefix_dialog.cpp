/*
 * Builds and runs the dialog that settles a document's new file name before filing. A header shows
 * the destination, four ChoiceBox lists are loaded from and saved to files in folders.conf, a
 * recent list lives in memory, and a name row holds the prefix, stem, date picker and extension.
 * prepare fills the header and name pieces from the document state and a FilingDestination, and a
 * pick in any list writes the prefix field. confirmName has the user confirm the proposed name,
 * checks it, stores it in state.document and accepts. Every way of closing passes through done,
 * which saves the lists.
 */
#include "ui/prefix/prefix_dialog.h"

#include "core/filing/file_naming.h"
#include "core/lists/list_files.h"
#include "core/patients/patient_index.h"
#include "core/settings/settings_file.h"
#include "core/settings/settings_paths.h"
#include "core/text/text_rules.h"
#include "ui/app_context.h"
#include "ui/prefix/choice_box.h"
#include "ui/widgets/descendant_filter.h"
#include "ui/widgets/focus_highlight.h"
#include "ui/widgets/list_ops.h"
#include "ui/widgets/sorted_lists.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One entry per file-backed list: object names for the box, group and popup, the group's fallback
// title, the file loaded and saved, the file the edit command opens (it differs from file only in
// letter case for lists 1 and 3), the popup's captions and the title prompt's caption.
struct ListSetup {
  const char* control;
  const char* group;
  const char16_t* defaultTitle;
  const char16_t* file;     // read and written
  const char16_t* editFile; // opened by its edit command
  const char* popup;
  const char16_t* titleItem;
  const char16_t* deleteItem;
  const char16_t* editItem;
  const char16_t* titleCaption;
};

// Lists 0 to 3; the fifth, Liste_4, lives in memory only.
const ListSetup kLists[4] = {
    {"Liste_DOCTEURS", "GroupBox_CORRES", u"Médecins", u"DOCTEURS.TXT", u"DOCTEURS.TXT",
     "Popup_Docteurs", u"Changer le titre de la liste", u"Supprimer cette entrée",
     u"&Editer les correspondants", u"TITRE LISTE CORRESPONDANTS"},
    {"Liste_1", "GroupBox_1", u"Gynéco", u"LISTE_1.TXT", u"Liste_1.TXT", "Popup_1",
     u"Changer d'intitulé pour cette liste", u"&Supprimer", u"&Editer la liste", u"TITRE LISTE 1"},
    {"Liste_2", "GroupBox_2", u"Obstétrique", u"LISTE_2.TXT", u"LISTE_2.TXT", "Popup_2", u"Titre",
     u"&Supprimer", u"&Editer les Résultats", u"TITRE LISTE 2"},
    {"Liste_3", "GroupBox_3", u"Divers", u"LISTE_3.TXT", u"Liste_3.TXT", "Popup_3", u"&Titre",
     u"&Supprimer", u"&Editer les Résultats", u"TITRE LISTE 3"},
};
// Fallback title for group 4 when TITRES holds no key 4.
const char16_t kTitle4[] = u"Derniers";

// Turns a null-terminated UTF-16 literal from the tables above into a QString.
QString S(const char16_t* text) {
  return QString::fromUtf16(text);
}

} // namespace

void NameRowPanel::mousePressEvent(QMouseEvent* event) {
  // The base handler runs first; a press that a child field accepts never reaches this frame.
  QFrame::mousePressEvent(event);
  emit clicked();
}

PrefixDialog::PrefixDialog(AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context) {
  setObjectName(QStringLiteral("form_InputDLG"));
  setWindowTitle(QStringLiteral("Ajouter un Préfixe à ce Dossier Patient ..."));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setModal(true);
  resize(719, 583);
  buildView();
  buildMenus();
  // Created once buildView and buildMenus have made every control.
  m_eventRouter = std::make_unique<DescendantFilter>(
      this, [this](QWidget* receiver, QEvent* event) { return routeEvent(receiver, event); });
  new FocusHighlight(this);
  // Loaded last, when m_groups, m_lists and m_prefix all exist. m_destination is still empty here,
  // so the last prefix is read from the target's index.
  loadLists();
}

PrefixDialog::~PrefixDialog() = default;

// Lays out, top to bottom, the header, the five list groups, the name row and the buttons, and
// wires each control to its slot. buildMenus relies on m_lists being filled here.
void PrefixDialog::buildView() {
  auto* layout = new QVBoxLayout(this);

  // The header: whose folder the document goes into, in large type, then
  // whether the folder is there or will be made, then its path.
  auto* header = new QFrame(this);
  header->setObjectName(QStringLiteral("TITRE_Panel"));
  header->setAttribute(Qt::WA_StyledBackground);
  header->setStyleSheet(QStringLiteral(
      "#TITRE_Panel { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 white, "
      "stop:1 #1f4e9c); }"));
  auto* headerLayout = new QVBoxLayout(header);
  headerLayout->setContentsMargins(8, 6, 8, 6);
  headerLayout->setSpacing(2);
  m_patient = new QLabel(header);
  m_patient->setObjectName(QStringLiteral("TITRE_Patient"));
  QFont large = m_patient->font();
  large.setBold(true);
  large.setPixelSize(26);
  m_patient->setFont(large);
  m_birth = new QLabel(header);
  m_birth->setObjectName(QStringLiteral("TITRE_Naissance"));
  QFont medium = m_birth->font();
  medium.setBold(true);
  medium.setPixelSize(18);
  m_birth->setFont(medium);
  m_folderState = new QLabel(header);
  m_folderState->setObjectName(QStringLiteral("TITRE_Etat"));
  m_folderState->setFont(medium);
  m_title = new QLabel(QStringLiteral("TITRE"), header);
  m_title->setObjectName(QStringLiteral("TITRE"));
  m_title->setStyleSheet(QStringLiteral("font-weight:bold;"));
  // Selectable text lets the user copy the name or the path from the header.
  for (QLabel* label : {m_patient, m_birth, m_folderState, m_title}) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    headerLayout->addWidget(label);
  }
  layout->addWidget(header);

  auto* lists = new QHBoxLayout;
  for (int i = 0; i < 4; ++i) {
    const ListSetup& setup = kLists[i];
    auto* group = new QGroupBox(S(setup.defaultTitle), this);
    group->setObjectName(QString::fromLatin1(setup.group));
    auto* box = new ChoiceBox(QString::fromLatin1(setup.control), group);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(2, 2, 2, 2);
    groupLayout->addWidget(box);
    lists->addWidget(group);
    // The index ties each group to its box and table entry: m_groups[i], m_lists[i] and kLists[i]
    // describe the same list for i from 0 to 3.
    m_groups[size_t(i)] = group;
    m_lists[size_t(i)] = box;
    // i is captured by value, so each box reports its own index to listClicked.
    connect(box, &ChoiceBox::selectedByUser, this, [this, i] { listClicked(i); });
    connect(box, &ChoiceBox::doubleClicked, this, &PrefixDialog::confirmName);
  }
  // The form's own caption; the stored title replaces it once the lists are
  // restored.
  m_groups[2]->setTitle(QStringLiteral("Obs"));

  // The fifth group has no file and no popup; its title is the only thing about it that is stored.
  auto* group4 = new QGroupBox(S(kTitle4), this);
  group4->setObjectName(QStringLiteral("GroupBox_4"));
  group4->setStyleSheet(QStringLiteral("QGroupBox::title { color: #c8a000; }"));
  m_recent = new QListWidget(group4);
  m_recent->setObjectName(QStringLiteral("Liste_4"));
  m_recent->setSortingEnabled(true);
  auto* group4Layout = new QVBoxLayout(group4);
  group4Layout->setContentsMargins(2, 2, 2, 2);
  group4Layout->addWidget(m_recent);
  lists->addWidget(group4);
  m_groups[4] = group4;
  // A click on a recent entry only sets the prefix text; nothing is added to any list.
  connect(m_recent, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { setPrefixText(item->text()); });
  connect(m_recent, &QListWidget::itemDoubleClicked, this, &PrefixDialog::confirmName);
  layout->addLayout(lists, 1);

  m_nameRow = new NameRowPanel(this);
  m_nameRow->setObjectName(QStringLiteral("JvCaptionPanel1"));
  m_nameRow->setFrameShape(QFrame::StyledPanel);
  auto* rowOuter = new QVBoxLayout(m_nameRow);
  rowOuter->setContentsMargins(0, 0, 0, 4);
  auto* rowCaption = new QWidget(m_nameRow);
  rowCaption->setAttribute(Qt::WA_StyledBackground);
  rowCaption->setStyleSheet(QStringLiteral("background:#1f4e9c; color:white; font-weight:bold;"));
  auto* captionLayout = new QHBoxLayout(rowCaption);
  captionLayout->setContentsMargins(4, 0, 0, 0);
  captionLayout->addWidget(new QLabel(QStringLiteral("Construction du Nom ..."), rowCaption), 1);
  auto* closeRow = new QToolButton(rowCaption);
  closeRow->setObjectName(QStringLiteral("JvCaptionPanel1_Close"));
  closeRow->setText(QStringLiteral("×"));
  closeRow->setAutoRaise(true);
  closeRow->setFocusPolicy(Qt::NoFocus);
  captionLayout->addWidget(closeRow);
  // The caption panel's own behaviour: its close button hides it (it comes
  // back when the dialog is next prepared).
  connect(closeRow, &QToolButton::clicked, m_nameRow, &QWidget::hide);
  rowOuter->addWidget(rowCaption);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(4, 0, 4, 0);
  m_prefix = new QComboBox(m_nameRow);
  m_prefix->setObjectName(QStringLiteral("Prefixe"));
  m_prefix->setEditable(true);
  // With NoInsert, typed text never becomes an item by itself. Items come only from SetComboItems
  // and ComboAddIfAbsent.
  m_prefix->setInsertPolicy(QComboBox::NoInsert);
  // No completer, so typing a few letters never fills in an existing entry.
  m_prefix->setCompleter(nullptr);
  QFont bold16 = m_prefix->font();
  bold16.setBold(true);
  bold16.setPixelSize(16);
  m_prefix->setFont(bold16);
  m_prefix->setMinimumWidth(180);
  m_image = new QToolButton(m_nameRow);
  m_image->setObjectName(QStringLiteral("Image1"));
  m_image->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  m_image->setAutoRaise(true);
  // A button that takes no focus leaves the focus where it was, so clicking it does not count as
  // leaving the prefix field.
  m_image->setFocusPolicy(Qt::NoFocus);
  m_image->setToolTip(QStringLiteral("&Ranger le document"));
  m_fileName = new QLineEdit(m_nameRow);
  m_fileName->setObjectName(QStringLiteral("FileName"));
  QFont bold = m_fileName->font();
  bold.setBold(true);
  m_fileName->setFont(bold);
  m_picker = new QDateTimeEdit(m_nameRow);
  m_picker->setObjectName(QStringLiteral("DateTimePicker1"));
  m_picker->setCalendarPopup(true);
  m_picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
  m_extension = new QLineEdit(m_nameRow);
  m_extension->setObjectName(QStringLiteral("Extension"));
  m_extension->setFont(bold);
  m_extension->setStyleSheet(QStringLiteral("color:white; background:#1f4e9c;"));
  m_extension->setMaximumWidth(70);
  row->addWidget(m_prefix, 2);
  row->addWidget(m_image);
  row->addWidget(m_fileName, 3);
  row->addWidget(m_picker);
  row->addWidget(m_extension);
  rowOuter->addLayout(row);
  layout->addWidget(m_nameRow);
  // An empty text clears the prefix field.
  connect(m_nameRow, &NameRowPanel::clicked, this, [this] { setPrefixText(QString()); });
  connect(m_image, &QToolButton::clicked, this, &PrefixDialog::confirmName);
  // Picking a day in the calendar popup rewrites the stem from the picker's date. A mouse release
  // on the picker itself does the same through routeEvent.
  if (QCalendarWidget* calendar = m_picker->calendarWidget())
    connect(calendar, &QCalendarWidget::clicked, this, &PrefixDialog::stampFromPicker);

  auto* buttons = new QHBoxLayout;
  m_raz = new QPushButton(QStringLiteral("&Annuler"), this);
  m_raz->setObjectName(QStringLiteral("btn_RAZ"));
  // m_raz never becomes the default button, so the default stays on m_ok.
  m_raz->setAutoDefault(false);
  m_ok = new QPushButton(QStringLiteral("&Ranger le document"), this);
  m_ok->setObjectName(QStringLiteral("btn_OK"));
  m_ok->setDefault(true);
  buttons->addWidget(m_raz);
  buttons->addWidget(m_ok, 1);
  layout->addLayout(buttons);
  connect(m_raz, &QPushButton::clicked, this, &PrefixDialog::resetName);
  connect(m_ok, &QPushButton::clicked, this, &PrefixDialog::confirmName);

  // Tab follows the name being built, then the buttons, then the lists from
  // left to right.
  QList<QWidget*> chain{m_prefix, m_fileName, m_picker, m_extension, m_ok, m_raz};
  // Each box contributes its edit line and then its list, in the same order as m_lists.
  for (ChoiceBox* box : m_lists)
    chain << box->edit() << box->list();
  chain << m_recent;
  // Each setTabOrder call links one widget to the next, giving the whole chain in order.
  for (qsizetype i = 1; i < chain.size(); ++i)
    setTabOrder(chain[i - 1], chain[i]);
}

// Needs the layout made by buildView, since the menu bar is set on it. Each file-backed list gets
// its own context menu, shared by the box's edit line and its list.
void PrefixDialog::buildMenus() {
  auto* bar = new QMenuBar(this);
  bar->setObjectName(QStringLiteral("MainMenu1"));
  // setMenuBar places the bar above everything else in the layout.
  layout()->setMenuBar(bar);
  QMenu* file = bar->addMenu(QStringLiteral("&Fichier"));
  file->addAction(QStringLiteral("&Ranger le document"), this, &PrefixDialog::confirmName);
  QMenu* lists = bar->addMenu(QStringLiteral("&Listes"));
  lists->addAction(QStringLiteral("&Restaurer les Listes de choix"), this,
                   &PrefixDialog::loadLists);
  // The result is dropped because saveLists reports its own failure.
  lists->addAction(QStringLiteral("&Sauvegarder les Listes de choix"), this,
                   [this] { (void)saveLists(); });
  lists->addSeparator();
  lists->addAction(QStringLiteral("&Explorer le dossier des listes"), this,
                   [this] { m_context.platform.shell->open(m_context.state.folders.conf); });

  for (int i = 0; i < 4; ++i) {
    const ListSetup& setup = kLists[i];
    ChoiceBox* box = m_lists[size_t(i)];
    // Parented to the box, so the popup lives as long as the box.
    auto* popup = new QMenu(box);
    popup->setObjectName(QString::fromLatin1(setup.popup));
    popup->addAction(QStringLiteral("&Restaurer les Listes de choix"), this,
                     &PrefixDialog::loadLists);
    popup->addSeparator();
    popup->addAction(S(setup.titleItem), this, [this, i] { changeTitle(i); });
    popup->addAction(S(setup.deleteItem), box, &ChoiceBox::deleteSelected);
    // The file name is copied into the lambda, so it stays valid after the table lookup.
    const QString editFile = S(setup.editFile);
    popup->addAction(S(setup.editItem), this, [this, editFile] {
      m_context.platform.shell->open(ResolveListFile(m_context.state.folders.conf, editFile));
    });
    popup->addSeparator();
    popup->addAction(QStringLiteral("&Ranger le document"), this, &PrefixDialog::confirmName);
    for (QWidget* target :
         {static_cast<QWidget*>(box->edit()), static_cast<QWidget*>(box->list())}) {
      target->setContextMenuPolicy(Qt::CustomContextMenu);
      // mapToGlobal turns the widget-local point of the request into the screen point that popup()
      // needs.
      connect(target, &QWidget::customContextMenuRequested, popup,
              [popup, target](const QPoint& at) { popup->popup(target->mapToGlobal(at)); });
    }
  }
}

// at() throws for any index outside 0 to 4.
QString PrefixDialog::listTitle(int index) const {
  return m_groups.at(size_t(index))->title();
}

void PrefixDialog::clearPrefix() {
  m_prefix->setEditText(QString());
}

// After the reset, loadLists reads the prefix from the target's index for as long as the
// destination reports empty.
void PrefixDialog::startNewDocument() {
  clearPrefix();
  m_destination = FilingDestination();
}

void PrefixDialog::setPrefixText(const QString& text) {
  m_prefix->setEditText(text);
}

QString PrefixDialog::prefixText() const {
  return m_prefix->currentText();
}

void PrefixDialog::prepare() {
  const AppState& state = m_context.state;
  // Describes the data folder for the current target's folder name, with an empty third argument.
  prepare(DestinationOfFolder(state.folders.data, state.target.folderName(), {}));
}

void PrefixDialog::prepare(const FilingDestination& destination) {
  AppState& state = m_context.state;
  // Stored first, because confirmName and loadLists read m_destination later, whatever the target
  // has become by then.
  m_destination = destination;
  const DestinationText shown = DescribeDestination(destination);
  m_patient->setText(shown.patient);
  m_birth->setText(shown.birth);
  m_folderState->setText(shown.folderState);
  // A folder to be made stands out from one that is there.
  m_folderState->setStyleSheet(destination.exists ? QStringLiteral("color:#0a5a0a;")
                                                  : QStringLiteral("color:#b00000;"));
  m_title->setText(shown.path);
  // The stem, extension and prefix come from the document's stored name, extension and prefix,
  // with the clock's current time.
  const NamePieces pieces = DefaultNamePieces(state.document.name, state.document.extension,
                                              state.document.prefix, m_context.clock.now());
  m_fileName->setText(pieces.stem);
  m_extension->setText(pieces.extension);
  setPrefixText(pieces.prefix);
  m_picker->setDateTime(m_context.clock.now());
  // Shown again in case its close button hid it during an earlier use.
  m_nameRow->show();
}

// --- events ----------------------------------------------------------------

void PrefixDialog::resetName() {
  // A two-step cancel. While a prefix is typed, the first press only empties it and gives it the
  // focus. With the prefix empty, the document's prefix is cleared, filing is marked unconfirmed
  // and the dialog is rejected, which runs done and saves the lists.
  if (!m_prefix->currentText().isEmpty()) {
    clearPrefix();
    m_prefix->setFocus(Qt::OtherFocusReason);
    return;
  }
  m_context.state.document.prefix.clear();
  m_context.state.document.filingConfirmed = false;
  reject();
}

// Called when the user picks an entry. For list 0 only, the document's stored prefix is first
// added to the prefix combo if absent; then the picked entry's text becomes the prefix.
void PrefixDialog::listClicked(int index) {
  ChoiceBox* box = m_lists[size_t(index)];
  if (index == 0)
    ComboAddIfAbsent(m_prefix, m_context.state.document.prefix, true, m_context.prompter);
  setPrefixText(box->text());
}

// Runs when the focus leaves a box. The edit line is passed through UpperAZ and copied into the
// prefix. A scratch ChoiceList holding the box's entries then decides, through AddIfAbsentCombo,
// whether the text is new. Only text it reports as added goes into the box, in the form it
// returns.
void PrefixDialog::listExit(int index) {
  ChoiceBox* box = m_lists[size_t(index)];
  box->edit()->setText(UpperAZ(box->text()));
  setPrefixText(box->text());
  ChoiceList list(true);
  list.setItems(box->items());
  list.setEditText(box->text());
  const AddOutcome outcome = AddIfAbsentCombo(list, box->text(), true);
  if (outcome.added)
    box->addItem(outcome.text);
}

// The text left in the prefix field is offered both to the combo and to the recent list.
void PrefixDialog::leavePrefix() {
  const QString text = m_prefix->currentText();
  ComboAddIfAbsent(m_prefix, text, true, m_context.prompter);
  ListBoxAddIfAbsent(m_recent, text, m_context.prompter);
}

// True when widget is container or one of its descendants. A null widget is never inside.
bool PrefixDialog::inside(QWidget* widget, QWidget* container) const {
  return widget && (widget == container || container->isAncestorOf(widget));
}

void PrefixDialog::focusLeaving(QWidget* old) {
  // The focus has already moved on. Moving to another window (the
  // confirmation box) or into a popup leaves no field.
  QWidget* now = QApplication::focusWidget();
  if (!now || now->window() != this)
    return;
  // old is the control that received FocusOut. An exit runs only when the focus crossed a box's
  // boundary, so moving between a box's edit line and its list runs nothing.
  for (int i = 0; i < 4; ++i) {
    ChoiceBox* box = m_lists[size_t(i)];
    if (inside(old, box) && !inside(now, box))
      listExit(i);
  }
  if (inside(old, m_prefix) && !inside(now, m_prefix))
    leavePrefix();
}

// The stem is replaced by the stamp PickerStamp builds from the picker's date and time.
void PrefixDialog::stampFromPicker() {
  m_fileName->setText(PickerStamp(m_picker->dateTime()));
}

// Captions exist only for indexes 0 to 3. A cancelled prompt changes nothing.
void PrefixDialog::changeTitle(int index) {
  static const char16_t* const captions[4] = {kLists[0].titleCaption, kLists[1].titleCaption,
                                              kLists[2].titleCaption, kLists[3].titleCaption};
  const std::optional<QString> title = m_context.prompter.input(
      S(captions[index]), QStringLiteral("Entrez un nouveau titre pour cette liste"),
      listTitle(index));
  if (!title)
    return;
  m_groups[size_t(index)]->setTitle(*title);
  // The title is written under TITRES with the index as its key, which is where loadLists reads
  // it. If the write fails, the error is shown but the new title stays on screen.
  if (Result r = IniWriteString(QStringLiteral("TITRES"), QString::number(index), *title,
                                DefaultIniPath());
      !r)
    m_context.prompter.error(r.error());
}

// --- Ranger, the confirmation ------------------------------------------------

void PrefixDialog::confirmName() {
  AppState& state = m_context.state;
  // Once filing is confirmed, a second Enter, double-click or menu command returns at once instead
  // of asking again.
  if (state.document.filingConfirmed)
    return;
  // The proposed prefix and cleaned stem are written back before the question, so they remain even
  // if the user cancels.
  const ProposedName proposed =
      ProposeFileName(m_fileName->text(), m_prefix->currentText(), m_extension->text());
  state.document.prefix = proposed.prefix;
  m_fileName->setText(proposed.stem);

  // The destination settled when the filing started, never the target as
  // it may have become meanwhile. The question is said in the box itself too:
  // a window manager cuts a long title short.
  const QString question = QStringLiteral("Ranger la Fiche dans son Dossier ?");
  const DestinationText shown = DescribeDestination(m_destination);
  // The body joins birth, folder state, path and question with carriage returns. The user may edit
  // the proposed name before answering.
  const std::optional<QString> answer = m_context.prompter.inputWithHeading(
      question, shown.patient,
      shown.birth + QLatin1Char('\r') + shown.folderState + QLatin1Char('\r') + shown.path +
          QLatin1Char('\r') + question,
      proposed.name);
  // A cancelled question leaves filing unconfirmed and the dialog open.
  if (!answer)
    return;
  // A name that would leave the patient folder is refused before anything
  // is confirmed; the dialog stays open to correct it.
  if (Result r = CheckFileName(*answer); !r) {
    m_context.prompter.error(r.error());
    return;
  }
  // The name is stored and confirmed before the prefix joins the combo. Because this happens
  // before accept, the save run by done includes the new prefix.
  state.document.newName = *answer;
  state.document.filingConfirmed = true;
  ComboAddIfAbsent(m_prefix, state.document.prefix, true, m_context.prompter);
  // With no windows service, this step is skipped.
  if (m_context.platform.windows)
    m_context.platform.windows->closeFolderWindows();
  accept();
}

// --- the choice lists' files ---------------------------------------------------

void PrefixDialog::loadLists() {
  AppState& state = m_context.state;
  // The last prefix of the folder being filed into, once the dialog has one.
  const QString index =
      m_destination.isEmpty() ? state.target.index() : PatientIndexPath(m_destination.folder);
  // A prefix already held, such as one from this session, is kept rather than reread.
  if (state.document.prefix.isEmpty())
    state.document.prefix = IniReadString(QStringLiteral("DOCUMENTS"),
                                          QStringLiteral("TYPE_DERNIER"), QString(), index);
  setPrefixText(state.document.prefix);

  for (int i = 0; i < 4; ++i) {
    // A file that fails to load leaves its box's entries as they were.
    if (const auto lines = LoadListFile(state.folders.conf, S(kLists[i].file)))
      m_lists[size_t(i)]->setItems(*lines);
  }
  if (const auto lines = LoadListFile(state.folders.conf, S(ListFiles::ListePrefixes)))
    SetComboItems(m_prefix, *lines, true);

  // Titles for all five groups are read from TITRES keys 0 to 4 in the default settings file, each
  // with its table fallback.
  for (int i = 0; i < 5; ++i) {
    const QString fallback = i < 4 ? S(kLists[i].defaultTitle) : S(kTitle4);
    m_groups[size_t(i)]->setTitle(
        IniReadString(QStringLiteral("TITRES"), QString::number(i), fallback, DefaultIniPath()));
  }
}

// Writes the four list files, then the prefix list. The first failure stops the rest and is
// reported. The recent list is never saved. Returns true only if every file was written.
bool PrefixDialog::saveLists() {
  const QString& folder = m_context.state.folders.conf;
  Result saved = Result::success();
  for (int i = 0; i < 4 && saved; ++i)
    saved = SaveListFile(folder, S(kLists[i].file), m_lists[size_t(i)]->items());
  if (saved)
    saved = SaveListFile(folder, S(ListFiles::ListePrefixes), ComboItems(m_prefix));
  if (!saved)
    m_context.prompter.error(
        QStringLiteral("Les listes de préfixes n'ont pas été enregistrées.\r") + saved.error());
  return saved.ok();
}

// --- showing, closing, keys ----------------------------------------------------

void PrefixDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Each time the dialog is shown, typing starts in the prefix field.
  m_prefix->setFocus(Qt::OtherFocusReason);
}

void PrefixDialog::done(int result) {
  // Every way of closing saves the lists.
  (void)saveLists();
  // A failed save is reported but does not stop the close.
  QDialog::done(result);
}

// Returns true only for Enter and Escape, which are consumed. Every other event goes on to its
// control after any side action here.
bool PrefixDialog::routeEvent(QWidget* receiver, QEvent* event) {
  if (receiver == m_picker && event->type() == QEvent::MouseButtonRelease)
    stampFromPicker();
  // By the time FocusOut arrives, the focus has already moved, which focusLeaving depends on.
  if (event->type() == QEvent::FocusOut)
    focusLeaving(receiver);
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The window sees Enter and Escape before the focused control; the key is
    // taken here so the dialog's own default and cancel handling do not run
    // the same command a second time.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // A held Enter (the Ctrl+Enter that opened the dialog, still down)
      // repeats: only a fresh press files.
      if (!key->isAutoRepeat())
        m_ok->click();
      // Even a repeated Enter is consumed, so it neither files nor reaches the default button.
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      // Escape runs the same two-step cancel as the Annuler button.
      m_raz->click();
      return true;
    }
  }
  return false;
}
