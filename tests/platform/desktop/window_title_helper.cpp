// Opens one window per title given and prints "CLOSED <title>" when a window
// is asked to close, "READY" once every window is on screen.
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

class ReportingWindow : public QWindow {
public:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::Close) {
      std::printf("CLOSED %s\n", title().toUtf8().constData());
      std::fflush(stdout);
    }
    return QWindow::event(event);
  }
};

} // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  std::vector<std::unique_ptr<ReportingWindow>> windows;
  const QStringList titles = app.arguments().mid(1);
  for (const QString& title : titles) {
    auto window = std::make_unique<ReportingWindow>();
    window->setTitle(title);
    window->resize(160, 80);
    window->show();
    windows.push_back(std::move(window));
  }
  QTimer::singleShot(200, [] {
    std::printf("READY\n");
    std::fflush(stdout);
  });
  return app.exec();
}
