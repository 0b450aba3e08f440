/*
 * Builds the rich-text panel: a toolbar of font, size and colour boxes and checkable style, bullet
 * and alignment actions over a RichEdit, plus edit actions shared with a popup menu. Each action
 * is made once by addAction, kept under its object name in m_actions, and looked up by that name
 * when wiring signals, filling the toolbar and popup, and refreshing state. Formatting is merged
 * into the edit's current character format, so it applies to the selection or to what is typed
 * next. updateActions recomputes checked and enabled states after every change of format, caret,
 * selection, undo, clipboard or focus.
 */
#include "ui/richtext/rich_text_panel.h"

#include "ui/prompter/prompter.h"
#include "ui/richtext/rich_edit.h"
#include "ui/widgets/descendant_filter.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// Pairs a French caption with the colour it applies. The caption is UTF-8 so that accented names
// survive QString::fromUtf8 in buildToolBar.
struct NamedColour {
  const char* name;
  QColor colour; // invalid for "no colour" and "default"
};

// The sixteen standard colours, then no colour and the default colour.
const NamedColour kColours[] = {
    {"Noir", QColor(0, 0, 0)},
    {"Marron", QColor(128, 0, 0)},
    {"Vert", QColor(0, 128, 0)},
    {"Olive", QColor(128, 128, 0)},
    {"Bleu marine", QColor(0, 0, 128)},
    {"Violet", QColor(128, 0, 128)},
    {"Sarcelle", QColor(0, 128, 128)},
    {"Gris", QColor(128, 128, 128)},
    {"Argent", QColor(192, 192, 192)},
    {"Rouge", QColor(255, 0, 0)},
    {"Citron vert", QColor(0, 255, 0)},
    {"Jaune", QColor(255, 255, 0)},
    {"Bleu", QColor(0, 0, 255)},
    {"Fuchsia", QColor(255, 0, 255)},
    {"Cyan", QColor(0, 255, 255)},
    {"Blanc", QColor(255, 255, 255)},
    {"Aucune", QColor()},
    {"Par défaut", QColor()},
};
} // namespace

