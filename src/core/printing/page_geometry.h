#pragma once

#include <QList>

// Where text goes on a printed sheet, in printer dots. The printer reports
// its resolution, the sheet size, the unprintable strips along the left and
// top edges and the printable size in millimetres; the margins are measured
// from the edge of the sheet, and a margin narrower than the strip on its
// side leaves the text at the edge of the printable area.

struct IntRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const IntRect&) const = default;
};

struct IntPoint {
  int x = 0;
  int y = 0;
  bool operator==(const IntPoint&) const = default;
};

// What the printer tells about itself.
struct PrinterCaps {
  int resX = 0;
  int resY = 0;
  int physWidth = 0;
  int physHeight = 0;
  int offsetX = 0;
  int offsetY = 0;
  double printableWidthMm = 0;
  double printableHeightMm = 0;
};

struct PageGeometry {
  int ResX = 0;
  int ResY = 0;
  int PhysWidth = 0;
  int PhysHeight = 0;
  int OffsetX = 0;
  int OffsetY = 0;
  int GapRight = 0;
  int GapBottom = 0;
  IntRect PrintArea;
  // In the printer's drawing coordinates: origin at the printable area's
  // top-left corner.
  IntRect MarginArea;
  int MarginWidth = 0;
  int MarginHeight = 0;
  IntPoint Centre;
  bool operator==(const PageGeometry&) const = default;
};

// Margins in inches: four values are left, top, right, bottom; two values are
// left-and-right then top-and-bottom; any other count means no margins.
PageGeometry ComputePageGeometry(const PrinterCaps& caps, const QList<double>& marginsInches);

// Rounds to the nearest integer, halves to the even neighbour.
int RoundHalfEven(double value);
