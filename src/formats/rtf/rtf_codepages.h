#pragma once

// Upper half (bytes 0x80-0xFF) of a single-byte Windows code page, or null
// when the page is not one we know (the caller then falls back to 1252).
const char16_t* RtfCodePageTable(int codePage);

// The code page a font's \fcharset stands for, or 0 when it names no
// single-byte Windows page (symbol fonts, Asian double-byte sets).
int RtfCodePageForCharset(int charset);

// A byte of text in the Symbol font (\fcharset2): Greek letters, maths and
// arrows, as Unicode.
char16_t RtfSymbolToUnicode(unsigned char byte);
