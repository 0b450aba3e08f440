/*
 * Builds and runs the dialog that settles a document's new file name before filing, working on
 * GlobalState fields. Four ChoiceBox lists are loaded from and saved to files in DOS_CONF, a
 * recent list lives in memory, and a name row holds the prefix, stem, date picker and extension.
 * Leaving a field is detected through QApplication::focusChanged. While the dialog is shown, an
 * application-wide event filter takes Enter and Escape. Ranger asks the user to confirm a name
 * built from the stem, prefix and extension, checks it and stores it, and done saves the lists on
 * every close.
 */
#include "ui/prefix/tform_inputdlg.h"

#include "core/filing/file_naming.h"
#include "core/ini/ut_ini.h"
#include "core/lists/list_files.h"
#include "core/text/text_rules.h"
#include "ui/app_context.h"
#include "ui/prefix/choice_box.h"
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

// Per-list settings: object names, fallback title, the file loaded and saved, the file the edit
// command opens (differing from file only in letter case for lists 1 and 3), popup captions and
// the caption of the title prompt.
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
// Fallback title for group 4, the in-memory list.
const char16_t kTitle4[] = u"Derniers";

// Turns a null-terminated UTF-16 literal from the tables into a QString.
QString S(const char16_t* text) {
  return QString::fromUtf16(text);
}

} // namespace

void NameRowPanel::mousePressEvent(QMouseEvent* event) {
  // The base handler runs first; a press that a child field accepts never reaches this frame.
  QFrame::mousePressEvent(event);
  emit clicked();
}

Tform_InputDLG::Tform_InputDLG(AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context) {
  setObjectName(QStringLiteral("form_InputDLG"));
  setWindowTitle(QStringLiteral("Ajouter un Préfixe à ce Dossier Patient ..."));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setModal(true);
  resize(719, 583);
  buildView();
  buildMenus();
  // focusChanged fires for focus moves in every window of the application, so onFocusChanged
  // filters out moves outside this dialog.
  connect(qApp, &QApplication::focusChanged, this, &Tform_InputDLG::onFocusChanged);
  // Loaded last, once every list, group and the prefix combo exist.
  LISTES_GET(); // FormCreate
}

Tform_InputDLG::~Tform_InputDLG() {
  // Removes both hooks this dialog placed on qApp. The filter is removed only if it is still
  // installed, that is, while the dialog is shown.
  disconnect(qApp, &QApplication::focusChanged, this, &Tform_InputDLG::onFocusChanged);
  if (m_previewing)
    qApp->removeEventFilter(this);
}

