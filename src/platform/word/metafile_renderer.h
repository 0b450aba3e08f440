#pragma once

#include <QByteArray>
#include <QImage>

#include <functional>

// Draws Windows metafile pictures (WMF, EMF), which Qt cannot, as bitmaps.
class MetafileRenderer {
public:
  virtual ~MetafileRenderer() = default;
  // Starts rendering and returns at once; done is called later on this
  // thread with the picture, or with a null image when it cannot be drawn.
  virtual void render(const QByteArray& metafile, std::function<void(const QImage&)> done) = 0;
};
