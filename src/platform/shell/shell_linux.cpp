/*
 * Turns the program's Windows-style open requests, text and word processor calls, folder searches
 * and scanner starts into Linux launches. Each resolve method builds an optional ProgramLaunch
 * using the injected finder to look programs up by name, and launch() hands it to the injected
 * starter, recording any opened folder with the desktop windows first. Missing files or programs
 * give no launch rather than an error, except for the scanner, which returns a French failure
 * text.
 */
#include "platform/shell/shell_linux.h"

#include "platform/desktop/desktop_windows.h"
#include "platform/shell/trash_linux.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The scanning programs of the Linux desktops, in order of preference.
const QStringList kScannerPrograms = {QStringLiteral("simple-scan"), QStringLiteral("skanlite"),
                                      QStringLiteral("gscan2pdf")};

// Search tools that open rooted at a folder: the program and how it is told
// the folder.
struct SearchTool {
  const char* program;
  const char* folderOption; // empty: the folder is the first argument
};
// Tried in this order; the first one installed wins, given the folder after its option, or alone
// for catfish and kfind.
const SearchTool kSearchTools[] = {{"catfish", ""},
                                   {"kfind", ""},
                                   {"mate-search-tool", "--path="},
                                   {"gnome-search-tool", "--path="}};

// Editors for when the desktop has no handler to ask.
const QStringList kTextEditors = {QStringLiteral("gnome-text-editor"),
                                  QStringLiteral("gedit"),
                                  QStringLiteral("mousepad"),
                                  QStringLiteral("pluma"),
                                  QStringLiteral("xed"),
                                  QStringLiteral("kate"),
                                  QStringLiteral("kwrite"),
                                  QStringLiteral("featherpad"),
                                  QStringLiteral("leafpad")};

// The last part of a program name as Windows settings may hold it
// ("C:\WINDOWS\NOTEPAD.EXE"), upper-cased and without ".EXE".
QString WindowsProgramKey(const QString& target) {
  QString name = target;
  // Cuts after the last slash or backslash; with none, lastIndexOf gives -1 and the whole name is
  // kept.
  const int cut = std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/')));
  name = name.mid(cut + 1).toUpper();
  if (name.endsWith(QLatin1String(".EXE"))) {
    // "C:\WINDOWS\notepad.exe" gives "NOTEPAD".
    name.chop(4);
  }
  return name;
}

QString Unquote(QString text) {
  text = text.trimmed();
  // Removes one pair of surrounding quotes after trimming; a lone quote mark is kept as it is.
  if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))) {
    text = text.mid(1, text.size() - 2);
  }
  return text;
}

QString Absolute(const QString& path, const QString& workingFolder) {
  if (path.isEmpty()) {
    return path;
  }
  // A relative path with no working folder resolves against the process's current folder; with
  // one, "memo.txt" in "/home/a" becomes "/home/a/memo.txt".
  if (QDir::isAbsolutePath(path) || workingFolder.isEmpty()) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  }
  return QDir::cleanPath(QDir(workingFolder).absoluteFilePath(path));
}

bool RealStart(const ProgramLaunch& launch) {
  // An empty program means the first argument is opened by the desktop's handler; with no argument
  // nothing starts and the result is false.
  if (launch.program.isEmpty()) {
    return !launch.arguments.isEmpty() &&
           QDesktopServices::openUrl(QUrl::fromLocalFile(launch.arguments.first()));
  }
  return QProcess::startDetached(launch.program, launch.arguments, launch.workingFolder);
}

} // namespace

// Null starter or finder arguments fall back to starting real processes and searching PATH.
LinuxShellServices::LinuxShellServices(DesktopWindows* windows, Starter starter, Finder finder)
    : m_windows(windows), m_start(starter ? std::move(starter) : Starter(RealStart)),
      m_find(finder ? std::move(finder) : Finder([](const QString& name) {
        return QStandardPaths::findExecutable(name);
      })) {}

