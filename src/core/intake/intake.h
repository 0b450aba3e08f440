#pragma once

#include "core/state/app_state.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// How a document comes in, as rules on the global state: the windows show
// what these return and run the display they name.

// The viewer display that shows a kind of document; Unknown when none does.
enum class DisplayKind { PlainText, RichText, Word, WebPage, Pdf, Picture, Video, Unknown };

// The file-name part of a path: everything after the last '/'.
QString FileNamePart(const QString& path);

// From the last dot of the file name to its end, dot included; empty when the
// file name has no dot. A dot in a folder name above does not count.
QString ExtensionOf(const QString& path);

// Classification table: the upper-case extension compared exactly.
DisplayKind ClassifyExtension(const QString& upperExtension);

// Every extension the intake takes, without dots, comma-separated.
QString AcceptedKindsText();

// "Format .XYZ Inconnu" and the accepted list, after two carriage returns.
QString UnknownFormatMessage(const QString& extension);

// "3 fichiers déposés".
QString DroppedCountMessage(int count);

// What the drop window shows once a drop has been taken in.
struct DropIntake {
  QString statusText;   // the drop window's status panel
  QString balloonTitle; // "Chargement en cours ..."
  QString balloonText;  // the file name, upper case, with its extension
};

// Steps of the drop that change the state: document.source, document.droppedCount, document.path
// (the first path, held whole), document.name and document.extension; the former document's
// prefix, confirmed name and filing target are emptied. The caller has already shown the count
// message for several paths. paths must not be empty.
DropIntake TakeDrop(AppState& state, const QStringList& paths);

// Classification's own reading of the current document: document.extension again from
// document.path, upper case, and the display that shows it.
DisplayKind ClassifyCurrentDocument(AppState& state);

// The name a pasted document gets: "2010-03-16_14-05-07.RTF".
QString PastedDocumentName(const QDateTime& at);

// Start of a paste that holds something: a pasted-text source and the time-stamped
// document.newName; the former document's prefix and filing target are emptied.
void BeginPaste(AppState& state, const QDateTime& at);

// True when the pasted text holds nothing once codes 0-32 are trimmed.
bool IsBlankPaste(const QString& plainText);

// End of a paste that held something: document.name and document.extension follow document.newName.
void FinishPaste(AppState& state);

inline const QString kEmptyClipboardTitle = QStringLiteral("Le Presse Papier est vide !");
inline const QString kEmptyClipboardText =
    QStringLiteral("Utilisez CTRL+C pour placer du texte dans le presse papier\r"
                   "Ou déposez un document sur Quorvane");
