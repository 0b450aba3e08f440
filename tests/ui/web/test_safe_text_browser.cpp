/*
 * Checks which resources SafeTextBrowser and ResourcePolicy let a page or a mail load, how refused
 * pictures turn into their alt text, that clicked links do not navigate away, how HTML bytes are
 * decoded, and how large mail photos are decoded later without reaching a newer page. init runs
 * before every test on the same temporary folder, so it must accept files left by earlier runs.
 * Policies come from forPage, which is rooted at a page's folder, or from forMail, which holds cid
 * parts. They are checked directly, through loadResource, and through QTextDocument::resource, the
 * call that layout makes.
 */
#include "formats/web/resource_policy.h"
#include "formats/web/web_page.h"
#include "test_paths.h"
#include "ui/web/safe_text_browser.h"

#include "test_main.h"
#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <QTest>
#include <QTextBlock>

#include <sys/stat.h>

namespace {
// A mail whose HTML body shows two camera photos of the given size, and a
// small logo.
QByteArray mailWithPhotos(QSize photo) {
  // Two identical JPEG parts, "un" and "deux", and a 40 x 20 PNG logo are base64-encoded into a
  // multipart/related mail whose HTML references all three by cid.
  QImage picture(photo, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "JPEG", 80);
  QByteArray png;
  QBuffer small(&png);
  small.open(QIODevice::WriteOnly);
  QImage(40, 20, QImage::Format_RGB32).save(&small, "PNG");
  QByteArray mail = "Content-Type: multipart/related; boundary=\"R\"\r\n\r\n--R\r\n"
                    "Content-Type: text/html\r\n\r\n<p>Photos du bilan</p>"
                    "<img src=\"cid:un\"><img src=\"cid:deux\"><img src=\"cid:logo\">\r\n";
  const std::pair<const char*, QByteArray> parts[] = {{"un", jpeg}, {"deux", jpeg}, {"logo", png}};
  // The content type is picked by comparing the part's bytes with the PNG.
  for (const auto& [id, bytes] : parts)
    mail += QByteArray("--R\r\nContent-Type: image/") + (bytes == png ? "png" : "jpeg") +
            "\r\nContent-ID: <" + id + ">\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
            bytes.toBase64() + "\r\n";
  return mail + "--R--\r\n";
}
} // namespace

// Records any attempt to hand an address to the desktop's browser.
class UrlCatcher : public QObject {
  Q_OBJECT
public:
  QList<QUrl> opened;
public slots:
  // QDesktopServices calls this slot by the name "open" that is passed to setUrlHandler, so
  // renaming it would break the catcher.
  void open(const QUrl& url) { opened.append(url); }
};

class TestSafeTextBrowser : public QObject {
  Q_OBJECT

private slots:
  void init();
  void policyDecides_data();
  void policyDecides();
  void policyServesNothingToAMail();
  void pageShowsLocalPictureOnly_data();
  void pageShowsLocalPictureOnly();
  void refusedPicturesShowTheirAltText();
  void pictureTagsAreReadLikeABrowserDoes_data();
  void pictureTagsAreReadLikeABrowserDoes();
  void mailPicturesComeFromItsOwnParts();
  void clickingALinkOpensNothing();
  void nextPageDoesNotReuseOldPictures();
  void missingFileIsReported();
  void pageCharsetIsHonoured();
  void largePicturesFollowThePage();

private:
  QString site() const { return m_dir.filePath("site"); }
  // Shared by every test function; init adds to it and does not start over.
  QTemporaryDir m_dir;
};

