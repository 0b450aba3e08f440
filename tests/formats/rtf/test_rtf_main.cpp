#include <QGuiApplication>
#include <QStandardPaths>

int RunRtfReaderTests(int argc, char** argv);
int RunRtfWriterTests(int argc, char** argv);
int RunRtfRobustnessTests(int argc, char** argv);

// One executable for the RTF codec, three test classes: reading, writing,
// and surviving hostile input.
int main(int argc, char** argv) {
  QStandardPaths::setTestModeEnabled(true);
  QGuiApplication app(argc, argv);
  int failures = RunRtfReaderTests(argc, argv);
  failures += RunRtfWriterTests(argc, argv);
  failures += RunRtfRobustnessTests(argc, argv);
  return failures;
}
