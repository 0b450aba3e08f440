#pragma once

#include "core/printing/page_geometry.h"

// Where a picture (or a page) of `width` by `height` points is drawn in
// `area`: as large as it fits, at its own proportions, centred. Nothing (an
// empty rectangle) for a picture or an area without surface.
IntRect FitPicture(int width, int height, const IntRect& area);
