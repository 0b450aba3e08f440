// The anchor of the start-up benchmark: the least a Qt program does to put
// one window with a label on the screen, ending once it is painted.
#include <QApplication>
#include <QLabel>
#include <QTimer>

namespace {
class Label : public QLabel {
public:
  using QLabel::QLabel;

protected:
  void paintEvent(QPaintEvent* event) override {
    QLabel::paintEvent(event);
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
  }
};
} // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  Label label(QStringLiteral("Déposez un document"));
  label.show();
  return app.exec();
}
