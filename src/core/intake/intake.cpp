#include "core/intake/intake.h"

#include "core/text/text_rules.h"

QString FileNamePart(const QString& path) {
  return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString ExtensionOf(const QString& path) {
  const QString name = FileNamePart(path);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot);
}

DisplayKind ClassifyExtension(const QString& ext) {
  struct Row {
    QStringList extensions;
    DisplayKind kind;
  };
  // Order matters only for reading: no extension sits in two rows.
  static const Row table[] = {
      {{".TXT", ".INI", ".HPM", ".HPR"}, DisplayKind::Texte},
      {{".RTF"}, DisplayKind::Rtf},
      {{".DOC"}, DisplayKind::Doc},
      {{".HTML", ".HTM", ".EML"}, DisplayKind::Html},
      {{".PDF"}, DisplayKind::Pdf},
      {{".JPG", ".JPEG", ".BMP", ".PNG"}, DisplayKind::Image},
      {{".AVI"}, DisplayKind::Avi},
  };
  for (const Row& row : table) {
    if (row.extensions.contains(ext, Qt::CaseSensitive))
      return row.kind;
  }
  return DisplayKind::Unknown;
}

QString UnknownFormatMessage(const QString& extension) {
  return QStringLiteral("Format ") + extension + QStringLiteral(" Inconnu") +
         QStringLiteral("\r\r") +
         QStringLiteral("=> Déposez du TXT,EML,INI,RTF,PDF,JPG,JPEG,BMP,PNG,AVI");
}

QString DroppedCountMessage(int count) {
  return QStringLiteral("%1 fichiers déposés").arg(count);
}

DropIntake TakeDrop(GlobalState& state, const QStringList& paths) {
  state.DocSource = 0;
  state.DocCount = static_cast<int>(paths.size());
  state.DocPath = paths.value(0);
  const QString fileName = UpperAZ(FileNamePart(state.DocPath));
  DropIntake shown{fileName, QStringLiteral("Chargement en cours ..."), fileName};
  state.DocExt = ExtensionOf(fileName);
  state.DocName = fileName.left(fileName.size() - state.DocExt.size());
  return shown;
}

DisplayKind ClassifyCurrentDocument(GlobalState& state) {
  state.DocExt = UpperAZ(ExtensionOf(state.DocPath));
  return ClassifyExtension(state.DocExt);
}

QString PastedDocumentName(const QDateTime& at) {
  return at.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + QStringLiteral(".RTF");
}

void BeginPaste(GlobalState& state, const QDateTime& at) {
  state.DocSource = 1;
  state.DocNewName = PastedDocumentName(at);
}

bool IsBlankPaste(const QString& plainText) {
  return TrimControls(plainText).isEmpty();
}

void FinishPaste(GlobalState& state) {
  state.DocExt = ExtensionOf(state.DocNewName);
  state.DocName = state.DocNewName.left(state.DocNewName.size() - state.DocExt.size());
}
