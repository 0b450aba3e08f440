#include "app/command_line.h"

#include <QFileInfo>

CommandLine ParseCommandLine(const QStringList& arguments) {
  CommandLine line;
  bool optionsEnded = false;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (!optionsEnded && argument == QLatin1String("--")) {
      optionsEnded = true;
    } else if (!optionsEnded &&
               (argument == QLatin1String("--help") || argument == QLatin1String("-h"))) {
      line.help = true;
    } else if (!optionsEnded && argument == QLatin1String("--version")) {
      line.version = true;
    } else if (!optionsEnded && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
      if (line.unknownOption.isEmpty())
        line.unknownOption = argument;
    } else {
      line.files << QFileInfo(argument).absoluteFilePath();
    }
  }
  return line;
}

QString UsageText() {
  return QStringLiteral(
      "Usage : quorvane [FICHIER...]\n"
      "\n"
      "Quorvane range les documents reçus dans les dossiers des patientes.\n"
      "Sans argument, la fenêtre de dépôt s'ouvre (ou celle déjà ouverte vient devant).\n"
      "Chaque FICHIER est pris comme s'il était déposé sur la fenêtre.\n"
      "\n"
      "Options :\n"
      "  -h, --help     affiche cette aide et quitte\n"
      "      --version  affiche la version et quitte\n"
      "  --             tout ce qui suit est un nom de fichier\n");
}

QString VersionText() {
  return QStringLiteral("Quorvane " QUORVANE_VERSION);
}