// The page's folder "site" holds the page, images/ok.png and some traps; the
// blue picture lies next to the folder, outside it.
void TestSafeTextBrowser::init() {
  QVERIFY(m_dir.isValid());
  QVERIFY(QDir(m_dir.path()).mkpath("site/images"));
  // QFile::copy does not overwrite, so on later runs the page already being there counts as
  // success.
  QVERIFY(QFile::copy(testDataPath("web/page.html"), m_dir.filePath("site/page.html")) ||
          QFile::exists(m_dir.filePath("site/page.html")));
  QFile::copy(testDataPath("web/ok.png"), m_dir.filePath("site/images/ok.png"));
  QFile::copy(testDataPath("web/outside.png"), m_dir.filePath("outside.png"));
  // The traps are a link to a picture outside the folder, a link to a system file, and a folder
  // link back to the temporary root so that "up/outside.png" resolves outside.
  QFile::link(m_dir.filePath("outside.png"), m_dir.filePath("site/link.png"));
  QFile::link("/etc/passwd", m_dir.filePath("site/passwd"));
  QFile::link(m_dir.path(), m_dir.filePath("site/up"));
  ::mkfifo(QFile::encodeName(m_dir.filePath("site/pipe.png")).constData(), 0600);
  QVERIFY(QFile::exists(m_dir.filePath("site/images/ok.png")));
  QVERIFY(QFile::exists(m_dir.filePath("site/link.png")));
}

void TestSafeTextBrowser::policyDecides_data() {
  QTest::addColumn<QString>("url");
  QTest::addColumn<bool>("served");

  QTest::newRow("relative, below the folder") << "images/ok.png" << true;
  QTest::newRow("dot segments staying inside") << "images/../images/./ok.png" << true;
  QTest::newRow("absolute file URL inside") << "@SITE@/images/ok.png" << true;
  QTest::newRow("parent folder") << "../outside.png" << false;
  QTest::newRow("dot segments escaping") << "images/../../outside.png" << false;
  QTest::newRow("percent-encoded escape") << "%2E%2E/outside.png" << false;
  QTest::newRow("symbolic link leading out") << "link.png" << false;
  QTest::newRow("symbolic link to /etc/passwd") << "passwd" << false;
  QTest::newRow("through a linked folder") << "up/outside.png" << false;
  QTest::newRow("absolute path") << "/etc/passwd" << false;
  QTest::newRow("file URL") << "file:///etc/passwd" << false;
  QTest::newRow("device") << "/dev/zero" << false;
  QTest::newRow("named pipe inside") << "pipe.png" << false;
  QTest::newRow("folder inside") << "images" << false;
  QTest::newRow("missing file") << "images/none.png" << false;
  QTest::newRow("http") << "http://example.com/x.png" << false;
  QTest::newRow("https") << "https://example.com/x.png" << false;
  QTest::newRow("ftp") << "ftp://example.com/x.png" << false;
  QTest::newRow("scheme-relative host") << "//example.com/x.png" << false;
  QTest::newRow("file on a server") << "file://server/share/x.png" << false;
  QTest::newRow("qt resource") << "qrc:/qt-project.org/styles/commonstyle/images/file-16.png"
                               << false;
  QTest::newRow("cid in a page") << "cid:anything" << false;
}

void TestSafeTextBrowser::policyDecides() {
  QFETCH(QString, url);
  QFETCH(bool, served);
  // The placeholder becomes an absolute file URL inside the page's folder.
  url.replace("@SITE@", "file://" + site());
  const ResourcePolicy policy = ResourcePolicy::forPage(m_dir.filePath("site/page.html"));
  // The trailing slash makes "site" a folder in URL resolution: "../outside.png" then resolves to
  // the temporary root, not above it.
  const QUrl base = QUrl::fromLocalFile(site() + "/");
  const QUrl resolved = base.resolved(QUrl(url));
  const ResourcePolicy::Decision decision = policy.decide(resolved);
  // The decision and the loaded bytes must agree: served means not Refused and non-empty bytes.
  QCOMPARE(decision.source != ResourcePolicy::Source::Refused, served);
  QCOMPARE(policy.load(resolved).isEmpty(), !served);
  // The view refuses the same names whether or not they were resolved.
  SafeTextBrowser browser;
  browser.showHtml("<p>x</p>", policy, base);
  // The browser gets the unresolved name; even a refusal must return a non-null variant, and only
  // a served name yields a real image.
  const QVariant result = browser.loadResource(QTextDocument::ImageResource, QUrl(url));
  QVERIFY(!result.isNull());
  QCOMPARE(result.canConvert<QImage>() && !result.value<QImage>().isNull(), served);
}

