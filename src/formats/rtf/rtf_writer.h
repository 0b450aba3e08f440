#pragma once

#include <QByteArray>

class QTextDocument;

// The document as RTF that Word, WordPad, LibreOffice and our own reader
// open: fonts, sizes, colours, bold, italic, underline, strike-out,
// alignment, indents, lists, tables and pictures (as PNG). Text is written
// in Windows-1252 where it fits and as \uN otherwise.
QByteArray WriteRtf(const QTextDocument& document);
