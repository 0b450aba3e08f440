#pragma once

#include <QByteArray>
#include <QString>

// The Windows-1252 code page, all 256 codes. The five codes Windows leaves
// unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the
// same value, as Windows' own conversion does, so every byte round-trips.
QString DecodeWindows1252(const QByteArray& bytes);

// Characters Windows-1252 cannot hold become '?'; fits tells whether all did.
QByteArray EncodeWindows1252(const QString& text, bool* fits = nullptr);

// Reads a text file's bytes: UTF-16 with its byte-order mark, as Windows
// editors save "Unicode" text; valid UTF-8 (with or without BOM), since Linux
// editors save so; anything else is Windows-1252.
QString DecodeTextFile(const QByteArray& bytes);

// Writes text for a file shared with the Windows program: Windows-1252 when
// every character fits, otherwise UTF-8 with a BOM so that nothing is lost.
QByteArray EncodeTextFile(const QString& text);