void TestSafeTextBrowser::policyServesNothingToAMail() {
  const QHash<QString, MailResource> parts{{"Logo@Test", {"png-bytes", "image/png"}}};
  const ResourcePolicy policy = ResourcePolicy::forMail(parts);
  // cid lookup ignores case and decodes percent escapes, so all three spellings find the same
  // part.
  QCOMPARE(policy.load(QUrl("cid:Logo@Test")), QByteArray("png-bytes"));
  QCOMPARE(policy.load(QUrl("cid:logo@test")), QByteArray("png-bytes"));
  QCOMPARE(policy.load(QUrl("cid:%4Cogo@Test")), QByteArray("png-bytes"));
  QVERIFY(policy.load(QUrl("cid:other")).isEmpty());
  // A mail policy refuses files, relative names and the network, but serves data URLs inline.
  QVERIFY(policy.load(QUrl::fromLocalFile(testDataPath("web/ok.png"))).isEmpty());
  QVERIFY(policy.load(QUrl("ok.png")).isEmpty());
  QVERIFY(policy.load(QUrl("http://example.com/x.png")).isEmpty());
  QCOMPARE(policy.load(QUrl("data:text/plain;base64,QUJD")), QByteArray("ABC"));
}

void TestSafeTextBrowser::pageShowsLocalPictureOnly_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<bool>("loaded");
  QTest::newRow("own picture") << "images/ok.png" << true;
  QTest::newRow("outside") << "../outside.png" << false;
  QTest::newRow("passwd") << "/etc/passwd" << false;
  QTest::newRow("zero") << "/dev/zero" << false;
  QTest::newRow("network") << "http://example.com/x.png" << false;
  QTest::newRow("symlink") << "link.png" << false;
}

// Goes through QTextDocument::resource, the road the layout takes: a refusal
// must not fall through to QTextDocument's own file reading.
void TestSafeTextBrowser::pageShowsLocalPictureOnly() {
  QFETCH(QString, name);
  QFETCH(bool, loaded);
  SafeTextBrowser browser;
  QVERIFY(browser.loadPage(m_dir.filePath("site/page.html")).ok());
  const QVariant resource = browser.document()->resource(QTextDocument::ImageResource, QUrl(name));
  const QImage image = resource.value<QImage>();
  QCOMPARE(!image.isNull(), loaded);
  if (loaded) {
    // ok.png in the test data is 3 x 2 points.
    QCOMPARE(image.size(), QSize(3, 2));
  }
  // No network manager exists among the browser's children, so no remote loading is set up.
  QVERIFY(browser.findChildren<QNetworkAccessManager*>().isEmpty());
}

void TestSafeTextBrowser::refusedPicturesShowTheirAltText() {
  SafeTextBrowser browser;
  QVERIFY(browser.loadPage(m_dir.filePath("site/page.html")).ok());
  const QString text = browser.toPlainText();
  for (const char* alt : {"[Hors dossier]", "[Mots de passe]", "[Zeros]", "[Image distante]",
                          "[Fichier systeme]", "[Lien symbolique]"}) {
    QVERIFY2(text.contains(QLatin1String(alt)), alt);
  }
  // The kept picture's alt text must not appear, since the picture itself is shown.
  QVERIFY(!text.contains("[Image locale]"));
  // The one picture kept is in the document, with its real size.
  int pictures = 0;
  for (QTextBlock block = browser.document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      if (it.fragment().charFormat().isImageFormat()) {
        ++pictures;
        // The image keeps the relative name written in the page.
        QCOMPARE(it.fragment().charFormat().toImageFormat().name(), QString("images/ok.png"));
      }
    }
  }
  QCOMPARE(pictures, 1);
}

