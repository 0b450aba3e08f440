/*
 * Fails every Word conversion with a message that names only the document's file name and sends
 * the user to the word processor.
 */
#include "platform/word/word_converter_unavailable.h"

#include <QFileInfo>

Result UnavailableWordConverter::convertToRtf(const QString& docPath, const QString&) {
  return Result::failure(
      QStringLiteral("La conversion des documents Word n'est pas disponible dans cette version "
                     "de Quorvane : « %1 » ne peut pas être affiché. Ouvrez-le avec le "
                     "traitement de texte.")
          .arg(QFileInfo(docPath).fileName()));
}
