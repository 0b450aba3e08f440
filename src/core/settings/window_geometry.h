#pragma once

#include "core/common/result.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

// Window geometry, stored as "Left:Top:Width:Height" under the section
// GetExeBaseName(false) and the window's component name as key.
QString FormatFormPosition(const QRect& frame);
// Applies a stored value to a window whose frame is `current`, on a screen
// whose work area is `workArea`. The Left correction uses the width before
// the restore; Top below 0 becomes 0; Width and Height are capped by the work
// area; nothing else is corrected. A value with fewer than four parts is
// ignored (the window stays at `current`); a part that is not an integer is a
// conversion error and `restored` is left untouched.
Result ApplyFormPosition(const QString& value, const QRect& current, const QSize& workArea,
                         QRect* restored);
Result SaveFormPosition(const QString& formName, const QRect& frame, const QString& file);
// Reads the stored geometry (the current one when absent) and applies it.
Result RestoreFormPosition(const QString& formName, const QRect& current, const QSize& workArea,
                           QRect* restored, const QString& file);

// A window restored where no screen shows it (a screen unplugged, a value
// from another machine) comes back onto one. It is left alone when a screen
// shows enough of its top edge (where its title bar is) to take it with the
// mouse; otherwise it goes into the nearest work area, shrunk to fit. The
// first work area is the primary screen's.
QRect BringOntoScreen(const QRect& frame, const QList<QRect>& workAreas);

// Whether the window was maximised when last saved: key <formName>_MAXIMISE,
// next to its geometry. A window never saved maximised has no such key.
bool ReadFormMaximised(const QString& formName, const QString& file);
Result SaveFormMaximised(const QString& formName, bool maximised, const QString& file);