void TestSafeTextBrowser::pictureTagsAreReadLikeABrowserDoes_data() {
  QTest::addColumn<QString>("html");
  QTest::addColumn<QString>("expected");
  QTest::newRow("upper case, single quotes") << "a<IMG SRC='http://x/y.png' ALT='Logo'>b"
                                             << "a[Logo]b";
  // An unquoted value runs up to the ">", so the slash becomes part of the alt text.
  QTest::newRow("unquoted, self-closing") << "<img src=http://x/y alt=Logo/>"
                                          << "[Logo/]";
  QTest::newRow("no alt") << "a<img src=\"http://x/y\">b"
                          << "ab";
  QTest::newRow("no source") << "a<img alt=\"vide\">b"
                             << "a[vide]b";
  QTest::newRow("escaped alt stays escaped") << "<img alt=\"&lt;b&gt; &amp; co\" src=\"http://x\">"
                                             << "[&lt;b&gt; &amp; co]";
  // A ">" inside quotes does not end the tag and is escaped in the output.
  QTest::newRow("'>' inside a quoted value") << "<img alt=\"a>b\" src=\"http://x\">c"
                                             << "[a&gt;b]c";
  // A cid that the mail policy holds keeps its tag unchanged.
  QTest::newRow("own part kept") << "<img src=\"cid:part\" alt=\"x\">"
                                 << "<img src=\"cid:part\" alt=\"x\">";
  QTest::newRow("not an img tag") << "<imgx src=\"http://x\"><p>img</p>"
                                  << "<imgx src=\"http://x\"><p>img</p>";
  // A tag that never closes is dropped together with everything after it.
  QTest::newRow("unclosed tag") << "text<img src=\"http://x alt="
                                << "text";
}

void TestSafeTextBrowser::pictureTagsAreReadLikeABrowserDoes() {
  QFETCH(QString, html);
  QFETCH(QString, expected);
  const ResourcePolicy policy = ResourcePolicy::forMail({{"part", {"bytes", "image/png"}}});
  // An empty base URL leaves relative names unresolved.
  QCOMPARE(ReplaceRefusedImages(html, policy, QUrl()), expected);
}

void TestSafeTextBrowser::mailPicturesComeFromItsOwnParts() {
  SafeTextBrowser browser;
  QVERIFY(browser.loadPage(testDataPath("mail/inline_image.eml")).ok());
  // A mail's policy has no root folder, so no file beside the mail can be served.
  QVERIFY(browser.policy().rootFolder().isEmpty());
  const QImage cid = browser.document()
                         ->resource(QTextDocument::ImageResource, QUrl("cid:cliche@quorvane.test"))
                         .value<QImage>();
  QCOMPARE(cid.size(), QSize(3, 2));
  // ok.png lies beside the mail, but a mail may not reach the files around it.
  QVERIFY(QFile::exists(testDataPath("mail/ok.png")));
  QVERIFY(browser.document()
              ->resource(QTextDocument::ImageResource, QUrl("ok.png"))
              .value<QImage>()
              .isNull());
  const QString text = browser.toPlainText();
  QVERIFY(text.contains("[Logo distant]"));
  QVERIFY(text.contains("[Fichier voisin]"));
  // The mail's headers are rendered into the text, with the subject on the line after its label.
  QVERIFY2(text.contains(QString::fromUtf8("Objet :\nImage et pièce jointe")), qPrintable(text));
  QVERIFY(text.contains("compte-rendu.pdf"));
}

