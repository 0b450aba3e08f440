// instance_helper NAME [--stay] [PATH...]
// Claims the instance NAME with the paths. Prints FIRST and, with --stay,
// keeps running as the first instance; prints HANDED when the paths went to
// a running one. Exit code 0 first, 1 handed over, 2 hand-over failed.
#include "platform/instance/single_instance.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  const QString name = args.takeFirst();
  const bool stay = args.removeAll(QStringLiteral("--stay")) > 0;
  SingleInstance instance(name);
  if (instance.claim(args)) {
    std::printf("FIRST\n");
    std::fflush(stdout);
    return stay ? app.exec() : 0;
  }
  std::printf("%s\n", instance.error().isEmpty() ? "HANDED" : "FAILED");
  return instance.error().isEmpty() ? 1 : 2;
}
