/*
 * Keeps a start-at-login entry as a desktop file in the autostart folder, and reads, writes or
 * removes it. entryCommand parses the file's [Desktop Entry] group through ReadEntry and gives
 * back the unescaped Exec value, unless the entry is marked off. isEnabled and enable compare that
 * value with QuoteExec of a path, so an entry counts as present only when its Exec is exactly the
 * quoted form this code writes. enable writes the whole file anew through WriteFileSafely and
 * disable deletes it. Each builds a reply whose message is filled only when show asks for it,
 * except when the folder itself is missing.
 */
#include "platform/autostart/autostart_xdg.h"

#include "core/files/safe_write.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Undoes the escapes of a desktop-entry string value (\s \n \t \r \\).
QString UnescapeString(const QString& value) {
  QString out;
  out.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value.at(i);
    // A lone backslash at the very end is kept as it is. An unknown escape such as a backslash
    // before x yields the x alone and drops the backslash.
    if (c != QLatin1Char('\\') || i + 1 == value.size()) {
      out += c;
      continue;
    }
    // The pre-increment consumes the escape letter, so the loop goes on after it; for example
    // "a\sb" becomes "a b".
    const QChar next = value.at(++i);
    switch (next.unicode()) {
    case 's':
      out += QLatin1Char(' ');
      break;
    case 'n':
      out += QLatin1Char('\n');
      break;
    case 't':
      out += QLatin1Char('\t');
      break;
    case 'r':
      out += QLatin1Char('\r');
      break;
    default:
      out += next;
    }
  }
  return out;
}

// Undoes nothing that UnescapeString would not read back. Spaces stay literal, and a literal
// backslash before s is written as two backslashes then s, which reads back as backslash and s, so
// a value written here round-trips through ReadEntry.
QString EscapeString(const QString& value) {
  QString out;
  for (const QChar c : value) {
    switch (c.unicode()) {
    case '\\':
      out += QLatin1String("\\\\");
      break;
    case '\n':
      out += QLatin1String("\\n");
      break;
    case '\t':
      out += QLatin1String("\\t");
      break;
    case '\r':
      out += QLatin1String("\\r");
      break;
    default:
      out += c;
    }
  }
  return out;
}

// The keys of the [Desktop Entry] group that matter here.
struct EntryKeys {
  QString exec;
  bool disabled = false;
};

// A file that cannot be opened gives an empty Exec and not disabled, which callers treat as no
// entry at all.
EntryKeys ReadEntry(const QString& path) {
  EntryKeys keys;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return keys;
  }
  bool inEntry = false;
  const QString text = QString::fromUtf8(file.readAll());
  // Lines split on newline only; the trimming strips a trailing carriage return.
  for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
    const QString line = rawLine.trimmed();
    if (line.startsWith(QLatin1Char('['))) {
      // Any group header switches the state, so only keys between [Desktop Entry] and the next
      // header count.
      inEntry = line == QLatin1String("[Desktop Entry]");
      continue;
    }
    const int equal = line.indexOf(QLatin1Char('='));
    if (!inEntry || line.startsWith(QLatin1Char('#')) || equal < 0) {
      continue;
    }
    const QString key = line.left(equal).trimmed();
    const QString value = line.mid(equal + 1).trimmed();
    // The first Exec wins; later duplicates are ignored.
    if (key == QLatin1String("Exec") && keys.exec.isEmpty()) {
      keys.exec = UnescapeString(value);
    } else if (key == QLatin1String("Hidden") && value == QLatin1String("true")) {
      // The desktop's session settings write Hidden=true when the user turns
      // the entry off: it then counts as removed.
      keys.disabled = true;
    } else if (key == QLatin1String("X-GNOME-Autostart-enabled") &&
               value == QLatin1String("false")) {
      // Either off marker alone is enough; a later true value does not clear it.
      keys.disabled = true;
    }
  }
  return keys;
}

} // namespace

XdgAutostart::XdgAutostart(QString executablePath) : m_executable(std::move(executablePath)) {}