// Lays out the title label, the five list groups, the name row and the buttons, and connects them.
// buildMenus relies on m_lists being filled here.
void Tform_InputDLG::buildView() {
  auto* layout = new QVBoxLayout(this);

  // The header is a single label, which prepare fills with the patient folder.
  m_titre = new QLabel(QStringLiteral("TITRE"), this);
  m_titre->setObjectName(QStringLiteral("TITRE"));
  m_titre->setStyleSheet(QStringLiteral(
      "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 white, stop:1 #1f4e9c);"
      "font-weight:bold; padding:6px;"));
  m_titre->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(m_titre);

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
    m_groups[size_t(i)] = group;
    m_lists[size_t(i)] = box;
    // i is captured by value, so each box reports its own index.
    connect(box, &ChoiceBox::selectedByUser, this, [this, i] { listClicked(i); });
    connect(box, &ChoiceBox::doubleClicked, this, &Tform_InputDLG::Ranger);
  }
  // The form's own caption; the stored title replaces it once the lists are
  // restored.
  m_groups[2]->setTitle(QStringLiteral("Obs"));

  auto* group4 = new QGroupBox(S(kTitle4), this);
  group4->setObjectName(QStringLiteral("GroupBox_4"));
  group4->setStyleSheet(QStringLiteral("QGroupBox::title { color: #c8a000; }"));
  m_liste4 = new QListWidget(group4);
  m_liste4->setObjectName(QStringLiteral("Liste_4"));
  m_liste4->setSortingEnabled(true);
  auto* group4Layout = new QVBoxLayout(group4);
  group4Layout->setContentsMargins(2, 2, 2, 2);
  group4Layout->addWidget(m_liste4);
  lists->addWidget(group4);
  m_groups[4] = group4;
  // A click on a recent entry only sets the prefix text.
  connect(m_liste4, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { setPrefixText(item->text()); });
  connect(m_liste4, &QListWidget::itemDoubleClicked, this, &Tform_InputDLG::Ranger);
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
  m_prefixe = new QComboBox(m_nameRow);
  m_prefixe->setObjectName(QStringLiteral("Prefixe"));
  m_prefixe->setEditable(true);
  // With NoInsert, typed text never becomes an item by itself. ComboAddIfAbsent and SetComboItems
  // add the items.
  m_prefixe->setInsertPolicy(QComboBox::NoInsert);
  m_prefixe->setCompleter(nullptr);
  QFont bold16 = m_prefixe->font();
  bold16.setBold(true);
  bold16.setPixelSize(16);
  m_prefixe->setFont(bold16);
  m_prefixe->setMinimumWidth(180);
  m_image = new QToolButton(m_nameRow);
  m_image->setObjectName(QStringLiteral("Image1"));
  m_image->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  m_image->setAutoRaise(true);
  // Clicking a button that takes no focus does not count as leaving the prefix field.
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
  row->addWidget(m_prefixe, 2);
  row->addWidget(m_image);
  row->addWidget(m_fileName, 3);
  row->addWidget(m_picker);
  row->addWidget(m_extension);
  rowOuter->addLayout(row);
  layout->addWidget(m_nameRow);
  connect(m_nameRow, &NameRowPanel::clicked, this, [this] { setPrefixText(QString()); });
  connect(m_image, &QToolButton::clicked, this, &Tform_InputDLG::Ranger);
  // With this filter, eventFilter sees the picker's mouse releases even while the application-wide
  // filter is not installed.
  m_picker->installEventFilter(this);
  // Picking a day in the calendar popup also rewrites the stem.
  if (QCalendarWidget* calendar = m_picker->calendarWidget())
    connect(calendar, &QCalendarWidget::clicked, this, &Tform_InputDLG::DateTimePicker1Click);

  auto* buttons = new QHBoxLayout;
  m_raz = new QPushButton(QStringLiteral("&Annuler"), this);
  m_raz->setObjectName(QStringLiteral("btn_RAZ"));
  // Only m_ok acts as the default button.
  m_raz->setAutoDefault(false);
  m_ok = new QPushButton(QStringLiteral("&Ranger le document"), this);
  m_ok->setObjectName(QStringLiteral("btn_OK"));
  m_ok->setDefault(true);
  buttons->addWidget(m_raz);
  buttons->addWidget(m_ok, 1);
  layout->addLayout(buttons);
  connect(m_raz, &QPushButton::clicked, this, &Tform_InputDLG::btn_RAZClick);
  connect(m_ok, &QPushButton::clicked, this, &Tform_InputDLG::Ranger);
}

