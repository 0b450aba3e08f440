// The panel's fields, buttons, menus and actions, laid out once at creation.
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
#include <QCalendarWidget>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// The caption bar's look: bold white text on a blue ground, painted over the whole bar; the
// caption buttons repeat the colour and weight in their own sheet.
const QString kBlueCaption =
    QStringLiteral("background:#1f4e9c; color:white; font-weight:bold; padding:2px;");

// Makes a flat caption button that never takes the focus, so clicking help, restore or close
// leaves the caret in the field being typed.
QToolButton* captionButton(QWidget* parent, const QString& name, const QString& text,
                           const QString& tip) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(text);
  button->setToolTip(tip);
  button->setFocusPolicy(Qt::NoFocus);
  button->setAutoRaise(true);
  button->setStyleSheet(QStringLiteral("color:white; font-weight:bold;"));
  return button;
}

} // namespace

// Lays the panel out top to bottom: the caption bar, then a grid whose rows 0 to 6 hold the
// surname label with the reading light, the Le button with the surname, the first name, the birth
// date with its calendar, and the cancel and create buttons. m_cancel must already be set when
// this runs, since it is dereferenced and reparented here.
void IdentityPanel::buildView() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(2);

  auto* captionBar = new QWidget(this);
  captionBar->setObjectName(QStringLiteral("JvCaptionPanel1_Caption"));
  // Without WA_StyledBackground a plain QWidget does not paint the stylesheet's background, and
  // the blue would not show.
  captionBar->setAttribute(Qt::WA_StyledBackground);
  captionBar->setStyleSheet(kBlueCaption);
  auto* captionLayout = new QHBoxLayout(captionBar);
  captionLayout->setContentsMargins(4, 0, 0, 0);
  // Stretch factor 1 gives the label all spare width, pushing the three buttons to the right end.
  captionLayout->addWidget(new QLabel(QStringLiteral("Saisie Identité"), captionBar), 1);
  auto* help = captionButton(captionBar, QStringLiteral("JvCaptionPanel1_Help"),
                             QStringLiteral("?"), QStringLiteral("Aide"));
  auto* restore =
      captionButton(captionBar, QStringLiteral("JvCaptionPanel1_Restore"), QStringLiteral("❐"),
                    QStringLiteral("Recopier l'identité précédente"));
  auto* close = captionButton(captionBar, QStringLiteral("JvCaptionPanel1_Close"),
                              QStringLiteral("■"), QStringLiteral("Reprendre la saisie du nom"));
  captionLayout->addWidget(help);
  captionLayout->addWidget(restore);
  captionLayout->addWidget(close);
  outer->addWidget(captionBar);
  connect(help, &QToolButton::clicked, this, &IdentityPanel::showHelp);
  connect(restore, &QToolButton::clicked, this, &IdentityPanel::restorePreviousIdentity);
  // This button does not close the panel: it restarts the surname entry.
  connect(close, &QToolButton::clicked, this, &IdentityPanel::restartSurname);

  auto* grid = new QGridLayout;
  grid->setContentsMargins(4, 2, 4, 2);
  outer->addLayout(grid);

  auto* label4 = new QLabel(QStringLiteral("&Nom"), this);
  label4->setObjectName(QStringLiteral("Label4"));
  m_led = new QToolButton(this);
  m_led->setObjectName(QStringLiteral("JvLED1"));
  m_led->setToolTip(QStringLiteral("Lecture automatique du Nom dans le presse papier"));
  m_led->setFocusPolicy(Qt::NoFocus);
  m_led->setFixedSize(14, 14);
  connect(m_led, &QToolButton::clicked, this, &IdentityPanel::switchAutomaticReading);
  auto* nomLabelRow = new QHBoxLayout;
  nomLabelRow->addWidget(label4);
  nomLabelRow->addStretch(1);
  nomLabelRow->addWidget(m_led);
  // Row 0 spans both columns: the label at the left, the light pushed to the right by the stretch.
  grid->addLayout(nomLabelRow, 0, 0, 1, 2);

  m_le = new QPushButton(QStringLiteral("Le"), this);
  m_le->setObjectName(QStringLiteral("Button1"));
  m_le->setToolTip(
      QStringLiteral("Rajouter un \"Le\" devant le NOM (Clic droit pour d'autres choix)"));
  m_le->setFixedWidth(28);
  // A left click adds "Le" through addLe; a right click opens the particle menu instead of a
  // standard one, at the click point mapped to screen coordinates because popup takes global
  // positions.
  m_le->setContextMenuPolicy(Qt::CustomContextMenu);
  m_particleMenu = new QMenu(this);
  m_particleMenu->setObjectName(QStringLiteral("PopupMenu_LE"));
  // Each action captures its own copy of the text, so "DE" triggers addParticle("DE"), "VON"
  // addParticle("VON"), and so on.
  for (const char* particle : {"DE", "DI", "DU", "VAN", "VON"}) {
    const QString text = QString::fromLatin1(particle);
    QAction* action = m_particleMenu->addAction(text);
    action->setObjectName(QStringLiteral("LE_") + text);
    connect(action, &QAction::triggered, this, [this, text] { addParticle(text); });
  }
  connect(m_le, &QPushButton::clicked, this, &IdentityPanel::addLe);
  connect(m_le, &QPushButton::customContextMenuRequested, this,
          [this](const QPoint& at) { m_particleMenu->popup(m_le->mapToGlobal(at)); });

  m_surname = new QComboBox(this);
  m_surname->setObjectName(QStringLiteral("NOM"));
  m_surname->setEditable(true);
  // NoInsert: Enter does not add the typed text to the box's entries, so the list changes only
  // through code.
  m_surname->setInsertPolicy(QComboBox::NoInsert);
  m_surname->setMaxVisibleItems(40);
  // No completer, so typing is never extended with an entry's text.
  m_surname->setCompleter(nullptr);
  label4->setBuddy(m_surname);
  grid->addWidget(m_le, 1, 0);
  grid->addWidget(m_surname, 1, 1);

  auto* label1 = new QLabel(QStringLiteral("&Prénom"), this);
  label1->setObjectName(QStringLiteral("Label1"));
  m_firstName = new QComboBox(this);
  m_firstName->setObjectName(QStringLiteral("PRENOM"));
  m_firstName->setEditable(true);
  m_firstName->setInsertPolicy(QComboBox::NoInsert);
  m_firstName->setMaxVisibleItems(40);
  m_firstName->setCompleter(nullptr);
  m_firstName->setToolTip(QStringLiteral("Double clic = Coller le PP"));
  // The edit line emits customContextMenuRequested instead of showing the standard cut and paste
  // menu; the delete-and-initials menu below answers it.
  m_firstName->lineEdit()->setContextMenuPolicy(Qt::CustomContextMenu);
  label1->setBuddy(m_firstName);
  grid->addWidget(label1, 2, 0, 1, 2);
  grid->addWidget(m_firstName, 3, 0, 1, 2);

  m_firstNameMenu = new QMenu(this);
  m_firstNameMenu->setObjectName(QStringLiteral("Popup_Prenom"));
  QAction* remove = m_firstNameMenu->addAction(QStringLiteral("&Suprimer ce prénom"));
  remove->setObjectName(QStringLiteral("Suprimer_Prenom"));
  connect(remove, &QAction::triggered, this, &IdentityPanel::deleteFirstName);
  m_firstNameMenu->addSeparator();
  // One action per letter, 'a' to 'z': 26 in all, after the delete entry and a separator.
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const QString text(QLatin1Char{letter});
    QAction* action = m_firstNameMenu->addAction(text);
    action->setObjectName(QStringLiteral("Initiale_") + text);
    connect(action, &QAction::triggered, this,
            [this, action] { firstNameInitial(action->text().remove(QLatin1Char('&'))); });
  }
  connect(m_firstName->lineEdit(), &QLineEdit::customContextMenuRequested, this,
          [this](const QPoint& at) {
            m_firstNameMenu->popup(m_firstName->lineEdit()->mapToGlobal(at));
          });

  auto* label2 = new QLabel(QStringLiteral("Date de Naissance:"), this);
  label2->setObjectName(QStringLiteral("Label2"));
  m_birthDate = new DateField(this);
  m_birthDate->setObjectName(QStringLiteral("DDN"));
  m_calendar = new QToolButton(this);
  m_calendar->setObjectName(QStringLiteral("DDN_Calendrier"));
  m_calendar->setText(QStringLiteral("…"));
  m_calendar->setFocusPolicy(Qt::NoFocus);
  // InstantPopup: a click anywhere on the button opens the calendar menu at once.
  m_calendar->setPopupMode(QToolButton::InstantPopup);
  auto* calendarMenu = new QMenu(m_calendar);
  // The calendar sits inside the menu through a QWidgetAction, so the button works as a drop-down
  // calendar.
  auto* calendarAction = new QWidgetAction(calendarMenu);
  auto* calendar = new QCalendarWidget(calendarMenu);
  calendar->setFirstDayOfWeek(Qt::Monday);
  calendarAction->setDefaultWidget(calendar);
  calendarMenu->addAction(calendarAction);
  m_calendar->setMenu(calendarMenu);
  // Each opening selects the date already in the field when it parses; an empty or invalid field
  // leaves the calendar's previous selection.
  connect(calendarMenu, &QMenu::aboutToShow, this, [this, calendar] {
    const QDate current = ParseFieldDate(m_birthDate->fieldText());
    if (current.isValid())
      calendar->setSelectedDate(current);
  });
  connect(calendar, &QCalendarWidget::clicked, this, [this, calendarMenu](QDate date) {
    // The picked date is written as dd/MM/yyyy, e.g. 5 March 1970 gives "05/03/1970"; the menu
    // then closes and the focus returns to the field so the entry goes on there.
    m_birthDate->setFieldText(date.toString(QStringLiteral("dd/MM/yyyy")));
    calendarMenu->close();
    m_birthDate->setFocus(Qt::OtherFocusReason);
  });
  auto* dateRow = new QHBoxLayout;
  dateRow->addWidget(m_birthDate, 1);
  dateRow->addWidget(m_calendar);
  grid->addWidget(label2, 4, 0, 1, 2);
  grid->addLayout(dateRow, 5, 0, 1, 2);

  // The cancel button is the window's: the window says what it does.
  m_cancel->setParent(this);
  // Changing a widget's parent hides it, so show() is needed or the cancel button would stay
  // invisible in the panel.
  m_cancel->show();
  m_createAndFile = new QPushButton(QStringLiteral("&Créer + Ranger"), this);
  m_createAndFile->setObjectName(QStringLiteral("btn_CreerRanger"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_cancel);
  buttons->addWidget(m_createAndFile, 1);
  grid->addLayout(buttons, 6, 0, 1, 2);
  // Signal to signal: the click is only passed on as createAndFileRequested; the panel does no
  // filing itself.
  connect(m_createAndFile, &QPushButton::clicked, this, &IdentityPanel::createAndFileRequested);

  // The road first: the identity, then filing it; the helpers after. The
  // column puts the found folders between the two (LeftColumn).
  setTabOrder(m_surname, m_firstName);
  setTabOrder(m_firstName, m_birthDate);
  setTabOrder(m_birthDate, m_createAndFile);
  setTabOrder(m_createAndFile, m_le);
  setTabOrder(m_le, m_cancel);

  // User changes only: text set by the program runs no search.
  connect(m_surname->lineEdit(), &QLineEdit::textEdited, this, &IdentityPanel::surnameChanged);
  // activated reports a pick from the drop-down list, which textEdited does not; neither fires
  // when code sets the text.
  connect(m_surname, &QComboBox::activated, this, &IdentityPanel::surnameChanged);
  connect(m_firstName->lineEdit(), &QLineEdit::textEdited, this, &IdentityPanel::firstNameChanged);
  connect(m_firstName, &QComboBox::activated, this, &IdentityPanel::firstNameChanged);
  // Leaving the date field rebuilds the folder; the Result is dropped because a refused name
  // already empties the target's folder and folder name.
  connect(m_birthDate, &DateField::left, this, [this] { (void)buildPatientFolder(); });

  for (QWidget* field :
       {static_cast<QWidget*>(m_surname->lineEdit()),
        static_cast<QWidget*>(m_firstName->lineEdit()), static_cast<QWidget*>(m_birthDate)}) {
    // The filter lets eventFilter see events on the three fields, drops included; setAcceptDrops
    // is needed for drop events to arrive at all.
    field->installEventFilter(this);
    field->setAcceptDrops(true);
  }
  // The boxes have the focus and pass focus and key events on to their edit
  // lines directly, past any filter: watch the boxes too.
  m_surname->installEventFilter(this);
  m_firstName->installEventFilter(this);
}

