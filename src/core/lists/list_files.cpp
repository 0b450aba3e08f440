/*
 * Reads and writes the configuration's choice-list files, finding an existing file whatever the
 * case of its name. ReadListFile decodes the file and splits it into lines, telling a missing file
 * from an unreadable one. LoadListFile keeps only a full read. SaveListFile writes to the same
 * resolved path after clearing what an interrupted earlier save left.
 */
#include "core/lists/list_files.h"

#include "core/files/leftovers.h"
#include "core/files/safe_write.h"
#include "core/text/windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString ResolveListFile(const QString& folder, const QString& fileName) {
  const QString exact = folder + QLatin1Char('/') + fileName;
  if (QFileInfo::exists(exact))
    return exact;
  // Sorted by name, so when several spellings differ only by case, the first in that order wins;
  // Hidden and System keep such files listed.
  const QStringList names =
      QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QString& name : names)
    if (name.compare(fileName, Qt::CaseInsensitive) == 0)
      return folder + QLatin1Char('/') + name;
  // No match in any case: the given spelling, which a save then creates.
  return exact;
}

ListFileRead ReadListFile(const QString& folder, const QString& fileName) {
  ListFileRead read;
  if (folder.isEmpty())
    return read;
  QFile file(ResolveListFile(folder, fileName));
  if (!file.exists())
    return read;
  // The file exists from here on, so any failure reports Unreadable, not Missing.
  read.state = ListFileRead::State::Unreadable;
  if (!file.open(QIODevice::ReadOnly))
    return read;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    return read;
  const QString text = DecodeTextFile(bytes);
  QStringList& lines = read.lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
      continue;
    lines.append(text.mid(start, i - start));
    // CR followed by LF is one line end, so "a\r\nb" gives two lines and no empty one between
    // them.
    if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
      ++i;
    start = i + 1;
  }
  // A last line without its end is kept, and text ending in a line end adds no empty line after
  // it.
  if (start < text.size())
    lines.append(text.mid(start));
  read.state = ListFileRead::State::Read;
  return read;
}

std::optional<QStringList> LoadListFile(const QString& folder, const QString& fileName) {
  ListFileRead read = ReadListFile(folder, fileName);
  if (read.state != ListFileRead::State::Read)
    return std::nullopt;
  return std::move(read.lines);
}

Result SaveListFile(const QString& folder, const QString& fileName, const QStringList& lines) {
  // No list folder known (the settings could not be read): never the root of
  // the disk in its place.
  if (folder.isEmpty())
    return Result::failure(
        QStringLiteral("Impossible d'écrire la liste « %1 » : aucun dossier de configuration "
                       "n'est défini.")
            .arg(fileName));
  const QString path = ResolveListFile(folder, fileName);
  // What a crash in an earlier save of this list left beside it goes.
  RemoveOwnLeftovers(folder, LeftoverCutoff(), {QFileInfo(path).fileName()});
  QString text;
  for (const QString& line : lines)
    text += line + QStringLiteral("\r\n");
  if (Result written = WriteFileSafely(path, EncodeTextFile(text)); !written)
    return Result::failure(
        QStringLiteral("Impossible d'écrire la liste « %1 » : %2").arg(path, written.error()));
  return Result::success();
}