// Every action is created before the connects and buildToolBar look it up by name, and m_edit
// exists before any handler or updateActions touches it.
RichTextPanel::RichTextPanel(Prompter& prompter, QWidget* parent)
    : QFrame(parent), m_prompter(prompter) {
  setObjectName(QStringLiteral("Panel_RTF"));
  setFrameShape(QFrame::Box);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  m_edit = new RichEdit(this);

  // The part of the hint before '|' becomes the tooltip and the part after it the status tip. With
  // no '|', as for "Gras", both are "Gras". An empty hint, as for RTF_Plain, sets neither.
  addAction(QStringLiteral("RichEditBold1"), QStringLiteral("Gra&s"), QStringLiteral("Gras"),
            QKeySequence(Qt::CTRL | Qt::Key_B), true);
  addAction(QStringLiteral("RichEditItalic1"), QStringLiteral("&Italique"),
            QStringLiteral("Italique"), QKeySequence(Qt::CTRL | Qt::Key_I), true);
  addAction(QStringLiteral("RichEditUnderline1"), QStringLiteral("S&ouligné"),
            QStringLiteral("Souligné"), QKeySequence(Qt::CTRL | Qt::Key_U), true);
  addAction(QStringLiteral("RichEditStrikeOut1"), QStringLiteral("&Barré"), QStringLiteral("Barré"),
            {}, true);
  addAction(QStringLiteral("RichEditBullets1"), QStringLiteral("&Puces"),
            QStringLiteral("Puces|Insère une puce sur la ligne en cours"), {}, true);
  addAction(QStringLiteral("RichEditAlignLeft1"), QStringLiteral("Aligner à &gauche"),
            QStringLiteral("Aligner à gauche|Aligner le texte sur la gauche"), {}, true);
  addAction(QStringLiteral("RichEditAlignRight1"), QStringLiteral("Aligner à &droite"),
            QStringLiteral("Aligner à droite|Aligner le texte sur la droite"), {}, true);
  addAction(QStringLiteral("RichEditAlignCenter1"), QStringLiteral("&Centrer"),
            QStringLiteral("Centrer|Centrer le texte entre les marges"), {}, true);
  addAction(QStringLiteral("EditCut1"), QStringLiteral("Cou&per"),
            QStringLiteral("Couper|Couper la sélection et la mettre dans le Presse-papiers"),
            QKeySequence(Qt::CTRL | Qt::Key_X), false);
  addAction(QStringLiteral("EditCopy1"), QStringLiteral("&Copier"),
            QStringLiteral("Copier|Copier la sélection et la mettre dans le Presse-papiers"),
            QKeySequence(Qt::CTRL | Qt::Key_C), false);
  addAction(QStringLiteral("EditPaste1"), QStringLiteral("Co&ller"),
            QStringLiteral("Coller|Insérer le contenu du Presse-papiers"),
            QKeySequence(Qt::CTRL | Qt::Key_V), false);
  addAction(QStringLiteral("EditUndo1"), QStringLiteral("&Défaire"),
            QStringLiteral("Défaire|Rétablir la dernière action"),
            QKeySequence(Qt::CTRL | Qt::Key_Z), false);
  addAction(QStringLiteral("EditSelectAll1"), QStringLiteral("&Tout sélectionner"),
            QStringLiteral("Tout sélectionner|Sélectionner l'intégralité du document"),
            QKeySequence(Qt::CTRL | Qt::Key_A), false);
  addAction(QStringLiteral("RTF_Plain"), QStringLiteral("Annuler tous les styles"), QString(),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Y), false);

  // Builds a fresh format holding only the one property the caller sets, then merges it, so bold
  // leaves the italic, size and colour of the selection as they are. With no selection it becomes
  // the format for what is typed next.
  auto charFormat = [this](auto apply) {
    QTextCharFormat format;
    apply(format);
    m_edit->mergeCurrentCharFormat(format);
    updateActions();
  };
  connect(
      action(QStringLiteral("RichEditBold1")), &QAction::triggered, this, [charFormat](bool on) {
        // The action's new checked state decides the weight: checked gives Bold, unchecked gives
        // Normal.
        charFormat([on](QTextCharFormat& f) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
      });
  connect(action(QStringLiteral("RichEditItalic1")), &QAction::triggered, this,
          [charFormat](bool on) { charFormat([on](QTextCharFormat& f) { f.setFontItalic(on); }); });
  connect(
      action(QStringLiteral("RichEditUnderline1")), &QAction::triggered, this,
      [charFormat](bool on) { charFormat([on](QTextCharFormat& f) { f.setFontUnderline(on); }); });
  connect(
      action(QStringLiteral("RichEditStrikeOut1")), &QAction::triggered, this,
      [charFormat](bool on) { charFormat([on](QTextCharFormat& f) { f.setFontStrikeOut(on); }); });
  // Checking creates a disc list from the cursor's blocks. Unchecking acts only when the cursor is
  // in a list; it then takes every block from the selection's first to its last out of its list
  // and back to indent 0, so three selected bullet lines all lose their bullet.
  connect(action(QStringLiteral("RichEditBullets1")), &QAction::triggered, this, [this](bool on) {
    QTextCursor cursor = m_edit->textCursor();
    if (on) {
      cursor.createList(QTextListFormat::ListDisc);
    } else if (QTextList* list = cursor.currentList()) {
      QTextBlock first = m_edit->document()->findBlock(cursor.selectionStart());
      QTextBlock last = m_edit->document()->findBlock(cursor.selectionEnd());
      for (QTextBlock b = first; b.isValid(); b = b.next()) {
        if (b.textList())
          b.textList()->remove(b);
        QTextCursor bc(b);
        QTextBlockFormat bf = bc.blockFormat();
        bf.setIndent(0);
        bc.setBlockFormat(bf);
        if (b == last)
          break;
      }
      Q_UNUSED(list);
    }
    updateActions();
  });
  // AlignAbsolute keeps left and right meaning the physical sides even in a right-to-left layout.
  auto align = [this](Qt::Alignment a) {
    m_edit->setAlignment(a);
    updateActions();
  };
  connect(action(QStringLiteral("RichEditAlignLeft1")), &QAction::triggered, this,
          [align] { align(Qt::AlignLeft | Qt::AlignAbsolute); });
  connect(action(QStringLiteral("RichEditAlignRight1")), &QAction::triggered, this,
          [align] { align(Qt::AlignRight | Qt::AlignAbsolute); });
  connect(action(QStringLiteral("RichEditAlignCenter1")), &QAction::triggered, this,
          [align] { align(Qt::AlignHCenter); });

  // The edit actions work on whichever edit control has the focus.
  auto onFocused = [this](const char* slot) {
    QWidget* target = focusedEdit();
    // Calls the slot by name, so one action serves QLineEdit, QTextEdit and QPlainTextEdit, which
    // all have cut, copy, paste, undo and selectAll slots.
    QMetaObject::invokeMethod(target, slot);
    updateActions();
  };
  connect(action(QStringLiteral("EditCut1")), &QAction::triggered, this,
          [onFocused] { onFocused("cut"); });
  connect(action(QStringLiteral("EditCopy1")), &QAction::triggered, this,
          [onFocused] { onFocused("copy"); });
  connect(action(QStringLiteral("EditPaste1")), &QAction::triggered, this,
          [onFocused] { onFocused("paste"); });
  connect(action(QStringLiteral("EditUndo1")), &QAction::triggered, this,
          [onFocused] { onFocused("undo"); });
  connect(action(QStringLiteral("EditSelectAll1")), &QAction::triggered, this,
          [onFocused] { onFocused("selectAll"); });
  connect(action(QStringLiteral("RTF_Plain")), &QAction::triggered, this,
          [this] { togglePlainText(); });

  // buildToolBar creates m_toolBar, so it must run before the toolbar is added to the layout.
  buildToolBar();
  layout->addWidget(m_toolBar);
  layout->addWidget(m_edit, 1);

  // Any change of the caret's format, the caret, the selection, undo availability or the clipboard
  // refreshes the checked and enabled states.
  connect(m_edit, &QTextEdit::currentCharFormatChanged, this, [this] { updateActions(); });
  connect(m_edit, &QTextEdit::cursorPositionChanged, this, [this] { updateActions(); });
  connect(m_edit, &QTextEdit::selectionChanged, this, [this] { updateActions(); });
  connect(m_edit, &QTextEdit::undoAvailable, this, [this] { updateActions(); });
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { updateActions(); });
  updateActions();
}

