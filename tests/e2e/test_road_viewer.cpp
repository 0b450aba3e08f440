#include "../ui/filing/road_fixture.h"
#include "test_main.h"

#include "ui/drop/document_intake.h"
#include "ui/drop/drop_window.h"
#include "ui/filing/viewer_left_column.h"
#include "ui/tray/tray_icon.h"
#include "ui/viewer/viewer_window.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <QToolButton>

// The left column inside the real viewer window: shown, typed into, filed
// with Ctrl+Enter, the window closed, its first names written back.
class TestRoadViewer : public QObject {
  Q_OBJECT

  struct Harness {
    RoadFixture f; // state, doubles and folders; its own stand-in viewer is not built
    std::unique_ptr<ViewerWindow> viewer;
    LeftColumn* column = nullptr;

    Harness() {
      QFile names(f.conf + "/PRENOMS.TXT");
      names.open(QIODevice::WriteOnly);
      names.write("MARIE\r\nANNE\r\n");
      names.close();
      f.dialog = std::make_unique<PrefixDialog>(f.context);
      f.context.prefixDialog = f.dialog.get();
      viewer = std::make_unique<ViewerWindow>(f.context);
      f.context.viewer = viewer.get();
      column = InstallLeftColumn(*viewer, f.context);
    }
    ~Harness() {
      viewer.reset();
      f.context.prefixDialog = nullptr;
      f.dialog.reset();
    }
    QComboBox* surnameBox() const { return column->identity()->surnameBox(); }
  };

private slots:
  void ctrlEnterFilesIntoTheIdentitysFolder() {
    Harness h;
    RoadFixture& f = h.f;
    QCOMPARE(h.column->identity()->firstNames(), (QStringList{"ANNE", "MARIE"}));
    QVERIFY(h.viewer->actions().captureSurname->isEnabled());
    QCOMPARE(h.viewer->findChildren<QPushButton*>("btn_Cancel").size(), 1);
    QCOMPARE(h.column->identity()->timer(), h.viewer->timer());

    TrayIcon tray(TrayIcon::Availability::Unavailable);
    DropWindow drop(f.context, tray);
    f.context.dropWindow = &drop;
    const QString source = f.dropFile("Scan_0001.pdf", QByteArray(300, 'p'));
    emit drop.intake().documentNamed(QStringLiteral("SCAN_0001.PDF"));
    QCOMPARE(drop.statusText(), QStringLiteral("SCAN_0001.PDF"));
    h.surnameBox()->setEditText("left from before");
    h.viewer->showViewer();
    QVERIFY(QTest::qWaitForWindowActive(h.viewer.get()));
    QCOMPARE(h.surnameBox()->currentText(), QString()); // clearIdentity on show
    // The offscreen platform hands the activation to another of the viewer's
    // windows while it settles, which drops the focus; the road under a real
    // X server (scripts/road-check.sh) types into the surname as shown.
    h.surnameBox()->setFocus();

    QTest::keyClicks(h.surnameBox(), "dupont");
    QTest::keyClick(h.surnameBox(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "lucie");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "01/02/1985");
    const QString folder = f.data + "/DUPONT LUCIE 01-02-1985";
    f.prompter.inputAnswers.enqueue(QString("SCAN-0001.PDF"));
    f.whenDialogShown(
        [](PrefixDialog& d) { QTest::keyClick(d.prefixBox()->lineEdit(), Qt::Key_Return); }, 300);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY(!h.viewer->isVisible());
    QVERIFY(!f.leftOpen);
    QCOMPARE(f.prompter.messages, QStringList{});
    QVERIFY(!QFile::exists(source));
    QVERIFY(QFile::exists(folder + "/SCAN-0001.PDF"));
    QVERIFY(QFile::exists(folder + "/_INDEX.INI"));
    QCOMPARE(h.viewer->statusPanel(0), folder);
    QCOMPARE(h.viewer->documentCaption(), folder);
    // The drop window no longer names a document that is filed.
    QCOMPARE(drop.statusText(), QString());
    f.context.dropWindow = nullptr;

    // The new first name went into the window's list and out at close.
    QFile names(f.conf + "/PRENOMS.TXT");
    QVERIFY(names.open(QIODevice::ReadOnly));
    QCOMPARE(names.readAll(), QByteArray("ANNE\r\nLUCIE\r\nMARIE\r\n"));
  }

