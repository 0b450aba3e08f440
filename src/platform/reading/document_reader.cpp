#include "platform/reading/document_reader.h"

#include "formats/text/document_text.h"
#include "platform/ocr/ocr_engine.h"
#include "platform/word/word_converter.h"

#include <QMetaObject>
#include <QPointer>
#include <QSemaphore>

struct DocumentReader::Job {
  quint64 id = 0;
  QString path;
  std::shared_ptr<const PatientDirectory> directory;
  QString pdfReader;
  QDate today;
  std::atomic<bool> cancelled{false};
};

DocumentReader::DocumentReader(std::unique_ptr<OcrEngine> ocr, WordConverter* word, QObject* parent)
    : QObject(parent), m_ocr(std::move(ocr)), m_word(word),
      m_directory(std::make_shared<PatientDirectory>()) {
  qRegisterMetaType<DocumentReading>();
  m_thread.setObjectName(QStringLiteral("document reading"));
  m_worker = new QObject;
  m_worker->moveToThread(&m_thread);
  connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
  m_thread.start();
}

DocumentReader::~DocumentReader() {
  cancel();
  m_thread.quit();
  m_thread.wait();
}

void DocumentReader::setDirectory(std::shared_ptr<const PatientDirectory> directory) {
  m_directory = directory ? std::move(directory) : std::make_shared<PatientDirectory>();
}

quint64 DocumentReader::start(const QString& path) {
  cancel();
  auto job = std::make_shared<Job>();
  job->id = ++m_lastId;
  job->path = path;
  job->directory = m_directory;
  job->pdfReader = m_pdfReader;
  job->today = m_today.isValid() ? m_today : QDate::currentDate();
  m_current = job;
  QMetaObject::invokeMethod(
      m_worker, [this, job] { run(job); }, Qt::QueuedConnection);
  return job->id;
}

void DocumentReader::cancel() {
  if (m_current)
    m_current->cancelled = true;
  m_current.reset();
}

void DocumentReader::run(const std::shared_ptr<Job>& job) {
  if (job->cancelled)
    return;
  DocumentTextOptions options;
  options.cancel = &job->cancelled;
  options.pdfReader = job->pdfReader;
  if (m_ocr && m_ocr->available()) {
    OcrEngine* ocr = m_ocr.get();
    options.recognise = [ocr](const QImage& page) { return ocr->recognise(page); };
  }
  if (m_word) {
    // The converter belongs to the reader's thread: the reading thread asks it
    // there and waits, giving up when the reading is dropped (a reader being
    // destroyed never answers).
    WordConverter* word = m_word;
    QPointer<DocumentReader> home(this);
    const std::atomic<bool>* cancelled = &job->cancelled;
    options.convertWord = [word, home, cancelled](const QString& doc, const QString& rtf) {
      struct Exchange {
        QSemaphore done;
        Result result = Result::failure(QStringLiteral("La conversion Word n'a pas abouti."));
      };
      auto exchange = std::make_shared<Exchange>();
      if (!home)
        return exchange->result;
      QMetaObject::invokeMethod(
          home.data(),
          [word, exchange, doc, rtf] {
            exchange->result = word->convertToRtf(doc, rtf);
            exchange->done.release();
          },
          Qt::QueuedConnection);
      while (!exchange->done.tryAcquire(1, 100))
        if (cancelled->load())
          return Result::failure(QStringLiteral("Lecture annulée."));
      return exchange->result;
    };
  }

  DocumentReading reading;
  reading.id = job->id;
  reading.path = job->path;
  const DocumentText text = ReadDocumentText(job->path, options);
  reading.status = text.status;
  reading.text = text.text;
  reading.ocrPages = text.ocrPages;
  if (text.status && !job->cancelled) {
    ReadingOptions readingOptions;
    readingOptions.today = job->today;
    readingOptions.firstNameKeys = job->directory->firstNameKeys();
    reading.identities = ExtractIdentities(text.text, readingOptions);
    reading.proposals = ProposePatientFolders(reading.identities, *job->directory);
  }
  if (job->cancelled)
    return;
  // Delivered on the reader's thread, and only if no later start or cancel
  // has dropped this reading meanwhile.
  QPointer<DocumentReader> self(this);
  QMetaObject::invokeMethod(
      this,
      [self, job, reading] {
        if (self && !job->cancelled && self->m_current == job) {
          self->m_current.reset();
          emit self->finished(reading);
        }
      },
      Qt::QueuedConnection);
}