void RichTextPanel::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  // The edit actions follow the focus among the controls of the window the
  // panel sits in, and only there: nothing is heard of other windows.
  if (!m_focusWatch) {
    // Built on the first show only, on the window the panel is in at that moment; later shows
    // reuse it, and the unique_ptr ends it with the panel.
    m_focusWatch = std::make_unique<DescendantFilter>(window(), [this](QWidget*, QEvent* e) {
      if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)
        updateActions();
      return false;
    });
  }
}

RichTextPanel::~RichTextPanel() = default;

// Makes a named action owned by the panel. It is registered as a widget action, which lets its
// shortcut fire, and in m_actions for lookup by name.
QAction* RichTextPanel::addAction(const QString& name, const QString& caption, const QString& hint,
                                  const QKeySequence& key, bool checkable) {
  auto* a = new QAction(caption, this);
  a->setObjectName(name);
  a->setCheckable(checkable);
  if (!key.isEmpty()) {
    a->setShortcut(key);
    // Inside the panel only: Ctrl+C on the PDF view copies the PDF's text.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  }
  if (!hint.isEmpty()) {
    a->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
    a->setStatusTip(hint.section(QLatin1Char('|'), -1));
  }
  QWidget::addAction(a);
  m_actions.insert(name, a);
  return a;
}

// The toolbar holds the font, size and colour boxes, then groups of style, bullet, alignment and
// edit actions split by separators. Its buttons share QAction objects with the popup, so checked
// and enabled states show in both.
void RichTextPanel::buildToolBar() {
  m_toolBar = new QToolBar(this);
  m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
  m_toolBar->setIconSize(QSize(16, 16));
  m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);

  m_fonts = new QComboBox(m_toolBar);
  m_fonts->setObjectName(QStringLiteral("Polices"));
  m_fonts->setEditable(true);
  m_fonts->setInsertPolicy(QComboBox::NoInsert);
  m_fonts->setFixedWidth(105);
  m_fonts->setMaxVisibleItems(50);
  m_fonts->setEditText(QStringLiteral("Polices"));
  connect(m_fonts, &QComboBox::currentTextChanged, this, [this] { fontChosen(); });

  m_sizes = new QComboBox(m_toolBar);
  m_sizes->setObjectName(QStringLiteral("ComboBox1"));
  m_sizes->setEditable(true);
  m_sizes->setInsertPolicy(QComboBox::NoInsert);
  m_sizes->setFixedWidth(45);
  m_sizes->setMaxVisibleItems(12);
  for (const char* size : {"8", "10", "12", "16", "18", "20", "24"})
    m_sizes->addItem(QString::fromLatin1(size));
  // The text is set before editTextChanged is connected, so the starting 8 is not merged into the
  // document.
  m_sizes->setEditText(QStringLiteral("8"));
  // Applies on every change, as the text is typed.
  connect(m_sizes, &QComboBox::editTextChanged, this, [this] { sizeChosen(); });

  m_colours = new QComboBox(m_toolBar);
  m_colours->setObjectName(QStringLiteral("ColorBox1"));
  m_colours->setFixedWidth(105);
  m_colours->setMaxVisibleItems(20);
  // Each entry stores its QColor as item data for colourChosen. The two entries with an invalid
  // colour get a transparent swatch.
  for (const NamedColour& c : kColours) {
    QPixmap swatch(12, 12);
    swatch.fill(c.colour.isValid() ? c.colour : QColor(Qt::transparent));
    m_colours->addItem(QIcon(swatch), QString::fromUtf8(c.name), c.colour);
  }
  // activated fires only when the user picks an entry, so filling the box changes no text.
  connect(m_colours, &QComboBox::activated, this, [this](int index) { colourChosen(index); });

  m_toolBar->addWidget(m_fonts);
  m_toolBar->addWidget(m_sizes);
  m_toolBar->addWidget(m_colours);
  m_toolBar->addSeparator();
  for (const char* name :
       {"RichEditBold1", "RichEditItalic1", "RichEditUnderline1", "RichEditStrikeOut1"})
    m_toolBar->addAction(action(QString::fromLatin1(name)));
  m_toolBar->addSeparator();
  m_toolBar->addAction(action(QStringLiteral("RichEditBullets1")));
  m_toolBar->addSeparator();
  for (const char* name : {"RichEditAlignLeft1", "RichEditAlignCenter1", "RichEditAlignRight1"})
    m_toolBar->addAction(action(QString::fromLatin1(name)));
  m_toolBar->addSeparator();
  for (const char* name : {"EditCopy1", "EditCut1", "EditPaste1", "EditUndo1", "EditSelectAll1"})
    m_toolBar->addAction(action(QString::fromLatin1(name)));
  m_toolBar->addSeparator();
  m_toolBar->addAction(action(QStringLiteral("RTF_Plain")));
}

