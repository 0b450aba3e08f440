// A desk that dies in the middle of a filing or of an undo: it files one
// document with the project's own FileDocument (and, with --undo, takes it
// back with UndoFiling) and kills itself with SIGKILL at the step named, as a
// power cut or kill -9 would stop the program.
//
//   filing_crash_child JOURNAL FOLDER WAY DOCUMENT|--paste NAME STEP [--undo]
//
// WAY is "pointed" or "identity"; STEP a FilingStep name, or with --undo an
// UndoStep name.

#include "core/filing/file_document.h"
#include "core/filing/undo_filing.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>

#include <csignal>
#include <cstdio>

namespace {

const QMap<QString, FilingStep> kFilingSteps = {
    {"NoteSaved", FilingStep::NoteSaved},   {"Journaled", FilingStep::Journaled},
    {"FolderMade", FilingStep::FolderMade}, {"CopyPlaced", FilingStep::CopyPlaced},
    {"Placed", FilingStep::Placed},         {"IndexWritten", FilingStep::IndexWritten},
    {"TimesSet", FilingStep::TimesSet},     {"Recorded", FilingStep::Recorded},
};
const QMap<QString, UndoStep> kUndoSteps = {
    {"Journaled", UndoStep::Journaled},         {"NoteSaved", UndoStep::NoteSaved},
    {"CopyPlaced", UndoStep::CopyPlaced},       {"DocumentBack", UndoStep::DocumentBack},
    {"IndexRestored", UndoStep::IndexRestored},
};

[[noreturn]] void die(const QString& step) {
  std::fprintf(stdout, "killed at %s\n", qPrintable(step));
  std::fflush(stdout);
  std::raise(SIGKILL);
  std::abort();
}

} // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 7)
    return 2;
  const bool undo = args.size() > 7 && args[7] == QLatin1String("--undo");
  const QString stepName = args[6];
  FilingJournal journal(args[1],
                        JournalDesk{QStringLiteral("poste1"), QStringLiteral("secretaire")});
  SystemClock clock;

  FilingRequest request;
  request.way = args[3] == QLatin1String("identity") ? FilingWay::IntoIdentityFolder
                                                     : FilingWay::IntoPointedFolder;
  request.patientFolder = args[2];
  request.dataFolder = QFileInfo(args[2]).absolutePath();
  if (args[4] == QLatin1String("--paste")) {
    request.source = DocumentSource::PastedText;
    request.pastedRtf = "{\\rtf1\\ansi note coll\\'e9e\\par}";
  } else {
    request.documentPath = args[4];
  }
  request.fileName = args[5];
  request.identity = {QStringLiteral("DUPONT"), QStringLiteral("MARIE"),
                      QStringLiteral("01/02/1985")};
  request.prefix = QStringLiteral("ECHO");

  FilingStepHook filingHook;
  if (!undo) {
    if (!kFilingSteps.contains(stepName))
      return 2;
    const FilingStep at = kFilingSteps.value(stepName);
    filingHook = [at, stepName](FilingStep s) {
      if (s == at)
        die(stepName);
    };
  }
  const FilingOutcome filed = FileDocument(request, clock, journal, filingHook);
  if (!filed.filed()) {
    std::fprintf(stdout, "not filed: %s\n", qPrintable(filed.messages.join(' ')));
    return 1;
  }
  if (undo) {
    if (!kUndoSteps.contains(stepName))
      return 2;
    const UndoStep at = kUndoSteps.value(stepName);
    JournalFiling last;
    if (!LastUndoableFiling(journal, clock.now().date(), &last))
      return 1;
    const UndoOutcome out = UndoFiling(last, journal, clock, [at, stepName](UndoStep s) {
      if (s == at)
        die(stepName);
    });
    std::fprintf(stdout, "undo ended: %s\n", qPrintable(out.status.error()));
    return 1;
  }
  std::fprintf(stdout, "filing ended\n");
  return 1;
}
