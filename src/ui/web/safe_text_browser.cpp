#include "ui/web/safe_text_browser.h"

#include "formats/web/web_page.h"

#include <QImage>
#include <QTextDocument>

SafeTextBrowser::SafeTextBrowser(QWidget* parent) : QTextBrowser(parent) {
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setReadOnly(true);
  connect(this, &QTextBrowser::anchorClicked, this, &SafeTextBrowser::followAnchor);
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
  const QByteArray data = m_policy.load(name);
  if (type == QTextDocument::ImageResource && !data.isEmpty()) {
    // Scaled down when the page's pictures together would take too much.
    const QImage image = m_budget.decode(data);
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