// XDG_CONFIG_HOME is used only when it is set to an absolute path. A relative value falls back to
// ~/.config/autostart. It is read on each call, so a changed environment takes effect at once.
QString XdgAutostart::autostartFolder() {
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty() || !QDir::isAbsolutePath(config)) {
    config = QDir::homePath() + QLatin1String("/.config");
  }
  return QDir::cleanPath(config) + QLatin1String("/autostart");
}

// For example, /a$b%c becomes "/a\$b%%c" with the surrounding quotes. The file then holds it once
// more escaped by EscapeString, and ReadEntry undoes that layer.
QString XdgAutostart::QuoteExec(const QString& programPath) {
  QString quoted = QStringLiteral("\"");
  for (const QChar c : programPath) {
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
        c == QLatin1Char('\\')) {
      quoted += QLatin1Char('\\');
    }
    quoted += c;
    // A field code must not be read into a lone percent sign.
    if (c == QLatin1Char('%')) {
      quoted += QLatin1Char('%');
    }
  }
  return quoted + QLatin1Char('"');
}

QString XdgAutostart::entryPath(const QString& name) const {
  return autostartFolder() + QLatin1Char('/') + name + QLatin1String(".desktop");
}

// Creates the autostart folder as a side effect even when only reading. A disabled entry gives an
// empty command, so it never matches.
QString XdgAutostart::entryCommand(const QString& name) const {
  QDir().mkpath(autostartFolder());
  const EntryKeys keys = ReadEntry(entryPath(name));
  return keys.disabled ? QString() : keys.exec;
}

// Exact string equality: a hand-written entry with an unquoted path or extra arguments reads as
// not enabled.
bool XdgAutostart::isEnabled(const QString& name) const {
  const QString executable =
      m_executable.isEmpty() ? QCoreApplication::applicationFilePath() : m_executable;
  return entryCommand(name) == QuoteExec(executable);
}

// An entry that already runs this program is left untouched and returns an empty success reply,
// with no message even when show is set.
AutostartReply XdgAutostart::enable(const QString& name, const QString& programPath, bool show) {
  const QString exec = QuoteExec(programPath);
  if (entryCommand(name) == exec) {
    return {};
  }
  const Result failed =
      Result::failure(QStringLiteral("Echec à la définition des données pour '%1'").arg(name));
  if (!QDir().mkpath(autostartFolder())) {
    return {failed, QString()};
  }
  // Writing a fresh file drops any Hidden=true or disabled flag the desktop added, so enabling a
  // turned-off entry turns it back on.
  const QString entry = QStringLiteral("[Desktop Entry]\n"
                                       "Type=Application\n"
                                       "Name=%1\n"
                                       "Exec=%2\n"
                                       "Terminal=false\n"
                                       "X-GNOME-Autostart-enabled=true\n")
                            .arg(EscapeString(name), EscapeString(exec));
  if (!WriteFileSafely(entryPath(name), entry.toUtf8())) {
    return {failed, QString()};
  }
  if (!show) {
    return {};
  }
  return {Result::success(),
          name +
              QStringLiteral(" sera désormais lancé automatiquement au démarrage de la session")};
}

// A missing folder yields its message even when show is false.
AutostartReply XdgAutostart::disable(const QString& name, bool show) {
  if (!QFileInfo(autostartFolder()).isDir()) {
    return {Result::success(), QStringLiteral("Clé non trouvée")};
  }
  QFile entry(entryPath(name));
  if (!entry.exists()) {
    return {Result::success(), show ? QStringLiteral("Clé Non Trouvée: ") + name : QString()};
  }
  // An entry that is there but cannot be removed is not "not found": the
  // user must learn that the program will still start with the session.
  if (!entry.remove()) {
    // Carries the file name and the system's reason, so the user learns the program will still
    // start with the session.
    return {Result::failure(QStringLiteral("Impossible d'effacer l'entrée de démarrage « %1 » : %2")
                                .arg(entry.fileName(), entry.errorString())),
            QString()};
  }
  return {Result::success(), show ? QStringLiteral("Clé effacée: ") + name : QString()};
}