void TestSafeTextBrowser::clickingALinkOpensNothing() {
  UrlCatcher catcher;
  for (const char* scheme : {"http", "https", "file", "mailto", "ftp"}) {
    // Any attempt to open these schemes through the desktop goes to the catcher and not to a
    // browser.
    QDesktopServices::setUrlHandler(scheme, &catcher, "open");
  }
  SafeTextBrowser browser;
  browser.resize(400, 300);
  browser.show();
  QVERIFY(QTest::qWaitForWindowExposed(&browser));
  browser.showHtml("<p><a href=\"http://example.com/suite\">LIEN</a></p>"
                   "<p><a href=\"#fin\">ANCRE</a></p>"
                   "<p style=\"margin-top: 3000px\"><a name=\"fin\"></a>Fin</p>",
                   ResourcePolicy());
  const QString before = browser.toHtml();
  QSignalSpy clicked(&browser, &QTextBrowser::anchorClicked);

  auto clickOn = [&](const QString& word) {
    QTextCursor cursor = browser.document()->find(word);
    QVERIFY(!cursor.isNull());
    // Moving one character into the word puts the cursor rectangle over the word itself, so its
    // centre is a point that hits the link.
    cursor.setPosition(cursor.selectionStart() + 1);
    const QPoint at = browser.cursorRect(cursor).center();
    QTest::mouseClick(browser.viewport(), Qt::LeftButton, {}, at);
  };
  clickOn("LIEN");
  QCOMPARE(clicked.size(), 1);
  QCOMPARE(clicked[0][0].toUrl(), QUrl("http://example.com/suite"));
  // anchorClicked still fires, but the source and the content stay unchanged: nothing was
  // navigated.
  QVERIFY(browser.source().isEmpty());
  QCOMPARE(browser.toHtml(), before);

  // An anchor inside the page still works: it scrolls there.
  QCOMPARE(browser.verticalScrollBar()->value(), 0);
  clickOn("ANCRE");
  QCOMPARE(clicked.size(), 2);
  QVERIFY(browser.verticalScrollBar()->value() > 0);
  QVERIFY(catcher.opened.isEmpty());
  for (const char* scheme : {"http", "https", "file", "mailto", "ftp"}) {
    // Handlers are removed so that later tests do not reach the catcher after it has been
    // destroyed.
    QDesktopServices::unsetUrlHandler(scheme);
  }
}

void TestSafeTextBrowser::nextPageDoesNotReuseOldPictures() {
  // Both mails use the same cid "pic" with different PNGs, 3 x 2 and then 2 x 2, so a picture
  // cached from the first page would show up as the wrong size.
  const QString mail = "Content-Type: multipart/related; boundary=\"R\"\r\n\r\n--R\r\n"
                       "Content-Type: text/html\r\n\r\n<img src=\"cid:pic\">\r\n--R\r\n"
                       "Content-Type: image/png\r\nContent-ID: <pic>\r\n"
                       "Content-Transfer-Encoding: base64\r\n\r\n%1\r\n--R--\r\n";
  QStringList paths;
  for (const char* fixture : {"web/ok.png", "web/outside.png"}) {
    QFile png(testDataPath(fixture));
    QVERIFY(png.open(QIODevice::ReadOnly));
    // The files are named mail0.eml and mail1.eml after the number of paths written so far.
    const QString path = m_dir.filePath(QString("mail%1.eml").arg(paths.size()));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(mail.arg(QString::fromLatin1(png.readAll().toBase64())).toLatin1());
    paths.append(path);
  }
  SafeTextBrowser browser;
  QVERIFY(browser.loadPage(paths[0]).ok());
  QCOMPARE(browser.document()
               ->resource(QTextDocument::ImageResource, QUrl("cid:pic"))
               .value<QImage>()
               .size(),
           QSize(3, 2));
  QVERIFY(browser.loadPage(paths[1]).ok());
  QCOMPARE(browser.document()
               ->resource(QTextDocument::ImageResource, QUrl("cid:pic"))
               .value<QImage>()
               .size(),
           QSize(2, 2));
}

void TestSafeTextBrowser::missingFileIsReported() {
  SafeTextBrowser browser;
  QVERIFY(browser.loadPage(m_dir.filePath("site/page.html")).ok());
  const Result missingPage = browser.loadPage(m_dir.filePath("absent.html"));
  QVERIFY(!missingPage.ok());
  QVERIFY(missingPage.error().contains(QString::fromUtf8("Impossible d'ouvrir la page")));
  // A failed load also empties the view.
  QVERIFY(browser.toPlainText().isEmpty());
  QVERIFY(!browser.loadPage(m_dir.filePath("absent.eml")).ok());
  // The previous page's folder is no longer served.
  QVERIFY(browser
              .loadResource(QTextDocument::ImageResource,
                            QUrl::fromLocalFile(site() + "/images/ok.png"))
              .value<QImage>()
              .isNull());
}