// The right-click menu takes the caller's capture actions first, then the edit actions, the style
// reset and, when given, the print action. Handing the menu to the edit is what makes a right
// press open it.
void RichTextPanel::buildPopup(const QList<QAction*>& captureActions, QAction* print) {
  m_popup = new QMenu(this);
  m_popup->setObjectName(QStringLiteral("Popup_RTF"));
  m_popup->addActions(captureActions);
  m_popup->addSeparator();
  for (const char* name : {"EditCopy1", "EditCut1", "EditPaste1", "EditUndo1", "EditSelectAll1"})
    m_popup->addAction(action(QString::fromLatin1(name)));
  m_popup->addSeparator();
  m_popup->addAction(action(QStringLiteral("RTF_Plain")));
  m_popup->addSeparator();
  if (print)
    m_popup->addAction(print);
  m_edit->setPopup(m_popup);
}

void RichTextPanel::fillFontList() {
  // Linux printers print whatever font the program sends them, so the fonts
  // on offer for printing are the installed ones, printer or not.
  QStringList families = QFontDatabase::families();
  families.sort(Qt::CaseInsensitive);
  // The combo starts empty until this runs. The blocker keeps the clearing, the refilling and the
  // Arial text from firing fontChosen, so the document keeps its fonts.
  const QSignalBlocker block(m_fonts);
  m_fonts->clear();
  m_fonts->addItems(families);
  m_fonts->setEditText(QStringLiteral("Arial"));
}

// The drop-down is widened to 400 pixels so long family names show even though the box is 105
// wide. An empty name is skipped rather than merged.
void RichTextPanel::fontChosen() {
  m_fonts->view()->setMinimumWidth(400);
  const QString name = m_fonts->currentText();
  if (name.isEmpty())
    return;
  QTextCharFormat format;
  format.setFontFamilies({name});
  m_edit->mergeCurrentCharFormat(format);
}

// Runs on every keystroke: typing 12 applies 1 point, then 12. Text that is not an integer after
// trimming, such as "1a" or an emptied box, brings up the error box through the prompter and
// changes nothing.
void RichTextPanel::sizeChosen() {
  const QString text = m_sizes->currentText();
  bool ok = false;
  const int size = text.trimmed().toInt(&ok);
  if (!ok) {
    m_prompter.error(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(text));
    return;
  }
  // Zero or less is no size a font can have; the selection keeps its own.
  if (size <= 0)
    return;
  QTextCharFormat format;
  format.setFontPointSize(size);
  m_edit->mergeCurrentCharFormat(format);
}

