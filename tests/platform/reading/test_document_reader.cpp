#include "platform/ocr/ocr_engine.h"
#include "platform/reading/document_reader.h"
#include "platform/word/word_converter.h"
#include "test_files.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include "test_main.h"

#include <QTest>
#include <QThread>

namespace {

// An OCR that says which thread called it and can be held until released.
class HeldOcr final : public OcrEngine {
public:
  bool available() override { return true; }
  QString error() const override { return QString(); }
  QString recognise(const QImage&) override {
    thread = QThread::currentThread();
    entered.release();
    gate.acquire();
    return QStringLiteral("Mme DUPONT Marie née le 01/02/1985");
  }
  QThread* thread = nullptr;
  QSemaphore entered;
  QSemaphore gate;
};

// A converter that writes a small RTF and notes the thread it ran on.
class FakeWord final : public WordConverter {
public:
  bool available() const override { return true; }
  Result convertToRtf(const QString&, const QString& rtfPath) override {
    thread = QThread::currentThread();
    WriteFile(rtfPath, "{\\rtf1\\ansi Mme LEROY Claire, n\\'e9e le 03/04/1990\\par}");
    return Result::success();
  }
  QThread* thread = nullptr;
};

QString letter(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
  const QString path = dir.filePath(name);
  WriteFile(path, text);
  return path;
}

QImage blankPage() {
  QImage page(200, 100, QImage::Format_RGB32);
  page.fill(Qt::white);
  return page;
}

} // namespace

class TestDocumentReader : public QObject {
  Q_OBJECT
private slots:
  void init() { qRegisterMetaType<DocumentReading>(); }

  void proposesOffTheCallersThread() {
    QTemporaryDir dir;
    auto ocr = std::make_unique<HeldOcr>();
    HeldOcr* held = ocr.get();
    held->gate.release(10);
    DocumentReader reader(std::move(ocr));
    reader.setToday(QDate(2024, 6, 1));
    reader.setDirectory(std::make_shared<PatientDirectory>(
        QStringList{"DUPONT MARIE 01-02-1985", "DUPONT MARIE 05-06-1970"}));
    const QString scan = dir.filePath(QStringLiteral("scan.png"));
    QVERIFY(blankPage().save(scan));
    QSignalSpy finished(&reader, &DocumentReader::finished);
    const quint64 id = reader.start(scan);
    QVERIFY(finished.wait(10000));
    const auto reading = finished.first().first().value<DocumentReading>();
    QCOMPARE(reading.id, id);
    QVERIFY(reading.status.ok());
    QCOMPARE(reading.ocrPages, 1);
    QVERIFY(held->thread != QThread::currentThread());
    QVERIFY(!reading.proposals.isEmpty());
    QCOMPARE(reading.proposals.first().folderName, QStringLiteral("DUPONT MARIE 01-02-1985"));
    for (const ProposedFolder& p : reading.proposals)
      QVERIFY(p.folderName != QStringLiteral("DUPONT MARIE 05-06-1970"));
  }

  // A later document replaces the one being read: only its result arrives,
  // even though the first reading ends after the second was asked for.
  void aNewStartCancelsTheReadingUnderWay() {
    QTemporaryDir dir;
    auto ocr = std::make_unique<HeldOcr>();
    HeldOcr* held = ocr.get();
    DocumentReader reader(std::move(ocr));
    const QString scan = dir.filePath(QStringLiteral("scan.png"));
    QVERIFY(blankPage().save(scan));
    const QString text = letter(dir, "lettre.txt", "Mme LEROY Claire, DDN 03/04/1990");
    QSignalSpy finished(&reader, &DocumentReader::finished);
    reader.start(scan);
    QVERIFY(held->entered.tryAcquire(1, 10000)); // the OCR is busy with the first
    const quint64 second = reader.start(text);
    held->gate.release();
    QVERIFY(finished.wait(10000));
    QTest::qWait(200);
    QCOMPARE(finished.size(), 1);
    const auto reading = finished.first().first().value<DocumentReading>();
    QCOMPARE(reading.id, second);
    QVERIFY(reading.proposals.value(0).folderName.startsWith(QStringLiteral("LEROY CLAIRE")));
  }

  void cancelDeliversNothing() {
    QTemporaryDir dir;
    auto ocr = std::make_unique<HeldOcr>();
    HeldOcr* held = ocr.get();
    DocumentReader reader(std::move(ocr));
    const QString scan = dir.filePath(QStringLiteral("scan.png"));
    QVERIFY(blankPage().save(scan));
    QSignalSpy finished(&reader, &DocumentReader::finished);
    reader.start(scan);
    QVERIFY(held->entered.tryAcquire(1, 10000));
    reader.cancel();
    held->gate.release();
    QTest::qWait(300);
    QCOMPARE(finished.size(), 0);
  }

  // Word conversions run on the reader's own thread (where the LibreOffice
  // converter lives), the reading itself on the reading thread.
  void wordConversionOnTheReadersThread() {
    QTemporaryDir dir;
    FakeWord word;
    DocumentReader reader(nullptr, &word);
    reader.setToday(QDate(2024, 6, 1));
    const QString doc = letter(dir, "lettre.doc", "binary");
    QSignalSpy finished(&reader, &DocumentReader::finished);
    reader.start(doc);
    QVERIFY(finished.wait(10000));
    const auto reading = finished.first().first().value<DocumentReading>();
    QVERIFY2(reading.status.ok(), qPrintable(reading.status.error()));
    QCOMPARE(word.thread, QThread::currentThread());
    QCOMPARE(reading.proposals.value(0).folderName, QStringLiteral("LEROY CLAIRE 03-04-1990"));
    QCOMPARE(reading.proposals.value(0).kind, ProposedFolder::Kind::New);
  }

  void unreadableDocumentSaysWhy() {
    DocumentReader reader(nullptr);
    QSignalSpy finished(&reader, &DocumentReader::finished);
    reader.start(QStringLiteral("/nonexistent/lettre.pdf"));
    QVERIFY(finished.wait(10000));
    const auto reading = finished.first().first().value<DocumentReading>();
    QVERIFY(!reading.status.ok());
    QVERIFY(reading.proposals.isEmpty());
  }

  // The reading thread waits for a Word conversion that only the reader's
  // thread can run: destroying the reader then must neither hang nor run the
  // conversion afterwards.
  void destroyedWhileWaitingForWord() {
    QTemporaryDir dir;
    FakeWord word;
    const QString doc = letter(dir, "lettre.doc", "binary");
    auto reader = std::make_unique<DocumentReader>(nullptr, &word);
    reader->start(doc);
    QThread::msleep(200); // the reading thread is now waiting on this one
    reader.reset();
    QCoreApplication::processEvents();
    QCOMPARE(word.thread, nullptr);
  }
};

QUORVANE_GUILESS_TEST_MAIN(TestDocumentReader)
#include "test_document_reader.moc"
