// Any bytes as an .eml file: the mail view, the picture filter the web view
// runs over it and the decoding of its pictures must survive them without a
// crash, leak or sanitizer report.
#include "formats/mail/mail_view.h"
#include "formats/pictures/picture_budget.h"
#include "formats/web/resource_policy.h"
#include "formats/web/web_page.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const MailView view = RenderMail(bytes);
  const ResourcePolicy policy = ResourcePolicy::forMail(view.resources);
  (void)ReplaceRefusedImages(view.html, policy, QUrl());
  // The pictures as the view decodes them: planned against one allowance
  // for the whole mail, then decoded.
  PictureBudget budget;
  for (auto it = view.resources.cbegin(); it != view.resources.cend(); ++it) {
    const QByteArray part = policy.load(QUrl(QStringLiteral("cid:") + it.key()));
    (void)DecodePlannedPicture(budget.plan(part));
  }
  // Every attachment the view lists can be taken out of the mail.
  for (const MailAttachment& attachment : view.attachments) {
    QByteArray content;
    (void)ExtractMailAttachment(bytes, attachment.index, &content);
    (void)SafeAttachmentFileName(attachment.name, QStringLiteral("piece-jointe"));
  }
  // The same bytes read as a web page.
  (void)ReplaceRefusedImages(DecodeHtmlBytes(bytes), ResourcePolicy(), QUrl());
  return 0;
}
