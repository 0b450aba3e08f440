#include "ui/web/safe_text_browser.h"

#include "formats/web/web_page.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QTextDocument>
#include <QThread>

SafeTextBrowser::SafeTextBrowser(QWidget* parent) : QTextBrowser(parent) {
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setReadOnly(true);
  connect(this, &QTextBrowser::anchorClicked, this, &SafeTextBrowser::followAnchor);
  // Not Qt's shared pool: its painting draws large areas with that pool's
  // threads, and would wait behind the photos.
  m_decoders.setMaxThreadCount(qMax(1, QThread::idealThreadCount()));
  m_relayout.setSingleShot(true);
  m_relayout.setInterval(30);
  connect(&m_relayout, &QTimer::timeout, this, [this] {
    if (m_document)
      m_document->markContentsDirty(0, m_document->characterCount());
  });
}

SafeTextBrowser::~SafeTextBrowser() {
  if (m_pageGone)
    m_pageGone->store(true);
  // Pictures not begun are dropped; one being decoded is waited for.
  m_decoders.clear();
  m_decoders.waitForDone();
}

Result SafeTextBrowser::loadPage(const QString& path) {
  WebPage page;
  const Result loaded = LoadWebPage(path, page);
  if (!loaded) {
    showHtml(QString(), ResourcePolicy());
    return loaded;
  }
  showHtml(page.html, page.policy, page.baseUrl);
  m_attachments = page.attachments;
  return Result::success();
}

void SafeTextBrowser::showHtml(const QString& html, const ResourcePolicy& policy,
                               const QUrl& baseUrl) {
  // A fresh document per page: QTextDocument caches the resources it loaded,
  // and a picture of the previous mail must not show under the same name.
  // The text control deletes the document it made itself; ours we delete.
  QTextDocument* previous = m_document;
  if (m_pageGone)
    m_pageGone->store(true);
  m_pageGone = std::make_shared<std::atomic<bool>>(false);
  m_standIns.clear();
  m_pending = 0;
  m_relayout.stop();
  m_document = new QTextDocument(this);
  m_policy = policy;
  m_attachments.clear();
  m_budget = PictureBudget();
  m_document->setBaseUrl(baseUrl);
  setDocument(m_document);
  delete previous;
  setHtml(html);
}

QVariant SafeTextBrowser::loadResource(int type, const QUrl& name) {
  if (type == QTextDocument::ImageResource)
    if (const auto standIn = m_standIns.constFind(name); standIn != m_standIns.cend())
      return *standIn;
  const QByteArray data = m_policy.load(name);
  if (type == QTextDocument::ImageResource && !data.isEmpty()) {
    // Scaled down when the page's pictures together would take too much.
    const PicturePlan plan = m_budget.plan(data);
    if (plan.isRefused())
      return QVariant(QByteArray());
    if (qint64(plan.target.width()) * plan.target.height() > kDecodeAtOncePixels)
      return startDecoding(name, plan);
    const QImage image = DecodePlannedPicture(plan);
    if (!image.isNull()) {
      return image;
    }
    return QVariant(QByteArray());
  }
  if (type == QTextDocument::StyleSheetResource || type == QTextDocument::HtmlResource) {
    return QString::fromUtf8(data);
  }
  return data;
}

QImage SafeTextBrowser::startDecoding(const QUrl& name, const PicturePlan& plan) {
  // A pale box of the picture's proportions holds its place meanwhile.
  const QSize box = plan.target.scaled(QSize(320, 320), Qt::KeepAspectRatio);
  QImage standIn(box.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  standIn.fill(QColor(0xE4, 0xE4, 0xE4));
  m_standIns.insert(name, standIn);
  ++m_pending;
  QPointer<SafeTextBrowser> self(this);
  QPointer<QTextDocument> page(m_document);
  std::shared_ptr<std::atomic<bool>> gone = m_pageGone;
  m_decoders.start([self, page, gone, name, plan] {
    if (gone->load())
      return;
    const QImage image = DecodePlannedPicture(plan);
    if (gone->load())
      return;
    // Back on the window's thread; dropped if the view went away meanwhile.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, page, gone, name, image] {
          if (self && page && !gone->load())
            self->pictureDecoded(name, image);
        },
        Qt::QueuedConnection);
  });
  return standIn;
}

void SafeTextBrowser::pictureDecoded(const QUrl& name, const QImage& image) {
  // A picture that turned out unreadable keeps its box, as a picture the
  // allowance refused does.
  if (!image.isNull()) {
    m_document->addResource(QTextDocument::ImageResource, name, image);
    m_standIns.remove(name);
  }
  m_relayout.start();
  if (--m_pending == 0)
    emit picturesReady();
}

void SafeTextBrowser::followAnchor(const QUrl& link) {
  if (link.scheme() == kAttachmentScheme) {
    bool ok = false;
    const int index = link.path().toInt(&ok);
    if (ok)
      emit attachmentActivated(index);
    return;
  }
  if (link.isRelative() && link.path().isEmpty() && link.hasFragment()) {
    scrollToAnchor(link.fragment());
  }
}