  // The whole road from the keyboard: Tab walks the identity, "Créer +
  // Ranger", the found folders and their button, then the helpers; through
  // the document it walks on without typing into it; the frame shows where
  // the focus is at every step; Enter in the list files into the folder
  // pointed at.
  void keyboardRoadInNaturalOrder() {
    Harness h;
    RoadFixture& f = h.f;
    f.makeFolder("DUPONT MARIE 01-02-1985");
    f.dropFile("Scan_0002.pdf", QByteArray(200, 'p'));
    h.viewer->showViewer();
    QVERIFY(QTest::qWaitForWindowActive(h.viewer.get()));
    h.viewer->richEdit()->setPlainText("Madame DUPONT Marie");
    h.surnameBox()->setFocus();
    QTest::keyClicks(h.surnameBox(), "dupont");
    QCOMPARE(h.column->folders()->list()->count(), 1);

    auto* highlight = h.viewer->findChild<QWidget*>("FocusHighlight");
    QVERIFY(highlight);
    // The control the user sees for the focus: a box's edit line is the box.
    auto focused = [&]() -> QWidget* {
      QWidget* w = h.viewer->focusWidget();
      if (w && qobject_cast<QComboBox*>(w->parentWidget()))
        return w->parentWidget();
      return w;
    };
    auto shownAround = [&](QWidget* w) {
      const QRect rect(w->mapTo(h.viewer.get(), QPoint(0, 0)), w->size());
      return highlight->isVisible() && highlight->geometry().contains(rect);
    };
    // The button that files into the folder pointed at is passed over while
    // no folder is pointed at for this document.
    const QStringList road{"PRENOM",           "DDN",     "btn_CreerRanger", "ListBox1",
                           "Combo_Historique", "Button1", "btn_Cancel"};
    QStringList walked;
    for (int i = 0; i < road.size(); ++i) {
      QTest::keyClick(h.viewer->focusWidget(), Qt::Key_Tab);
      QWidget* now = focused();
      QVERIFY(now);
      walked << now->objectName();
      QVERIFY2(shownAround(now), qPrintable(now->objectName()));
    }
    QCOMPARE(walked, road);

    // On round the window: the document is passed through, not typed into.
    bool throughDocument = false;
    for (int i = 0; i < 60 && focused() != h.surnameBox(); ++i) {
      throughDocument = throughDocument || h.viewer->focusWidget() == h.viewer->richEdit();
      QTest::keyClick(h.viewer->focusWidget(), Qt::Key_Tab);
    }
    QVERIFY(throughDocument);
    QCOMPARE(focused(), h.surnameBox());
    QCOMPARE(h.viewer->richEdit()->toPlainText(), QString("Madame DUPONT Marie"));

    // Tab round to the list, which points at the folder; Enter files into it.
    for (int i = 0; i < 60 && h.viewer->focusWidget() != h.column->folders()->list(); ++i)
      QTest::keyClick(h.viewer->focusWidget(), Qt::Key_Tab);
    QCOMPARE(h.viewer->focusWidget(), h.column->folders()->list());
    QVERIFY(h.column->folders()->list()->currentItem());
    f.prompter.inputAnswers.enqueue(QString("SCAN-0002.PDF"));
    f.whenDialogShown(
        [](PrefixDialog& d) { QTest::keyClick(d.prefixBox()->lineEdit(), Qt::Key_Return); }, 300);
    QTest::keyClick(h.column->folders()->list(), Qt::Key_Return);
    QTRY_VERIFY(!h.viewer->isVisible());
    QVERIFY(QFile::exists(f.data + "/DUPONT MARIE 01-02-1985/SCAN-0002.PDF"));
  }

  void menuCommandsAndEscape() {
    Harness h;
    RoadFixture& f = h.f;
    f.state.document.extension = ".TXT";
    h.viewer->showViewer();
    QVERIFY(QTest::qWaitForWindowActive(h.viewer.get()));
    h.viewer->richEdit()->setPlainText("Dr Martin");
    QTextCursor cursor(h.viewer->richEdit()->document());
    cursor.setPosition(3);
    cursor.setPosition(9, QTextCursor::KeepAnchor);
    h.viewer->richEdit()->setTextCursor(cursor);
    h.viewer->actions().captureSurname->trigger();
    QCOMPARE(h.surnameBox()->currentText(), QString("Martin"));
    h.viewer->actions().capturePrefix->trigger();
    QCOMPARE(f.dialog->prefixText(), QString("Martin"));
    QCOMPARE(f.state.document.prefix, QString("Martin"));
    h.viewer->actions().editPrefixes->trigger();
    QCOMPARE(f.shell->opens, QStringList{f.conf + "/PREFIXES.TXT"});

    // Esc: the light off, the timer stopped, the name entry restarted.
    h.surnameBox()->setFocus();
    QTest::keyClick(h.surnameBox(), Qt::Key_Escape);
    QVERIFY(!h.column->identity()->automaticReadingOn());
    QVERIFY(!h.viewer->timer()->isActive());
    QCOMPARE(h.surnameBox()->currentText(), QString("M"));
  }
};

QUORVANE_TEST_MAIN(TestRoadViewer)
#include "test_road_viewer.moc"
