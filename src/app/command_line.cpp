/*
 * Turns the program's argument list into one of two structures: the general form, which feeds the
 * drop window, and the "propose" form, which feeds the proposal run without a window. Both parsers
 * skip the program name and stop reading options after "--". Both take a lone "-" as a file name.
 * The general parser keeps going past an unknown option, while the propose parser stops at the
 * first fault and puts its message in `error`. The usage and version texts are fixed strings for
 * the caller to print.
 */
#include "app/command_line.h"

#include <QFileInfo>

CommandLine ParseCommandLine(const QStringList& arguments) {
  CommandLine line;
  bool optionsEnded = false;
  // Index 0 is the program name, so reading starts at 1.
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
      // Only the first unknown option is kept. Later ones are dropped, and the files before and
      // after it are still collected.
      if (line.unknownOption.isEmpty())
        line.unknownOption = argument;
    } else {
      // Each file is made absolute against the current folder: "a.pdf" given in /tmp becomes
      // "/tmp/a.pdf". Anything after "--" lands here, even "-x".
      line.files << QFileInfo(argument).absoluteFilePath();
    }
  }
  return line;
}

QString UsageText() {
  return QStringLiteral(
      "Usage : quorvane [FICHIER...]\n"
      "        quorvane propose [--data DOSSIER_DATA] [--tsv] FICHIER...\n"
      "\n"
      "Quorvane range les documents reçus dans les dossiers des patientes.\n"
      "Sans argument, la fenêtre de dépôt s'ouvre (ou celle déjà ouverte vient devant).\n"
      "Chaque FICHIER est pris comme s'il était déposé sur la fenêtre.\n"
      "« propose » lit chaque FICHIER et affiche les dossiers patients qu'il désigne,\n"
      "sans fenêtre (quorvane propose --help pour le détail).\n"
      "\n"
      "Options :\n"
      "  -h, --help     affiche cette aide et quitte\n"
      "      --version  affiche la version et quitte\n"
      "  --             tout ce qui suit est un nom de fichier\n");
}

QString VersionText() {
  return QStringLiteral("Quorvane " QUORVANE_VERSION);
}

ProposeCommand ParseProposeCommand(const QStringList& arguments) {
  ProposeCommand command;
  // Unless the first real argument is exactly "propose", `requested` stays false and the caller
  // goes on to the general parser.
  if (arguments.size() < 2 || arguments[1] != QLatin1String("propose"))
    return command;
  command.requested = true;
  bool optionsEnded = false;
  // Options start after the word "propose", at index 2.
  for (qsizetype i = 2; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (!optionsEnded && argument == QLatin1String("--")) {
      optionsEnded = true;
    } else if (!optionsEnded &&
               (argument == QLatin1String("--help") || argument == QLatin1String("-h"))) {
      command.help = true;
    } else if (!optionsEnded && argument == QLatin1String("--tsv")) {
      command.tsv = true;
    } else if (!optionsEnded && argument == QLatin1String("--data")) {
      // A missing or empty value ends parsing with an error. Otherwise the next argument is taken
      // as the folder even when it begins with '-', and `++i` skips it.
      if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
        command.error = QStringLiteral("l'option --data attend un dossier");
        return command;
      }
      command.dataFolder = arguments[++i];
    } else if (!optionsEnded && argument.startsWith(QLatin1String("--data="))) {
      // 7 is the length of "--data=", so "--data=/srv/p" gives "/srv/p".
      command.dataFolder = argument.mid(7);
      if (command.dataFolder.isEmpty()) {
        command.error = QStringLiteral("l'option --data attend un dossier");
        return command;
      }
    } else if (!optionsEnded && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
      command.error = QStringLiteral("option inconnue « %1 »").arg(argument);
      return command;
    } else {
      // Files stay exactly as typed, because they are printed back in the output lines.
      command.files << argument;
    }
  }
  if (command.files.isEmpty() && !command.help)
    command.error = QStringLiteral("aucun fichier à lire");
  return command;
}

QString ProposeUsageText() {
  return QStringLiteral(
      "Usage : quorvane propose [--data DOSSIER_DATA] [--tsv] FICHIER...\n"
      "\n"
      "Lit chaque FICHIER (PDF, image scannée, RTF, texte, HPRIM, HTML, courriel, Word)\n"
      "et affiche au plus 5 lignes par fichier, la meilleure d'abord :\n"
      "  FICHIER<TAB>RANG<TAB>SCORE<TAB>DOSSIER<TAB>existing|new\n"
      "Aucune ligne quand le document ne désigne aucune patiente.\n"
      "\n"
      "  --data DOSSIER  le dossier des dossiers patients (par défaut : celui des réglages)\n"
      "  --tsv           seulement les lignes, sans remarque sur la sortie d'erreur\n");
}
