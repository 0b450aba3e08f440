#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quorvane"));
  QLabel label(QStringLiteral("Déposez un document"));
  label.show();
  return app.exec();
}
