/*
 * Runs the proposal without a window. It checks the parsed command, starts a core application,
 * lists the patient folders once, then reads each file's text and prints its ranked folders as
 * tab-separated lines on standard output. A file that cannot be read is reported on standard error
 * and the loop moves on, so the exit code stays 0 once the data folder is readable. With --tsv,
 * the remarks about missing OCR or no match are left out, but read failures are still printed.
 */
#include "app/propose_command.h"

#include "app/command_line.h"
#include "core/config/configuration.h"
#include "core/patients/folder_search.h"
#include "core/reading/patient_proposal.h"
#include "formats/text/document_text.h"
#include "platform/ocr/tesseract_ocr_engine.h"
#include "platform/word/libreoffice_word_converter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

void printError(const QString& text) {
  std::fprintf(stderr, "quorvane propose : %s\n", qPrintable(text));
}

} // namespace

int RunProposeCommand(int argc, char* argv[], const ProposeCommand& command) {
  // Help is checked before the error, so "propose --help --bogus" still prints the help with code
  // 0.
  if (command.help) {
    std::fputs(qPrintable(ProposeUsageText()), stdout);
    return 0;
  }
  if (!command.error.isEmpty()) {
    printError(command.error);
    std::fputs(qPrintable(ProposeUsageText()), stderr);
    return 2;
  }
  // No display is needed or touched: a plain core application.
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));

  const QString data = command.dataFolder.isEmpty() ? ConfiguredDataFolder() : command.dataFolder;
  const QFileInfo dataInfo(data);
  if (!dataInfo.isDir() || !dataInfo.isReadable() || !QDir(data).isReadable()) {
    printError(QStringLiteral("le dossier des patients « %1 » ne peut pas être lu").arg(data));
    return 3;
  }
  const PatientDirectory directory(SearchPatientFolders(data, QStringLiteral("*")));

  TesseractOcrEngine ocr;
  LibreOfficeWordConverter word;
  DocumentTextOptions options;
  options.recognise = [&ocr](const QImage& page) { return ocr.recognise(page); };
  options.convertWord = [&word](const QString& doc, const QString& rtf) {
    return word.convertToRtf(doc, rtf);
  };

  for (const QString& file : command.files) {
    const DocumentText text = ReadDocumentText(file, options);
    if (!text.status) {
      printError(text.status.error());
      continue;
    }
    // Missing OCR is mentioned only for a file that had pages needing recognition.
    if (text.ocrPages > 0 && !ocr.available() && !command.tsv)
      printError(ocr.error());
    const QList<ProposedFolder> proposals = ProposeFromText(text.text, directory);
    if (proposals.isEmpty() && !command.tsv)
      printError(QStringLiteral("%1 : aucune patiente reconnue").arg(file));
    int rank = 0;
    for (const ProposedFolder& p : proposals) {
      const QString line =
          QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
              .arg(file)
              .arg(++rank)
              .arg(p.score)
              .arg(p.folderName, p.kind == ProposedFolder::Kind::New ? QStringLiteral("new")
                                                                     : QStringLiteral("existing"));
      std::fputs(line.toUtf8().constData(), stdout);
    }
    // Flushing after each file lets a script read that file's lines before the next file is read.
    std::fflush(stdout);
  }
  return 0;
}