QString LinuxShellServices::firstFound(const QStringList& names) const {
  for (const QString& name : names) {
    const QString found = m_find(name);
    if (!found.isEmpty()) {
      return found;
    }
  }
  return QString();
}

// A document or folder with the desktop's handler; without xdg-open, Qt asks
// the desktop itself (an empty program).
std::optional<ProgramLaunch> LinuxShellServices::openWithDesktop(const QString& path) const {
  // The program is empty when xdg-open is not found, which RealStart turns into a desktop open of
  // the path.
  ProgramLaunch launch{m_find(QStringLiteral("xdg-open")), {path}, {}, {}};
  if (QFileInfo(path).isDir()) {
    launch.openedFolder = path;
  }
  return launch;
}

std::optional<ProgramLaunch> LinuxShellServices::textEditor(const QString& file) const {
  const QString editor = firstFound(kTextEditors);
  if (!file.isEmpty()) {
    // Notepad offers to create a missing file; the memo must open even on the
    // first day, so an empty one is made.
    if (!QFileInfo::exists(file)) {
      QFile created(file);
      // NewOnly leaves a file that appeared meanwhile untouched instead of emptying it.
      if (created.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        created.close();
      }
    }
    // Checked again: a file that could not be made gives no launch.
    if (!QFileInfo::exists(file)) {
      return std::nullopt;
    }
    // The handler the desktop gives to text files is its text editor.
    if (!m_find(QStringLiteral("xdg-open")).isEmpty() || editor.isEmpty()) {
      return openWithDesktop(file);
    }
    return ProgramLaunch{editor, {file}, QFileInfo(file).absolutePath(), {}};
  }
  if (editor.isEmpty()) {
    return std::nullopt;
  }
  // Without a file the first installed editor opens empty; none installed gives no launch.
  return ProgramLaunch{editor, {}, {}, {}};
}

std::optional<ProgramLaunch> LinuxShellServices::wordProcessor(const QString& file) const {
  QStringList fileArgument;
  if (!file.isEmpty()) {
    fileArgument << file;
  }
  // Writer itself first, then LibreOffice told to open Writer, then other word processors, and
  // last the desktop's handler for an existing file.
  if (const QString writer = m_find(QStringLiteral("lowriter")); !writer.isEmpty()) {
    return ProgramLaunch{writer, fileArgument, {}, {}};
  }
  for (const QString& office : {QStringLiteral("libreoffice"), QStringLiteral("soffice")}) {
    if (const QString found = m_find(office); !found.isEmpty()) {
      return ProgramLaunch{found, QStringList{QStringLiteral("--writer")} + fileArgument, {}, {}};
    }
  }
  if (const QString other =
          firstFound({QStringLiteral("abiword"), QStringLiteral("calligrawords")});
      !other.isEmpty()) {
    return ProgramLaunch{other, fileArgument, {}, {}};
  }
  if (!file.isEmpty() && QFileInfo::exists(file)) {
    return openWithDesktop(file);
  }
  return std::nullopt;
}

std::optional<ProgramLaunch> LinuxShellServices::resolveOpen(const QString& target,
                                                             const QString& parameters,
                                                             const QString& workingFolder) const {
  const QString wanted = Unquote(target);
  if (wanted.isEmpty()) {
    return std::nullopt;
  }
  const QString key = WindowsProgramKey(wanted);
  const QString parameterFile = Absolute(Unquote(parameters), workingFolder);
  // Notepad and WordPad names are mapped to Linux programs, the parameters taken as the file to
  // open.
  if (key == QLatin1String("NOTEPAD")) {
    return textEditor(parameterFile);
  }
  if (key == QLatin1String("WRITE") || key == QLatin1String("WORDPAD")) {
    return wordProcessor(parameterFile);
  }

  const QString path = Absolute(wanted, workingFolder);
  if (QFileInfo::exists(path)) {
    // Files are opened as documents, never run: a dropped file could be a
    // program, and opening it must not start it.
    return openWithDesktop(path);
  }
  // A Windows program, or a path that does not exist, is never looked up by name: only a bare
  // program name is searched for.
  if (wanted.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive) ||
      wanted.contains(QLatin1Char('/')) || wanted.contains(QLatin1Char('\\'))) {
    return std::nullopt;
  }
  const QString program = m_find(wanted);
  if (program.isEmpty()) {
    return std::nullopt;
  }
  // The parameters are split like a shell command line, so quoted arguments with spaces stay
  // whole.
  return ProgramLaunch{program, QProcess::splitCommand(parameters), workingFolder, {}};
}

