#include "core/lists/list_files.h"

#include "core/text/windows1252.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

QString ResolveListFile(const QString& folder, const QString& fileName) {
  const QString exact = folder + QLatin1Char('/') + fileName;
  if (QFileInfo::exists(exact))
    return exact;
  const QStringList names =
      QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QString& name : names)
    if (name.compare(fileName, Qt::CaseInsensitive) == 0)
      return folder + QLatin1Char('/') + name;
  return exact;
}

ListFileRead ReadListFile(const QString& folder, const QString& fileName) {
  ListFileRead read;
  QFile file(ResolveListFile(folder, fileName));
  if (!file.exists())
    return read;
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
    if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
      ++i;
    start = i + 1;
  }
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
  const QString path = ResolveListFile(folder, fileName);
  QString text;
  for (const QString& line : lines)
    text += line + QStringLiteral("\r\n");
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(EncodeTextFile(text)) < 0 || !file.commit())
    return Result::failure(
        QStringLiteral("Impossible d'écrire la liste « %1 » : %2").arg(path, file.errorString()));
  return Result::success();
}
