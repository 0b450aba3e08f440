/*
 * Turns printer capabilities and margins in inches into rectangles in dots. It first sets the
 * printable area from its size in millimetres and the unprintable gaps on the right and bottom. It
 * then shrinks the margin area only where a margin exceeds the strip or gap on its side.
 */
#include "core/printing/page_geometry.h"

#include <cmath>

// Exact halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. For -0.5 the floor is -1,
// which is odd, so the result is 0.
int RoundHalfEven(double value) {
  const double floorValue = std::floor(value);
  const double diff = value - floorValue;
  double result = floorValue;
  if (diff > 0.5) {
    result = floorValue + 1;
  } else if (diff == 0.5) {
    result = std::fmod(floorValue, 2.0) == 0 ? floorValue : floorValue + 1;
  }
  return static_cast<int>(result);
}

PageGeometry ComputePageGeometry(const PrinterCaps& caps, const QList<double>& marginsInches) {
  PageGeometry g;
  g.ResX = caps.resX;
  g.ResY = caps.resY;
  g.PhysWidth = caps.physWidth;
  g.PhysHeight = caps.physHeight;
  g.OffsetX = caps.offsetX;
  g.OffsetY = caps.offsetY;

  const int printRight = RoundHalfEven(caps.printableWidthMm / 25.4 * g.ResX) + g.OffsetX;
  const int printBottom = RoundHalfEven(caps.printableHeightMm / 25.4 * g.ResY) + g.OffsetY;
  g.PrintArea = {0, 0, printRight, printBottom};
  g.GapRight = g.PhysWidth - printRight - g.OffsetX;
  g.GapBottom = g.PhysHeight - printBottom - g.OffsetY;
  g.MarginArea = g.PrintArea;
  g.PrintArea.right = printRight - g.OffsetX;
  g.PrintArea.bottom = printBottom - g.OffsetY;

  double left = 0, top = 0, right = 0, bottom = 0;
  if (marginsInches.size() == 4) {
    left = marginsInches[0];
    top = marginsInches[1];
    right = marginsInches[2];
    bottom = marginsInches[3];
  } else if (marginsInches.size() == 2) {
    left = right = marginsInches[0];
    top = bottom = marginsInches[1];
  }
  const int leftDots = RoundHalfEven(g.ResX * left);
  const int topDots = RoundHalfEven(g.ResY * top);
  const int rightDots = RoundHalfEven(g.ResX * right);
  const int bottomDots = RoundHalfEven(g.ResY * bottom);

  // A 0.5 inch left margin at 600 dpi is 300 dots; with a 50-dot left strip the area's left edge
  // moves in by 250. A 0.05 inch margin (30 dots) leaves the edge at 0.
  if (leftDots > g.OffsetX)
    g.MarginArea.left += leftDots - g.OffsetX;
  if (topDots > g.OffsetY)
    g.MarginArea.top += topDots - g.OffsetY;
  if (rightDots > g.GapRight)
    g.MarginArea.right -= rightDots - g.GapRight;
  if (bottomDots > g.GapBottom)
    g.MarginArea.bottom -= bottomDots - g.GapBottom;

  g.MarginWidth = g.MarginArea.right - g.MarginArea.left;
  g.MarginHeight = g.MarginArea.bottom - g.MarginArea.top;
  // Integer division rounds the centre down: left 250 with width 4501 gives x 2500.
  g.Centre = {g.MarginArea.left + g.MarginWidth / 2, g.MarginArea.top + g.MarginHeight / 2};
  return g;
}
