#include "core/intake/word_conversion.h"

#include "core/state/app_state.h"

#include <QFile>
#include <QFileInfo>

namespace {

// What the file really is, whatever its extension says. Word 97-2003 files
// are OLE compound files; a Word 2007+ file saved under ".doc" is a ZIP
// package; Word also saves RTF under ".doc".
bool looksLikeWordDocument(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return false;
  const QByteArray head = file.read(8);
  return head.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) ||
         head.startsWith("PK\x03\x04") || head.startsWith("{\\rtf");
}

} // namespace

QString RtfPathFor(const QString& docPath) {
  const QFileInfo info(docPath);
  QString folder = info.path();
  if (!folder.endsWith(QLatin1Char('/')))
    folder += QLatin1Char('/');
  const QString name = info.fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return folder + (dot < 0 ? name : name.left(dot)) + QStringLiteral(".RTF");
}

Result ConvertWordToRtf(CurrentDocument& document, RtfConverter& converter, Trash& trash) {
  const QString source = document.path;
  const QFileInfo info(source);
  if (!info.isFile())
    return Result::failure(QStringLiteral("Le document « %1 » est introuvable.").arg(source));
  if (!info.isReadable())
    return Result::failure(QStringLiteral("Le document « %1 » ne peut pas être lu.").arg(source));
  if (!looksLikeWordDocument(source))
    return Result::failure(
        QStringLiteral("« %1 » n'est pas un document Word : il ne peut pas être converti.")
            .arg(info.fileName()));
  const QString target = RtfPathFor(source);
  if (!QFileInfo(info.path()).isWritable())
    return Result::failure(
        QStringLiteral("Le dossier « %1 » est protégé en écriture : le document RTF ne peut pas "
                       "y être créé.")
            .arg(info.path()));

  // Another document may already carry the output's name: it goes to the
  // trash, where it can be found again, rather than being overwritten.
  if (QFileInfo::exists(target) && QFileInfo(target) != info) {
    if (Result moved = trash.moveToTrash(target); !moved)
      return Result::failure(QStringLiteral("« %1 » existe déjà et ne peut pas être mis à la "
                                            "corbeille : %2")
                                 .arg(target, moved.error()));
  }

  if (Result converted = converter.convertToRtf(source, target); !converted)
    return converted;
  if (!QFileInfo(target).isFile())
    return Result::failure(
        QStringLiteral("LibreOffice n'a pas écrit le document RTF « %1 ».").arg(target));

  document.path = target;
  // A .doc holding RTF opens in Word, and is filed under its own extension as
  // the practice always did; a .docx or .odt holding RTF would open nowhere,
  // so the converted letter is offered for filing as what it is.
  if (document.extension.compare(QLatin1String(".DOC"), Qt::CaseInsensitive) != 0)
    document.extension = QStringLiteral(".RTF");
  // The Word document stays where it is if the trash refuses it: the RTF is
  // the document from now on, and nothing is lost either way.
  (void)trash.moveToTrash(source);
  return Result::success();
}