// "Aucune" and "Par défaut" both hold an invalid colour, so either one sets the palette's text
// colour. Any other entry sets its own colour.
void RichTextPanel::colourChosen(int index) {
  m_colours->view()->setMinimumWidth(200);
  QColor colour = m_colours->itemData(index).value<QColor>();
  QTextCharFormat format;
  if (colour.isValid())
    format.setForeground(colour);
  else
    format.setForeground(palette().color(QPalette::Text));
  m_edit->mergeCurrentCharFormat(format);
}

// Resets the whole document, not just the selection, to Arial 8 black with no bold, italic,
// underline or strike-through. setCharFormat replaces each character's format, so other character
// properties go too. Alignment and lists are block formats and stay.
void RichTextPanel::togglePlainText() {
  QTextCursor cursor(m_edit->document());
  cursor.select(QTextCursor::Document);
  QTextCharFormat format;
  format.setFontFamilies({QStringLiteral("Arial")});
  format.setFontPointSize(8);
  format.setForeground(QColor(Qt::black));
  format.setFontWeight(QFont::Normal);
  format.setFontItalic(false);
  format.setFontUnderline(false);
  format.setFontStrikeOut(false);
  cursor.setCharFormat(format);
  QTextCursor caret(m_edit->document());
  // characterCount includes the final paragraph separator. An empty document gives 1, so the caret
  // goes to 0; any text puts the caret after the first character.
  caret.setPosition(qMin(1, m_edit->document()->characterCount() - 1));
  m_edit->setTextCursor(caret);
  // Typing after the reset goes on in the reset style.
  m_edit->setCurrentCharFormat(format);
  updateActions();
}

// A line, rich-text or plain-text edit holding the application's focus is the target. Anything
// else, such as a button or no focus at all, falls back to the panel's RichEdit.
QWidget* RichTextPanel::focusedEdit() const {
  QWidget* focus = QApplication::focusWidget();
  if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) ||
      qobject_cast<QPlainTextEdit*>(focus))
    return focus;
  return m_edit;
}

// Checks the style, bullet and alignment actions from the caret's format and block. Cut, copy,
// paste and undo are enabled from whichever edit focusedEdit names.
void RichTextPanel::updateActions() {
  const QTextCharFormat format = m_edit->currentCharFormat();
  action(QStringLiteral("RichEditBold1"))->setChecked(format.fontWeight() >= QFont::Bold);
  action(QStringLiteral("RichEditItalic1"))->setChecked(format.fontItalic());
  action(QStringLiteral("RichEditUnderline1"))->setChecked(format.fontUnderline());
  action(QStringLiteral("RichEditStrikeOut1"))->setChecked(format.fontStrikeOut());
  action(QStringLiteral("RichEditBullets1"))
      ->setChecked(m_edit->textCursor().currentList() != nullptr);
  const Qt::Alignment a = m_edit->alignment();
  action(QStringLiteral("RichEditAlignCenter1"))->setChecked(a & Qt::AlignHCenter);
  action(QStringLiteral("RichEditAlignRight1"))->setChecked(a & Qt::AlignRight);
  // Left is checked whenever neither centre nor right is set, so justified or default alignment
  // shows as left.
  action(QStringLiteral("RichEditAlignLeft1"))
      ->setChecked(!(a & Qt::AlignHCenter) && !(a & Qt::AlignRight));

  bool selected = false, canPaste = false, canUndo = false;
  // The clipboard may hold no data at all, hence the null check; plain text or HTML both count as
  // pasteable.
  const bool clipboardHasText =
      QApplication::clipboard()->mimeData() && (QApplication::clipboard()->mimeData()->hasText() ||
                                                QApplication::clipboard()->mimeData()->hasHtml());
  QWidget* target = focusedEdit();
  // QLineEdit has no canPaste, so pasting there is allowed when the clipboard has text and the
  // field is not read-only.
  if (auto* line = qobject_cast<QLineEdit*>(target)) {
    selected = line->hasSelectedText();
    canPaste = clipboardHasText && !line->isReadOnly();
    canUndo = line->isUndoAvailable();
  } else if (auto* text = qobject_cast<QTextEdit*>(target)) {
    selected = text->textCursor().hasSelection();
    canPaste = text->canPaste();
    canUndo = text->document()->isUndoAvailable();
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(target)) {
    selected = plain->textCursor().hasSelection();
    canPaste = plain->canPaste();
    canUndo = plain->document()->isUndoAvailable();
  }
  action(QStringLiteral("EditCut1"))->setEnabled(selected);
  action(QStringLiteral("EditCopy1"))->setEnabled(selected);
  action(QStringLiteral("EditPaste1"))->setEnabled(canPaste);
  action(QStringLiteral("EditUndo1"))->setEnabled(canUndo);
}
