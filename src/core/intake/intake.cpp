/*
 * Applies the rules for taking in a dropped or pasted document to the shared AppState. A drop
 * clears the former filing, stores the first path, and splits its upper-cased file name into name
 * and extension. A paste clears the same fields and names the document after its time stamp. Once
 * the text is known not to be blank, the name and extension are taken from that stamp name. One
 * extension table drives both classification and the accepted-kinds list shown for an unknown
 * format.
 */
#include "core/intake/intake.h"

#include "core/text/text_rules.h"

QString FileNamePart(const QString& path) {
  // lastIndexOf gives -1 when there is no '/', so the whole string comes back; only '/' separates,
  // so "C:\a\b.txt" is returned whole.
  return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString ExtensionOf(const QString& path) {
  const QString name = FileNamePart(path);
  // The search covers the file-name part only: "/a.b/file" gives an empty extension,
  // "x/file.tar.gz" gives ".gz", and "x/.hidden" gives ".hidden".
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot);
}

namespace {

struct ClassificationRow {
  QStringList extensions;
  DisplayKind kind;
};

// Order matters only for reading: no extension sits in two rows. Word's
// newer letters (.DOCX) and LibreOffice's (.ODT) go the way of .DOC; faxes
// and scanners send .TIF pages.
const QList<ClassificationRow>& ClassificationTable() {
  static const QList<ClassificationRow> table = {
      {{".TXT", ".INI", ".HPM", ".HPR"}, DisplayKind::PlainText},
      {{".RTF"}, DisplayKind::RichText},
      {{".DOC", ".DOCX", ".ODT"}, DisplayKind::Word},
      {{".HTML", ".HTM", ".EML"}, DisplayKind::WebPage},
      {{".PDF"}, DisplayKind::Pdf},
      {{".JPG", ".JPEG", ".BMP", ".PNG", ".TIF", ".TIFF"}, DisplayKind::Picture},
      {{".AVI"}, DisplayKind::Video},
  };
  return table;
}

} // namespace

DisplayKind ClassifyExtension(const QString& ext) {
  for (const ClassificationRow& row : ClassificationTable()) {
    // The match is exact and case-sensitive, so ".PDF" gives Pdf while ".pdf" gives Unknown.
    if (row.extensions.contains(ext, Qt::CaseSensitive))
      return row.kind;
  }
  return DisplayKind::Unknown;
}

QString AcceptedKindsText() {
  QStringList kinds;
  for (const ClassificationRow& row : ClassificationTable())
    for (const QString& extension : row.extensions)
      kinds.append(extension.mid(1));
  return kinds.join(QLatin1Char(','));
}

QString UnknownFormatMessage(const QString& extension) {
  return QStringLiteral("Format ") + extension + QStringLiteral(" Inconnu") +
         QStringLiteral("\r\r") + QStringLiteral("=> Déposez du ") + AcceptedKindsText();
}

QString DroppedCountMessage(int count) {
  return QStringLiteral("%1 fichiers déposés").arg(count);
}

namespace {

// A new document starts with nothing of the former one's filing: no prefix,
// no name confirmed, no target folder.
void startNewDocument(AppState& state) {
  state.document.prefix.clear();
  state.document.newName.clear();
  state.document.filingConfirmed = false;
  state.document.filed = false;
  state.target.pointAt(state.folders.data, QString());
}

} // namespace

DropIntake TakeDrop(AppState& state, const QStringList& paths) {
  startNewDocument(state);
  state.document.source = DocumentSource::DroppedFile;
  state.document.droppedCount = static_cast<int>(paths.size());
  state.document.path = paths.value(0);
  // The name is upper-cased before the split, so "scan.pdf" yields name "SCAN" and extension
  // ".PDF".
  const QString fileName = UpperAZ(FileNamePart(state.document.path));
  DropIntake shown{fileName, QStringLiteral("Chargement en cours ..."), fileName};
  state.document.extension = ExtensionOf(fileName);
  // The name is whatever precedes the last dot: "REPORT.V2.PDF" gives "REPORT.V2" and ".PDF", and
  // a name without a dot is kept whole with an empty extension.
  state.document.name = fileName.left(fileName.size() - state.document.extension.size());
  return shown;
}

DisplayKind ClassifyCurrentDocument(AppState& state) {
  // The extension is derived again from the full path, so it follows any later change to
  // document.path.
  state.document.extension = UpperAZ(ExtensionOf(state.document.path));
  return ClassifyExtension(state.document.extension);
}

QString PastedDocumentName(const QDateTime& at) {
  return at.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + QStringLiteral(".RTF");
}

void BeginPaste(AppState& state, const QDateTime& at) {
  startNewDocument(state);
  state.document.source = DocumentSource::PastedText;
  // The name is set here, before the text is checked; FinishPaste splits it afterwards.
  state.document.newName = PastedDocumentName(at);
}

bool IsBlankPaste(const QString& plainText) {
  // Text made only of spaces, tabs and line breaks counts as blank.
  return TrimControls(plainText).isEmpty();
}

void FinishPaste(AppState& state) {
  // A paste name always ends in ".RTF", so the extension is ".RTF" and the name is the time stamp.
  state.document.extension = ExtensionOf(state.document.newName);
  state.document.name =
      state.document.newName.left(state.document.newName.size() - state.document.extension.size());
}
