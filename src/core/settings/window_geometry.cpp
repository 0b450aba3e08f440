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
  if (workArea.width() < left)
    left = workArea.width() - current.width();
  int top = n[1];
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