// Needs the layout made by buildView, since the menu bar is set on it. Each file-backed list gets
// a context menu, shared by its edit line and its list.
void Tform_InputDLG::buildMenus() {
  auto* bar = new QMenuBar(this);
  bar->setObjectName(QStringLiteral("MainMenu1"));
  layout()->setMenuBar(bar);
  QMenu* file = bar->addMenu(QStringLiteral("&Fichier"));
  file->addAction(QStringLiteral("&Ranger le document"), this, &Tform_InputDLG::Ranger);
  QMenu* lists = bar->addMenu(QStringLiteral("&Listes"));
  lists->addAction(QStringLiteral("&Restaurer les Listes de choix"), this,
                   &Tform_InputDLG::LISTES_GET);
  // The result is dropped because LISTES_SAVE reports its own failure.
  lists->addAction(QStringLiteral("&Sauvegarder les Listes de choix"), this,
                   [this] { (void)LISTES_SAVE(); });
  lists->addSeparator();
  lists->addAction(QStringLiteral("&Explorer le dossier des listes"), this,
                   [this] { m_context.platform.shell->ShellOpen(m_context.state.DOS_CONF); });

  for (int i = 0; i < 4; ++i) {
    const ListSetup& setup = kLists[i];
    ChoiceBox* box = m_lists[size_t(i)];
    auto* popup = new QMenu(box);
    popup->setObjectName(QString::fromLatin1(setup.popup));
    popup->addAction(QStringLiteral("&Restaurer les Listes de choix"), this,
                     &Tform_InputDLG::LISTES_GET);
    popup->addSeparator();
    popup->addAction(S(setup.titleItem), this, [this, i] { changeTitle(i); });
    popup->addAction(S(setup.deleteItem), box, &ChoiceBox::deleteSelected);
    const QString editFile = S(setup.editFile);
    popup->addAction(S(setup.editItem), this, [this, editFile] {
      m_context.platform.shell->ShellOpen(ResolveListFile(m_context.state.DOS_CONF, editFile));
    });
    popup->addSeparator();
    popup->addAction(QStringLiteral("&Ranger le document"), this, &Tform_InputDLG::Ranger);
    for (QWidget* target :
         {static_cast<QWidget*>(box->edit()), static_cast<QWidget*>(box->list())}) {
      target->setContextMenuPolicy(Qt::CustomContextMenu);
      // mapToGlobal turns the request's local point into the screen point that popup() needs.
      connect(target, &QWidget::customContextMenuRequested, popup,
              [popup, target](const QPoint& at) { popup->popup(target->mapToGlobal(at)); });
    }
  }
}

// at() throws for any index outside 0 to 4.
QString Tform_InputDLG::listTitle(int index) const {
  return m_groups.at(size_t(index))->title();
}

void Tform_InputDLG::clearPrefix() {
  m_prefixe->setEditText(QString());
}

void Tform_InputDLG::setPrefixText(const QString& text) {
  m_prefixe->setEditText(text);
}

QString Tform_InputDLG::prefixText() const {
  return m_prefixe->currentText();
}

// Reads the state as it stands. Ranger later reads PatientFolder again when it asks, instead of
// keeping a copy.
void Tform_InputDLG::prepare() {
  GlobalState& state = m_context.state;
  m_titre->setText(state.PatientFolder);
  const NamePieces pieces =
      DefaultNamePieces(state.DocName, state.DocExt, state.DocPrefix, m_context.clock.now());
  m_fileName->setText(pieces.stem);
  m_extension->setText(pieces.extension);
  setPrefixText(pieces.prefix);
  // The picker starts at the clock's current time.
  m_picker->setDateTime(m_context.clock.now());
  // Shown again in case its close button hid it earlier.
  m_nameRow->show();
}

// --- events ----------------------------------------------------------------

void Tform_InputDLG::btn_RAZClick() {
  // A two-step cancel. While a prefix is typed, the first press only empties it. With the prefix
  // empty, DocPrefix is cleared, filing is unconfirmed and the dialog is rejected, which runs done
  // and saves the lists.
  if (!m_prefixe->currentText().isEmpty()) {
    clearPrefix();
    m_prefixe->setFocus(Qt::OtherFocusReason);
    return;
  }
  m_context.state.DocPrefix.clear();
  m_context.state.FilingConfirmed = false;
  reject();
}