std::optional<ProgramLaunch> LinuxShellServices::resolveFind(const QString& folder) const {
  const QString root = Absolute(Unquote(folder), QString());
  if (root.isEmpty()) {
    return std::nullopt;
  }
  for (const SearchTool& tool : kSearchTools) {
    const QString program = m_find(QString::fromLatin1(tool.program));
    if (!program.isEmpty()) {
      // For mate-search-tool and /home/x this passes "--path=/home/x"; a tool opens even when root
      // is not a folder, since only the desktop fallback checks that.
      return ProgramLaunch{program, {QString::fromLatin1(tool.folderOption) + root}, root, {}};
    }
  }
  if (!QFileInfo(root).isDir()) {
    return std::nullopt;
  }
  return openWithDesktop(root);
}

void LinuxShellServices::launch(const std::optional<ProgramLaunch>& launch) {
  if (!launch) {
    return;
  }
  // The folder is recorded with the desktop windows before the start, and stays recorded even if
  // the start fails.
  if (!launch->openedFolder.isEmpty() && m_windows) {
    m_windows->rememberOpenedFolder(launch->openedFolder);
  }
  if (!m_start(*launch)) {
    // A failed start is only logged; callers get no result.
    qInfo("Quorvane: %s could not be started", qPrintable(launch->program));
  }
}

void LinuxShellServices::open(const QString& path) {
  launch(resolveOpen(path, QString(), QString()));
}

void LinuxShellServices::openInTextEditor(const QString& file) {
  launch(textEditor(Absolute(file, QString())));
}

void LinuxShellServices::openWordProcessor() {
  launch(wordProcessor(QString()));
}

void LinuxShellServices::findIn(const QString& folder) {
  launch(resolveFind(folder));
}

Result LinuxShellServices::moveToTrash(const QString& path) {
  return FreedesktopTrash().moveToTrash(path);
}

Result LinuxShellServices::openScannerProgram(const QString& configured) {
  const QString wanted = Unquote(configured);
  QString program;
  if (!wanted.isEmpty()) {
    // A configured path must be an executable file; a name with a backslash, a Windows path, is
    // ignored; any other name is searched for.
    if (wanted.contains(QLatin1Char('/'))) {
      const QFileInfo info(wanted);
      if (info.isFile() && info.isExecutable()) {
        program = info.absoluteFilePath();
      }
    } else if (!wanted.contains(QLatin1Char('\\'))) {
      program = m_find(wanted);
    }
  }
  if (program.isEmpty()) {
    // A configured program that is missing or unusable falls back to the usual scanners; the
    // failure text names it only when one was configured.
    program = firstFound(kScannerPrograms);
  }
  if (program.isEmpty()) {
    const QString usual = QStringLiteral("simple-scan, skanlite ou gscan2pdf");
    if (!wanted.isEmpty()) {
      return Result::failure(
          QStringLiteral("Le programme de numérisation « %1 » est introuvable et "
                         "aucun des programmes habituels (%2) n'est installé.")
              .arg(wanted, usual));
    }
    return Result::failure(
        QStringLiteral("Aucun programme de numérisation n'est installé (%1).").arg(usual));
  }
  if (!m_start(ProgramLaunch{program, {}, {}, {}})) {
    return Result::failure(
        QStringLiteral("Le programme de numérisation « %1 » n'a pas pu être lancé.").arg(program));
  }
  return Result::success();
}
