#pragma once

#include <QByteArray>
#include <QString>

// Text of a mail or page in whatever charset it declares. A known charset is
// converted through GMime's iconv tables (bytes it cannot read are dropped, the
// rest kept); text with no charset, an unknown one, or "UTF-8" that is not
// really UTF-8 is read as UTF-8 when valid, else as Windows-1252, the
// usual case for French mail written on Windows.
QString DecodeMimeText(const QByteArray& bytes, const QByteArray& charset);
