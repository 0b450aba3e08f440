#pragma once

#include "ui/viewer/displays/document_display.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QScrollArea;
class QToolButton;
class ShellServices;

// Image1: the picture, fitted to the panel at its own proportions; stretched
// to the panel when asked ("Etirer"); or at its real size, with scroll bars.
class ImageView : public QWidget {
  Q_OBJECT
public:
  enum class Mode { Fit, Stretch, RealSize };

  explicit ImageView(QWidget* parent = nullptr);
  void setImage(const QImage& image);
  const QImage& image() const { return m_image; }
  void setMode(Mode mode);
  Mode mode() const { return m_mode; }
  // Where the picture is drawn inside the view, in the view's coordinates.
  QRect pictureRect() const;
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QImage m_image;
  QPixmap m_scaled; // the picture at its drawn size, kept between paints
  Mode m_mode = Mode::Fit;
};

// showPicture: JPEG, Windows bitmap, PNG or TIFF (page by page) in
// Panel_image, with the popup Popup_Image ("Editer", "Etirer", "Taille
// réelle").
class ImageDisplay final : public QObject, public DocumentDisplay {
  Q_OBJECT
public:
  // Pictures that would need more memory than this to decode are refused:
  // a small file can claim a huge picture.
  static constexpr int kAllocationLimitMb = 512;

  ImageDisplay(ShellServices* shell, QWidget* parent);
  QWidget* widget() const override { return m_panel; }
  Result load(const QString& path) override;
  // The selection in the text read from the picture, when it has been read.
  QString selectedText() const override;

  // The text read from the picture (OCR), shown under it so that a name can
  // be selected and taken with F1 to F3; empty hides it. A new picture
  // empties it.
  void setRecognisedText(const QString& text);
  QPlainTextEdit* recognisedText() const { return m_recognised; }

  ImageView* imageView() const { return m_image; }
  QScrollArea* scrollArea() const { return m_scroll; }
  QMenu* popup() const { return m_popup; }
  int pageCount() const { return m_pageCount; }
  int currentPage() const { return m_page; }

  void editPicture();
  void toggleStretch();
  void toggleRealSize();
  // Shows another page of a multi-page picture (a fax, a scan); the error
  // box text when it cannot be read.
  Result showPage(int page);

private:
  void applyMode();

  ShellServices* m_shell;
  QWidget* m_panel = nullptr;
  QScrollArea* m_scroll = nullptr;
  ImageView* m_image = nullptr;
  QWidget* m_pageBar = nullptr;
  QToolButton* m_previous = nullptr;
  QToolButton* m_next = nullptr;
  QLabel* m_pageLabel = nullptr;
  QPlainTextEdit* m_recognised = nullptr;
  QMenu* m_popup = nullptr;
  QAction* m_stretchItem = nullptr;
  QAction* m_realSizeItem = nullptr;
  QString m_path;
  int m_pageCount = 0;
  int m_page = 0;
};
