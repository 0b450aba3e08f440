#pragma once

#include "core/common/result.h"
#include "formats/pictures/picture_budget.h"
#include "formats/web/resource_policy.h"
#include "formats/web/web_page.h"

#include <QHash>
#include <QTextBrowser>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>

// The web view: shows an .html/.htm page or an .eml mail and loads nothing
// but the page's own folder (and below) and the mail's own parts. Nothing is
// ever fetched from the network and no script runs (the text view has no
// script engine). Clicking a link does nothing, except an anchor inside the
// page, which scrolls there: a document under review must not lead the user
// off to an address chosen by its sender.
class SafeTextBrowser : public QTextBrowser {
  Q_OBJECT
public:
  explicit SafeTextBrowser(QWidget* parent = nullptr);
  ~SafeTextBrowser() override;

  // Shows the file; on failure the view is emptied and the error says why.
  // Large pages are slow to lay out: a 3.5 MB page takes over a second.
  Result loadPage(const QString& path);

  // Shows HTML already in memory under the given policy (what loadPage uses).
  void showHtml(const QString& html, const ResourcePolicy& policy, const QUrl& baseUrl = QUrl());

  const ResourcePolicy& policy() const { return m_policy; }
  // The attachments of the mail shown (none for a web page).
  const QList<MailAttachment>& attachments() const { return m_attachments; }

  // Pictures of the page shown still being decoded in the background.
  int picturesPending() const { return m_pending; }

  // Pictures larger than this many points are decoded off the window's
  // thread: a mail of two dozen camera photos would hold it for seconds.
  static constexpr qint64 kDecodeAtOncePixels = 512 * 512;

signals:
  // An attachment's link in the mail was clicked.
  void attachmentActivated(int index);
  // The last picture decoded in the background is in the page.
  void picturesReady();

public:
  // Every resource the page asks for passes through here. Refusals return an
  // empty (not null) value: a null one would let QTextDocument read the file
  // by itself.
  QVariant loadResource(int type, const QUrl& name) override;

private:
  void followAnchor(const QUrl& link);
  // A stand-in of the picture's proportions while it is decoded.
  QImage startDecoding(const QUrl& name, const PicturePlan& plan);
  void pictureDecoded(const QUrl& name, const QImage& image);

  ResourcePolicy m_policy;
  QList<MailAttachment> m_attachments;
  // All the pictures of one page share one allowance of memory.
  PictureBudget m_budget;
  QTextDocument* m_document = nullptr; // the page shown, once one was
  // Set when the page is replaced: its pictures not yet begun are skipped.
  std::shared_ptr<std::atomic<bool>> m_pageGone;
  QHash<QUrl, QImage> m_standIns; // asked again while decoding: the same stand-in
  int m_pending = 0;
  QTimer m_relayout; // pictures arriving together are laid out once
  QThreadPool m_decoders;
};
