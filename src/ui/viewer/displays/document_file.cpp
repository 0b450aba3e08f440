/*
 * Builds the cut-document note, giving the shown bytes in whole megabytes rounded down: 4194304
 * bytes gives 4.
 */
#include "ui/viewer/displays/document_file.h"

QString CutNote(qint64 shownBytes) {
  return QStringLiteral("[… Document trop long : seuls les %1 premiers Mo sont affichés. Le "
                        "fichier lui-même est intact.]")
      .arg(shownBytes / (1024 * 1024));
}
