/*
 * Each setting call reads the whole file, parses it with IniText and, for writes, stores the
 * changed text back. Writes read first with IniReadFile and stop on Unreadable, so a file that
 * failed to read is never replaced. Reads use IniLoadText, where missing and unreadable files both
 * give defaults. Booleans are written as 1 and 0 and read from any integer, non-zero meaning true.
 */
#include "core/settings/settings_file.h"

#include "core/settings/ini_storage.h"
#include "core/settings/ini_text.h"

#include <optional>

namespace {

// A value as the profile functions give it, read as the integer the boolean
// and number readers expect: "0x" or "0X" followed by hex digits when longer
// than two characters, else decimal; nullopt when it is not an integer.
std::optional<qint64> readInteger(const QString& text) {
  bool ok = false;
  qint64 n = 0;
  if (text.size() > 2 && text[0] == QLatin1Char('0') &&
      (text[1] == QLatin1Char('x') || text[1] == QLatin1Char('X'))) {
    // Hex is read as unsigned 32 bits: "0xFFFFFFFF" gives 4294967295, not -1. "0x" alone has two
    // characters, so it goes to decimal and fails.
    n = qint64(text.mid(2).toUInt(&ok, 16));
  } else {
    // Decimal is read as a signed int, so "-1" counts as true, and a value beyond int range is no
    // integer and gives the default.
    n = text.toInt(&ok, 10);
  }
  if (!ok)
    return std::nullopt;
  return n;
}

} // namespace

QString IniReadString(const QString& section, const QString& key, const QString& defaultValue,
                      const QString& file) {
  return IniText(IniLoadText(file)).value(section, key, defaultValue);
}

Result IniWriteString(const QString& section, const QString& key, const QString& value,
                      const QString& file) {
  const IniFileText read = IniReadFile(file);
  if (read.state == IniFileText::State::Unreadable)
    return Result::failure(IniUnreadableMessage(file, read.error));
  IniText ini(read.text);
  ini.setValue(section, key, value);
  return IniStoreText(file, ini.text());
}

bool IniReadBool(const QString& section, const QString& key, bool defaultValue,
                 const QString& file) {
  const QString text = IniReadString(section, key, QString(), file);
  const std::optional<qint64> n = readInteger(text);
  return n ? *n != 0 : defaultValue;
}

Result IniWriteBool(const QString& section, const QString& key, bool value, const QString& file) {
  return IniWriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"), file);
}

Result IniWriteDate(const QString& section, const QString& key, const QDate& value,
                    const QString& file) {
  return IniWriteString(section, key, value.toString(QStringLiteral("dd/MM/yyyy")), file);
}

QList<QPair<QString, QString>> IniReadSection(const QString& section, const QString& file) {
  return IniText(IniLoadText(file)).sectionEntries(section);
}

Result IniDeleteKey(const QString& section, const QString& key, const QString& file) {
  const IniFileText read = IniReadFile(file);
  if (read.state == IniFileText::State::Unreadable)
    return Result::failure(IniUnreadableMessage(file, read.error));
  IniText ini(read.text);
  // Nothing removed means nothing to write, so a missing file is never created.
  if (!ini.removeKey(section, key))
    return Result::success();
  return IniStoreText(file, ini.text());
}

QStringList SplitText(const QString& text, const QString& separator) {
  QStringList parts;
  if (separator.isEmpty()) {
    if (!text.isEmpty())
      parts.append(text);
    return parts;
  }
  qsizetype from = 0;
  for (;;) {
    const qsizetype at = text.indexOf(separator, from);
    if (at < 0)
      break;
    parts.append(text.mid(from, at - from));
    from = at + separator.size();
  }
  // A text ending with the separator gives no empty last piece, but separators at the start or
  // side by side do: "a::b:" gives "a", "", "b".
  if (from < text.size())
    parts.append(text.mid(from));
  return parts;
}
