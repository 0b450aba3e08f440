#pragma once

#include "ui/viewer/displays/document_display.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

class QAction;
class QMenu;
class ShellServices;

// Image1: the picture, stretched to the panel without keeping its proportions,
// or at its own size from the top-left corner.
class ImageView : public QWidget {
  Q_OBJECT
public:
  explicit ImageView(QWidget* parent = nullptr);
  void setImage(const QImage& image);
  const QImage& image() const { return m_image; }
  void setStretch(bool stretch);
  bool stretch() const { return m_stretch; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QImage m_image;
  QPixmap m_scaled; // the picture at the widget's size, kept between paints
  bool m_stretch = true;
};

// showPicture: JPEG, Windows bitmap or PNG in Panel_image, with the popup
// Popup_Image ("Editer", "Etirer").
class ImageDisplay final : public QObject, public DocumentDisplay {
  Q_OBJECT
public:
  // Pictures that would need more memory than this to decode are refused:
  // a small file can claim a huge picture.
  static constexpr int kAllocationLimitMb = 512;

  ImageDisplay(ShellServices* shell, QWidget* parent);
  QWidget* widget() const override { return m_panel; }
  Result load(const QString& path) override;

  ImageView* imageView() const { return m_image; }
  QMenu* popup() const { return m_popup; }

  void editPicture();
  void toggleStretch();

private:
  ShellServices* m_shell;
  QWidget* m_panel = nullptr;
  ImageView* m_image = nullptr;
  QMenu* m_popup = nullptr;
  QAction* m_stretchItem = nullptr;
  QString m_path;
};
