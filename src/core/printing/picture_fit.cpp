/*
 * Scales a picture uniformly to the largest size that fits the area and centres it there. When
 * either has no surface, the result is a zero-size rectangle at the area's top-left.
 */
#include "core/printing/picture_fit.h"

#include <cmath>

IntRect FitPicture(int width, int height, const IntRect& area) {
  const int areaWidth = area.right - area.left;
  const int areaHeight = area.bottom - area.top;
  if (width <= 0 || height <= 0 || areaWidth <= 0 || areaHeight <= 0)
    return IntRect{area.left, area.top, area.left, area.top};
  // The smaller of the two scales keeps the whole picture inside.
  const double scale = std::min(double(areaWidth) / width, double(areaHeight) / height);
  // Rounding can push a side one dot past the area, so each side is clamped. For 1000x500 into
  // 400x400 the scale is 0.4, giving 400x200 with a top offset of 100.
  const int w = std::min(areaWidth, int(std::lround(width * scale)));
  const int h = std::min(areaHeight, int(std::lround(height * scale)));
  const int left = area.left + (areaWidth - w) / 2;
  const int top = area.top + (areaHeight - h) / 2;
  return IntRect{left, top, left + w, top + h};
}