// Creates the five PATIENT actions, owned by the panel; an empty key sequence leaves an action
// without a shortcut, as for "Le NOM".
void IdentityPanel::buildActions() {
  auto make = [this](const QString& name, const QString& text, const QKeySequence& key) {
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    if (!key.isEmpty())
      action->setShortcut(key);
    return action;
  };
  m_captureSurname =
      make(QStringLiteral("Get_NOM"), QStringLiteral("&Nom [F1]"), QKeySequence(Qt::Key_F1));
  m_captureFirstName =
      make(QStringLiteral("Get_PRENOM"), QStringLiteral("&Prénom [F2]"), QKeySequence(Qt::Key_F2));
  m_captureBirthDate = make(QStringLiteral("get_DDN"), QStringLiteral("&Date de Naissance [F3]"),
                            QKeySequence(Qt::Key_F3));
  m_captureSurnameWithLe =
      make(QStringLiteral("Get_Le_NOM"), QStringLiteral("&Le NOM"), QKeySequence());
  // Ctrl+P opens the first-name list editor.
  m_editFirstNames =
      make(QStringLiteral("PRENOMS_EDIT"), QStringLiteral("Editer la liste des &Prénoms"),
           QKeySequence(Qt::CTRL | Qt::Key_P));
  connect(m_captureSurname, &QAction::triggered, this, &IdentityPanel::captureSurname);
  connect(m_captureFirstName, &QAction::triggered, this, &IdentityPanel::captureFirstName);
  connect(m_captureBirthDate, &QAction::triggered, this, &IdentityPanel::captureBirthDate);
  connect(m_captureSurnameWithLe, &QAction::triggered, this, &IdentityPanel::captureSurnameWithLe);
  connect(m_editFirstNames, &QAction::triggered, this, &IdentityPanel::editFirstNames);
}
