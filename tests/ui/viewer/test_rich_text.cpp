/*
 * Exercises the rich-text editor and its format panel inside a viewer window built by the harness.
 * Each test makes a fresh harness and window, drives the editor through the panel's actions, the
 * toolbar's combo boxes and synthetic keys or mouse events, then reads back the editor's document,
 * cursor format or action states. Errors raised by the size box go to the harness's prompter,
 * where the tests read them as a list of strings. The last test checks that a right press opens
 * the popup and that Ctrl with the right button starts a drag of the selection.
 */
#include "viewer_fixture.h"

#include "ui/richtext/rich_edit.h"
#include "ui/richtext/rich_text_panel.h"

#include "test_main.h"
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>

#include <QTest>
#include <QTextBlock>
#include <QTextList>
#include <QTimer>
#include <QToolBar>

class TestRichText : public QObject {
  Q_OBJECT
private slots:
  // The caret column is the cursor position required after the reset: 0 for the empty document and
  // 1 for the others, so the reset leaves the cursor after the first character with nothing
  // selected.
  void resetKeepsTextAndParagraphs_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("caret");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("one character") << QStringLiteral("<b>A</b>") << 1;
    // Every character style at once plus centring and a two-item list, so the checks can see that
    // alignment and list membership survive while each run loses its family, size, colour and
    // emphasis.
    QTest::newRow("styles, centred, bullets")
        << QStringLiteral("<p align=center><span style='font-family:Courier; font-size:20pt; "
                          "color:#ff0000'><b><i><u><s>Lettre</s></u></i></b></span></p>"
                          "<ul><li>premier</li><li>second</li></ul>")
        << 1;
  }
  void resetKeepsTextAndParagraphs() {
    QFETCH(QString, html);
    QFETCH(int, caret);
    ViewerHarness h;
    ViewerWindow& viewer = h.make();
    QTextEdit* edit = viewer.richEdit();
    edit->setHtml(html);
    const QString before = edit->toPlainText();
    const Qt::Alignment firstAlign = edit->document()->begin().blockFormat().alignment();
    // Counts blocks that belong to a list, not lists, so the two-bullet row counts 2 before and
    // must count 2 after.
    int lists = 0;
    for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next())
      lists += b.textList() ? 1 : 0;

    // Triggered through the panel's action, the same action the toolbar holds and the Ctrl+Shift+Y
    // shortcut fires.
    viewer.richTextPanel()->action(QStringLiteral("RTF_Plain"))->trigger();

    QCOMPARE(edit->toPlainText(), before);
    QCOMPARE(edit->textCursor().position(), caret);
    QVERIFY(!edit->textCursor().hasSelection());
    QCOMPARE(edit->document()->begin().blockFormat().alignment(), firstAlign);
    int listsAfter = 0;
    for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next()) {
      listsAfter += b.textList() ? 1 : 0;
      // Every fragment of every block is checked, so one run that keeps any style fails the test.
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        QCOMPARE(f.fontFamilies().toStringList(), QStringList{"Arial"});
        QCOMPARE(f.fontPointSize(), 8.0);
        QCOMPARE(f.foreground().color(), QColor(Qt::black));
        QVERIFY(f.fontWeight() == QFont::Normal && !f.fontItalic() && !f.fontUnderline() &&
                !f.fontStrikeOut());
      }
    }
    QCOMPARE(listsAfter, lists);
  }

  void sizeBoxAppliesOnEveryChange() {
    ViewerHarness h;
    ViewerWindow& viewer = h.make();
    QTextEdit* edit = viewer.richEdit();
    edit->setPlainText(QStringLiteral("Compte rendu"));
    edit->selectAll();
    auto* size = viewer.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    QVERIFY(size);
    QCOMPARE(size->currentText(), QStringLiteral("8"));
    // Selecting the box's text first makes the first key replace the default 8; without it the box
    // would read 81.
    size->lineEdit()->selectAll();
    QTest::keyClick(size->lineEdit(), Qt::Key_1);
    QCOMPARE(edit->textCursor().charFormat().fontPointSize(), 1.0);
    // The size applies on each keystroke rather than on Enter: after 1 then 4 the selection is 14
    // points.
    QTest::keyClick(size->lineEdit(), Qt::Key_4);
    QCOMPARE(edit->textCursor().charFormat().fontPointSize(), 14.0);
    QVERIFY(h.prompter.errors.isEmpty());
    // Not an integer: the conversion error box, the size stays.
    QTest::keyClick(size->lineEdit(), Qt::Key_A);
    // The message quotes the whole edit text, the 14 already typed followed by the new letter.
    QCOMPARE(h.prompter.errors, QStringList{"'14a' n'est pas une valeur entière correcte"});
    QCOMPARE(edit->textCursor().charFormat().fontPointSize(), 14.0);
    // Emptying the box is also a conversion failure and adds a second error quoting nothing.
    size->setEditText(QString());
    QCOMPARE(h.prompter.errors.size(), 2);
    QCOMPARE(h.prompter.errors.last(), QStringLiteral("'' n'est pas une valeur entière correcte"));
  }

  void toolbarAndFontBox() {
    ViewerHarness h;
    ViewerWindow& viewer = h.make();
    auto* fonts = viewer.findChild<QComboBox*>(QStringLiteral("Polices"));
    QVERIFY(fonts);
    QCOMPARE(fonts->currentText(), QStringLiteral("Arial"));
    QVERIFY(fonts->count() > 0);
    auto* toolbar = viewer.findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    QVERIFY(toolbar);
    QStringList order;
    // Separators become a dash and entries without an object name, such as embedded widgets,
    // become box, so the comparison pins the full order.
    for (QAction* a : toolbar->actions())
      order << (a->isSeparator()            ? QStringLiteral("-")
                : a->objectName().isEmpty() ? QStringLiteral("box")
                                            : a->objectName());
    QCOMPARE(order, (QStringList{"box",
                                 "box",
                                 "box",
                                 "-",
                                 "RichEditBold1",
                                 "RichEditItalic1",
                                 "RichEditUnderline1",
                                 "RichEditStrikeOut1",
                                 "-",
                                 "RichEditBullets1",
                                 "-",
                                 "RichEditAlignLeft1",
                                 "RichEditAlignCenter1",
                                 "RichEditAlignRight1",
                                 "-",
                                 "EditCopy1",
                                 "EditCut1",
                                 "EditPaste1",
                                 "EditUndo1",
                                 "EditSelectAll1",
                                 "-",
                                 "RTF_Plain"}));
    RichTextPanel* panel = viewer.richTextPanel();
    QCOMPARE(panel->action(QStringLiteral("RichEditBullets1"))->toolTip(), QStringLiteral("Puces"));
    QCOMPARE(panel->action(QStringLiteral("RichEditBullets1"))->statusTip(),
             QStringLiteral("Insère une puce sur la ligne en cours"));
    QCOMPARE(panel->action(QStringLiteral("RTF_Plain"))->shortcut(),
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Y));
    // A font nobody has is still applied; the edit shows a substitute.
    QTextEdit* edit = viewer.richEdit();
    edit->setPlainText(QStringLiteral("abc"));
    edit->selectAll();
    // Setting the edit text alone applies the family; no entry of the box needs to match it.
    fonts->setEditText(QStringLiteral("Police Inexistante"));
    QCOMPARE(edit->textCursor().charFormat().fontFamilies().toStringList(),
             QStringList{"Police Inexistante"});
    // The colour box colours the selection.
    auto* colours = viewer.findChild<QComboBox*>(QStringLiteral("ColorBox1"));
    // The entry is found by its text, so the test does not depend on where the colour sits in the
    // list.
    const int red = colours->findText(QStringLiteral("Rouge"));
    QVERIFY(red >= 0);
    panel->colourChosen(red);
    QCOMPARE(edit->textCursor().charFormat().foreground().color(), QColor(Qt::red));
  }

  void formatActionsShowTheSelection() {
    ViewerHarness h;
    ViewerWindow& viewer = h.make();
    RichTextPanel* panel = viewer.richTextPanel();
    QTextEdit* edit = viewer.richEdit();
    edit->setHtml(QStringLiteral("<p align=right>normal <b>gras</b></p>"));
    QTextCursor c = edit->textCursor();
    // QTextCursor reports the format of the character before it: in "normal gras" position 10
    // reads the a of the bold word, and position 2 reads the o of the plain one.
    c.setPosition(10); // inside "gras"
    edit->setTextCursor(c);
    QVERIFY(panel->action(QStringLiteral("RichEditBold1"))->isChecked());
    // Right alignment of the paragraph checks only the right-align action; left stays unchecked.
    QVERIFY(panel->action(QStringLiteral("RichEditAlignRight1"))->isChecked());
    QVERIFY(!panel->action(QStringLiteral("RichEditAlignLeft1"))->isChecked());
    c.setPosition(2);
    edit->setTextCursor(c);
    QVERIFY(!panel->action(QStringLiteral("RichEditBold1"))->isChecked());
    // Toggling bullets on and off.
    panel->action(QStringLiteral("RichEditBullets1"))->trigger();
    QVERIFY(edit->textCursor().currentList());
    QVERIFY(panel->action(QStringLiteral("RichEditBullets1"))->isChecked());
    // A second trigger takes the block out of its list rather than nesting a new one.
    panel->action(QStringLiteral("RichEditBullets1"))->trigger();
    QVERIFY(!edit->textCursor().currentList());
  }

  void editActionsOnlyWhenTheyCanAct() {
    ViewerHarness h;
    ViewerWindow& viewer = h.make();
    // Shown and activated so the editor holds real focus when its actions are evaluated and keys
    // are typed.
    viewer.show();
    QVERIFY(QTest::qWaitForWindowActive(&viewer));
    RichTextPanel* panel = viewer.richTextPanel();
    QTextEdit* edit = viewer.richEdit();
    edit->setFocus();
    // Cleared so the paste action's state depends only on the copy made below.
    QApplication::clipboard()->clear();
    // setPlainText also clears the undo history, which is why undo starts disabled alongside copy,
    // cut and paste.
    edit->setPlainText(QStringLiteral("Bonjour"));
    QVERIFY(!panel->action(QStringLiteral("EditCopy1"))->isEnabled());
    QVERIFY(!panel->action(QStringLiteral("EditCut1"))->isEnabled());
    QVERIFY(!panel->action(QStringLiteral("EditPaste1"))->isEnabled());
    QVERIFY(!panel->action(QStringLiteral("EditUndo1"))->isEnabled());
    panel->action(QStringLiteral("EditSelectAll1"))->trigger();
    QVERIFY(panel->action(QStringLiteral("EditCopy1"))->isEnabled());
    panel->action(QStringLiteral("EditCopy1"))->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Bonjour"));
    QVERIFY(panel->action(QStringLiteral("EditPaste1"))->isEnabled());
    // The typed word replaces the whole selection, so one undo brings back the full original text.
    QTest::keyClicks(edit, QStringLiteral("Salut"));
    QVERIFY(panel->action(QStringLiteral("EditUndo1"))->isEnabled());
    panel->action(QStringLiteral("EditUndo1"))->trigger();
    QCOMPARE(edit->toPlainText(), QStringLiteral("Bonjour"));
  }

  void rightPressOpensThePopup() {
    ViewerHarness h;
    ViewerWindow& viewer = h.make();
    // A fixed geometry keeps the press point well inside the editor's viewport.
    viewer.setGeometry(0, 0, 700, 500);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QMenu* popup = viewer.findChild<QMenu*>(QStringLiteral("Popup_RTF"));
    QVERIFY(popup);
    QStringList items;
    for (QAction* a : popup->actions())
      items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(items,
             (QStringList{"&Nom [F1]", "&Le NOM", "&Prénom [F2]", "&Date de Naissance [F3]",
                          "Préfi&xe [F4]", "-", "&Copier", "Cou&per", "Co&ller", "&Défaire",
                          "&Tout sélectionner", "-", "Annuler tous les styles", "-", "&Imprimer"}));
    QWidget* area = viewer.richEdit()->viewport();
    const QPoint at(40, 30);
    QTest::mousePress(area, Qt::RightButton, {}, at);
    QTRY_VERIFY(popup->isVisible());
    // The popup opens with its top-left corner at the press point mapped to global coordinates.
    QCOMPARE(popup->pos(), area->mapToGlobal(at));
    QTest::mouseRelease(area, Qt::RightButton, {}, at);
    popup->hide();
    // Ctrl+right: a move past the drag distance drags the selected text.
    auto* edit = static_cast<RichEdit*>(viewer.richEdit());
    edit->setPlainText(QStringLiteral("DUPONT Hélène"));
    QTextCursor c = edit->textCursor();
    c.setPosition(0);
    // Selects the first six characters, the first word, which the drag must carry.
    c.setPosition(6, QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
    QSignalSpy drags(edit, &RichEdit::dragStarted);
    // The drag runs its own loop; Esc ends it.
    QTest::mousePress(area, Qt::RightButton, Qt::ControlModifier, at);
    QVERIFY(!popup->isVisible());
    // Built by hand so the event carries the held right button in its buttons and Ctrl in its
    // modifiers, which the drag start looks for.
    QMouseEvent move(QEvent::MouseMove, at + QPoint(30, 0), area->mapToGlobal(at + QPoint(30, 0)),
                     Qt::NoButton, Qt::RightButton, Qt::ControlModifier);
    // The Esc must be queued before the move because sendEvent does not return until the drag
    // ends; the timer fires inside the drag's loop.
    QTimer::singleShot(50, [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
    QApplication::sendEvent(area, &move);
    QCOMPARE(drags.count(), 1);
    // The signal's first argument is the dragged text, exactly the selected word.
    QCOMPARE(drags.first().first().toString(), QStringLiteral("DUPONT"));
  }
};

QUORVANE_TEST_MAIN(TestRichText)
#include "test_rich_text.moc"
