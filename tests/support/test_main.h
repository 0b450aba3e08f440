#pragma once

// The main function of every test executable. Like Qt Test's own, but the
// standard paths are put in Qt's test mode before anything else runs, so that
// a test binary started by hand, outside the sealed runner, never reads or
// writes the real home's configuration, cache or data folders. The PDF
// helper program is the one of this build.

#include <QStandardPaths>
#include <QTest>

#if defined(QUORVANE_BINARY_DIR)
#define QUORVANE_TEST_PDF_READER()                                                                 \
  if (qEnvironmentVariableIsEmpty("QUORVANE_PDF_READER"))                                          \
    qputenv("QUORVANE_PDF_READER", QUORVANE_BINARY_DIR "/quorvane-pdf-reader");
#else
#define QUORVANE_TEST_PDF_READER()
#endif

#if defined(QT_WIDGETS_LIB)
#include <QApplication>
#define QUORVANE_TEST_APPLICATION QApplication
#elif defined(QT_GUI_LIB)
#include <QGuiApplication>
#define QUORVANE_TEST_APPLICATION QGuiApplication
#else
#define QUORVANE_TEST_APPLICATION QCoreApplication
#endif

#define QUORVANE_TEST_MAIN_WITH(Application, TestObject)                                           \
  int main(int argc, char* argv[]) {                                                               \
    QStandardPaths::setTestModeEnabled(true);                                                      \
    QUORVANE_TEST_PDF_READER()                                                                     \
    Application app(argc, argv);                                                                   \
    app.setAttribute(Qt::AA_Use96Dpi, true);                                                       \
    TestObject tc;                                                                                 \
    QTEST_SET_MAIN_SOURCE_PATH                                                                     \
    return QTest::qExec(&tc, argc, argv);                                                          \
  }

// With the richest application the test links (widgets, else gui, else core).
#define QUORVANE_TEST_MAIN(TestObject)                                                             \
  QUORVANE_TEST_MAIN_WITH(QUORVANE_TEST_APPLICATION, TestObject)
// With a core application only, for tests that need no window system.
#define QUORVANE_GUILESS_TEST_MAIN(TestObject) QUORVANE_TEST_MAIN_WITH(QCoreApplication, TestObject)
