/*
 * Saves and restores window frames in the settings file, in a section named after the executable.
 * The frame goes as "left:top:width:height" under the form's name, and the maximised flag under
 * that name plus "_MAXIMISE". RestoreFormPosition falls back to the current frame when the key is
 * missing, and ApplyFormPosition then clamps the frame it read. BringOntoScreen separately moves a
 * frame whose title bar lies on no work area.
 */
#include "core/settings/window_geometry.h"

#include "core/settings/settings_file.h"
#include "core/settings/settings_paths.h"

namespace {

Result notAnInteger(const QString& part) {
  return Result::failure(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(part));
}

} // namespace

QString FormatFormPosition(const QRect& frame) {
  return QStringLiteral("%1:%2:%3:%4")
      .arg(frame.left())
      .arg(frame.top())
      .arg(frame.width())
      .arg(frame.height());
}

Result ApplyFormPosition(const QString& value, const QRect& current, const QSize& workArea,
                         QRect* restored) {
  const QStringList parts = SplitText(value, QStringLiteral(":"));
  // Fewer than four pieces, as with an empty or malformed value, leave the frame as it is without
  // error; extra pieces are ignored.
  if (parts.size() < 4) {
    *restored = current;
    return Result::success();
  }
  int n[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    n[i] = parts[i].trimmed().toInt(&ok);
    if (!ok)
      return notAnInteger(parts[i]);
  }
  int left = n[0];
  // Only a left edge beyond the area's width is pulled back: with a 1920 wide area and an 800 wide
  // frame, a saved left of 2500 becomes 1120. A negative left stays.
  if (workArea.width() < left)
    left = workArea.width() - current.width();
  int top = n[1];
  // Only a negative top is corrected; a top below the work area is kept.
  if (top < 0)
    top = 0;
  int width = n[2];
  if (workArea.width() < width)
    width = workArea.width();
  int height = n[3];
  if (workArea.height() < height)
    height = workArea.height();
  *restored = QRect(left, top, width, height);
  return Result::success();
}

Result SaveFormPosition(const QString& formName, const QRect& frame, const QString& file) {
  return IniWriteString(GetExeBaseName(false), formName, FormatFormPosition(frame), file);
}

Result RestoreFormPosition(const QString& formName, const QRect& current, const QSize& workArea,
                           QRect* restored, const QString& file) {
  const QString value =
      IniReadString(GetExeBaseName(false), formName, FormatFormPosition(current), file);
  return ApplyFormPosition(value, current, workArea, restored);
}

QRect BringOntoScreen(const QRect& frame, const QList<QRect>& workAreas) {
  if (workAreas.isEmpty() || frame.isEmpty())
    return frame;
  // The strip along the top of the frame, where the title bar is.
  const QRect titleStrip(frame.left(), frame.top(), frame.width(), qMin(frame.height(), 24));
  // A frame counts as visible when 80 pixels of its top strip, or its whole width if narrower,
  // fall inside one work area.
  const int needed = qMin(frame.width(), 80);
  for (const QRect& area : workAreas) {
    const QRect seen = area.intersected(titleStrip);
    if (seen.width() >= needed && seen.height() > 0)
      return frame;
  }
  // The work area nearest to the frame's centre, the primary one on a tie.
  const QPoint centre = frame.center();
  const QRect* nearest = &workAreas.first();
  qint64 best = -1;
  for (const QRect& area : workAreas) {
    const int dx = centre.x() < area.left()    ? area.left() - centre.x()
                   : centre.x() > area.right() ? centre.x() - area.right()
                                               : 0;
    const int dy = centre.y() < area.top()      ? area.top() - centre.y()
                   : centre.y() > area.bottom() ? centre.y() - area.bottom()
                                                : 0;
    // Squared distances are taken in 64 bits so they cannot overflow; a centre inside an area
    // scores 0.
    const qint64 distance = qint64(dx) * dx + qint64(dy) * dy;
    if (best < 0 || distance < best) {
      best = distance;
      nearest = &area;
    }
  }
  const QRect& area = *nearest;
  // The frame shrinks to fit the area, then each edge is clamped: an 800 wide frame at left 3000
  // in an area spanning 0 to 1919 moves to left 1120.
  QRect placed(frame.topLeft(), frame.size().boundedTo(area.size()));
  placed.moveLeft(qBound(area.left(), placed.left(), area.right() + 1 - placed.width()));
  placed.moveTop(qBound(area.top(), placed.top(), area.bottom() + 1 - placed.height()));
  return placed;
}

bool ReadFormMaximised(const QString& formName, const QString& file) {
  return IniReadBool(GetExeBaseName(false), formName + QStringLiteral("_MAXIMISE"), false, file);
}

Result SaveFormMaximised(const QString& formName, bool maximised, const QString& file) {
  return IniWriteBool(GetExeBaseName(false), formName + QStringLiteral("_MAXIMISE"), maximised,
                      file);
}