void TestSafeTextBrowser::pageCharsetIsHonoured() {
  SafeTextBrowser browser;
  QVERIFY(browser.loadPage(m_dir.filePath("site/page.html")).ok());
  QVERIFY(browser.toPlainText().contains(QString::fromUtf8("Compte rendu d'échographie")));

  // A UTF-8 byte order mark is dropped, and the rest is read as UTF-8.
  QCOMPARE(DecodeHtmlBytes("\xEF\xBB\xBF<p>\xC3\xA9</p>"), QString::fromUtf8("<p>é</p>"));
  // A declared charset is honoured: in ISO-8859-15 the byte 0xA4 is the euro sign.
  QCOMPARE(DecodeHtmlBytes("<meta charset=\"iso-8859-15\"><p>\xA4</p>"),
           QString::fromUtf8("<meta charset=\"iso-8859-15\"><p>€</p>"));
  // Without a declaration, bytes that are not valid UTF-8 still come out as the accented letter.
  QCOMPARE(DecodeHtmlBytes("<p>caf\xE9</p>"), QString::fromUtf8("<p>café</p>"));
}

// Photos too large to decode at once are decoded off the window's thread:
// the page is there at once, with pale boxes of the photos' proportions, and
// the photos take their place when ready. A page replaced meanwhile never
// receives the old page's pictures.
void TestSafeTextBrowser::largePicturesFollowThePage() {
  const QString first = m_dir.filePath("photos.eml");
  const QString second = m_dir.filePath("suivant.eml");
  QFile out(first);
  QVERIFY(out.open(QIODevice::WriteOnly));
  // The first mail's photos are 1600 x 1200 and the second mail's are 900 x 600; both sizes are
  // decoded later.
  out.write(mailWithPhotos(QSize(1600, 1200)));
  out.close();
  QFile next(second);
  QVERIFY(next.open(QIODevice::WriteOnly));
  next.write(mailWithPhotos(QSize(900, 600)));
  next.close();

  SafeTextBrowser browser;
  QVERIFY(browser.loadPage(first).ok());
  QVERIFY(browser.toPlainText().contains("Photos du bilan"));
  auto picture = [&browser](const char* id) {
    return browser.document()
        ->resource(QTextDocument::ImageResource, QUrl(QString("cid:") + id))
        .value<QImage>();
  };
  // The logo is small: decoded at once. The photos wait in boxes.
  QCOMPARE(picture("logo").size(), QSize(40, 20));
  QCOMPARE(browser.picturesPending(), 2);
  // The waiting box keeps the photo's 4:3 shape, at 320 x 240, a fifth of 1600 x 1200.
  QCOMPARE(picture("un").size(), QSize(320, 240));

  // Replaced before its photos arrive: the new page gets only its own.
  QVERIFY(browser.loadPage(second).ok());
  // The count now holds the new page's two photos, not the old page's.
  QCOMPARE(browser.picturesPending(), 2);
  QSignalSpy ready(&browser, &SafeTextBrowser::picturesReady);
  QVERIFY(ready.wait(10000));
  QCOMPARE(browser.picturesPending(), 0);
  QCOMPARE(picture("un").size(), QSize(900, 600));
  QCOMPARE(picture("deux").size(), QSize(900, 600));
  // The centre stays clearly green after JPEG compression of the dark green fill, whose green
  // value is 128.
  QCOMPARE(picture("un").pixelColor(450, 300).green() > 80, true);
  QTest::qWait(100);
  // A second signal during the extra 100 ms would mean the first page's decoding still reported.
  QCOMPARE(ready.size(), 1); // nothing came late from the first page
  QCOMPARE(picture("un").size(), QSize(900, 600));
}

QUORVANE_TEST_MAIN(TestSafeTextBrowser)
#include "test_safe_text_browser.moc"