void Tform_InputDLG::listClicked(int index) {
  ChoiceBox* box = m_lists[size_t(index)];
  // For list 0 only, the stored DocPrefix is first added to the combo if absent; then the picked
  // entry becomes the prefix.
  if (index == 0)
    ComboAddIfAbsent(m_prefixe, m_context.state.DocPrefix, true, m_context.prompter);
  setPrefixText(box->text());
}

// Runs when the focus leaves a box. The edit line goes through UpperAZ and into the prefix. A
// scratch ChoiceList holding the box's entries decides through AddIfAbsentCombo whether the text
// is new, and only text it reports as added joins the box.
void Tform_InputDLG::listExit(int index) {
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

// The text left in the prefix field is offered to the combo and to the recent list.
void Tform_InputDLG::PrefixeExit() {
  const QString text = m_prefixe->currentText();
  ComboAddIfAbsent(m_prefixe, text, true, m_context.prompter);
  ListBoxAddIfAbsent(m_liste4, text, m_context.prompter);
}

// True when widget is container or a descendant of it. A null widget is never inside.
bool Tform_InputDLG::inside(QWidget* widget, QWidget* container) const {
  return widget && (widget == container || container->isAncestorOf(widget));
}

void Tform_InputDLG::onFocusChanged(QWidget* old, QWidget* now) {
  // Focus moving to another window (the confirmation box) leaves no field.
  if (!old || !now || now->window() != this || old->window() != this)
    return;
  // An exit runs only when the focus crossed a box's boundary, so moving between a box's edit line
  // and its list runs nothing.
  for (int i = 0; i < 4; ++i) {
    ChoiceBox* box = m_lists[size_t(i)];
    if (inside(old, box) && !inside(now, box))
      listExit(i);
  }
  if (inside(old, m_prefixe) && !inside(now, m_prefixe))
    PrefixeExit();
}

// Replaces the stem with the stamp PickerStamp makes from the picker's date and time.
void Tform_InputDLG::DateTimePicker1Click() {
  m_fileName->setText(PickerStamp(m_picker->dateTime()));
}

// Captions exist only for indexes 0 to 3. A cancelled prompt changes nothing.
void Tform_InputDLG::changeTitle(int index) {
  static const char16_t* const captions[4] = {kLists[0].titleCaption, kLists[1].titleCaption,
                                              kLists[2].titleCaption, kLists[3].titleCaption};
  const std::optional<QString> title = m_context.prompter.input(
      S(captions[index]), QStringLiteral("Entrez un nouveau titre pour cette liste"),
      listTitle(index));
  if (!title)
    return;
  m_groups[size_t(index)]->setTitle(*title);
  // Written with no file argument, the same call form LISTES_GET reads the titles with. A failed
  // write is reported while the new title stays on screen.
  if (Result r = IniWriteString(QStringLiteral("TITRES"), QString::number(index), *title); !r)
    m_context.prompter.error(r.error());
}

// --- Ranger, the confirmation ------------------------------------------------

void Tform_InputDLG::Ranger() {
  GlobalState& state = m_context.state;
  // Once filing is confirmed, repeated Enter, double-clicks or menu commands return at once.
  if (state.FilingConfirmed)
    return;
  // The prefix and cleaned stem are written back before asking, so they remain even if the user
  // cancels.
  const ProposedName proposed =
      ProposeFileName(m_fileName->text(), m_prefixe->currentText(), m_extension->text());
  state.DocPrefix = proposed.prefix;
  m_fileName->setText(proposed.stem);

  // The prompt shows PatientFolder as it is at this moment, and the user may edit the proposed
  // name.
  const std::optional<QString> answer = m_context.prompter.input(
      QStringLiteral("Ranger la Fiche dans son Dossier ?"), state.PatientFolder, proposed.name);
  if (!answer)
    return;
  // A name that would leave the patient folder is refused before anything
  // is confirmed; the dialog stays open to correct it.
  if (Result r = CheckFileName(*answer); !r) {
    m_context.prompter.message(r.error());
    return;
  }
  // The prefix joins the combo before accept, so the save run by done includes it.
  state.DocNewName = *answer;
  state.FilingConfirmed = true;
  ComboAddIfAbsent(m_prefixe, state.DocPrefix, true, m_context.prompter);
  // Skipped when there is no windows service.
  if (m_context.platform.windows)
    m_context.platform.windows->CloseExplorerWindows();
  accept();
}

// --- the choice lists' files ---------------------------------------------------

void Tform_InputDLG::LISTES_GET() {
  GlobalState& state = m_context.state;
  // With no prefix yet, the last one is read from DOCUMENTS/TYPE_DERNIER in the patient's index.
  if (state.DocPrefix.isEmpty())
    state.DocPrefix = IniReadString(QStringLiteral("DOCUMENTS"), QStringLiteral("TYPE_DERNIER"),
                                    QString(), state.PatientIndex);
  setPrefixText(state.DocPrefix);

  // A list file that fails to load leaves its box unchanged.
  for (int i = 0; i < 4; ++i) {
    if (const auto lines = LoadListFile(state.DOS_CONF, S(kLists[i].file)))
      m_lists[size_t(i)]->setItems(*lines);
  }
  if (const auto lines = LoadListFile(state.DOS_CONF, S(ListFiles::ListePrefixes)))
    SetComboItems(m_prefixe, *lines, true);

  // Titles for all five groups come from TITRES keys 0 to 4, each with its fallback.
  for (int i = 0; i < 5; ++i) {
    const QString fallback = i < 4 ? S(kLists[i].defaultTitle) : S(kTitle4);
    m_groups[size_t(i)]->setTitle(
        IniReadString(QStringLiteral("TITRES"), QString::number(i), fallback));
  }
}

// Writes the four list files, then the prefix list, stopping at the first failure, which gives a
// fixed message. The recent list is never saved.
bool Tform_InputDLG::LISTES_SAVE() {
  const QString& folder = m_context.state.DOS_CONF;
  bool ok = true;
  for (int i = 0; i < 4 && ok; ++i)
    ok = bool(SaveListFile(folder, S(kLists[i].file), m_lists[size_t(i)]->items()));
  if (ok)
    ok = bool(SaveListFile(folder, S(ListFiles::ListePrefixes), ComboItems(m_prefixe)));
  if (!ok)
    m_context.prompter.message(QStringLiteral("ERREUR: LISTES_SAVEExecute"));
  return ok;
}

// --- showing, closing, keys ----------------------------------------------------

void Tform_InputDLG::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // m_previewing keeps the application filter from being installed twice over repeated shows;
  // hideEvent removes it.
  if (!m_previewing) {
    qApp->installEventFilter(this);
    m_previewing = true;
  }
  m_prefixe->setFocus(Qt::OtherFocusReason);
}

void Tform_InputDLG::hideEvent(QHideEvent* event) {
  if (m_previewing) {
    qApp->removeEventFilter(this);
    m_previewing = false;
  }
  QDialog::hideEvent(event);
}

// A failed save is reported but the close still goes ahead.
void Tform_InputDLG::done(int result) {
  // Every way of closing saves the lists.
  (void)LISTES_SAVE();
  QDialog::done(result);
}

// Called for every object's events while the dialog is shown, and for the picker's events at any
// time.
bool Tform_InputDLG::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_picker && event->type() == QEvent::MouseButtonRelease)
    DateTimePicker1Click();
  // Keys are taken only for widgets in this dialog's window, so other windows keep their Enter and
  // Escape.
  if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The window sees Enter and Escape before the focused control; the key is
    // taken here so the dialog's own default and cancel handling do not run
    // the same command a second time.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Any Enter press clicks m_ok and is consumed, so the default button does not act a second
      // time.
      m_ok->click();
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      m_raz->click();
      return true;
    }
  }
  // All other events go on to the base handling.
  return QDialog::eventFilter(watched, event);
}
