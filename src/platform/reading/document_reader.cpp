/*
 * Runs document readings on a dedicated thread through a worker object. start() and startText()
 * fill a Job with the reader's current settings, cancel the previous job and queue run() on the
 * worker; run() gets the text, its identities and proposals, then queues the result back to the
 * reader's thread, where it is emitted only if that job is still the current one. The job's atomic
 * flag is how the reader's thread stops a reading under way.
 */
#include "platform/reading/document_reader.h"

#include "core/patients/folder_snapshot.h"
#include "formats/text/document_text.h"
#include "platform/ocr/ocr_engine.h"
#include "platform/word/word_converter.h"

#include <QMetaObject>
#include <QPointer>
#include <QSemaphore>

// Shared by the reader's thread and the reading thread; every field but cancelled is set before
// the job is queued and only read afterwards.
struct DocumentReader::Job {
  quint64 id = 0;
  QString path;
  QString text; // read from no file when `givenText` is set
  bool givenText = false;
  std::shared_ptr<const PatientDirectory> directory;
  std::shared_ptr<const FolderSnapshot> folders; // when set, takes the directory's place
  QString pdfReader;
  QDate today;
  std::atomic<bool> cancelled{false};
};

DocumentReader::DocumentReader(std::unique_ptr<OcrEngine> ocr, WordConverter* word, QObject* parent)
    : ProposalReader(parent), m_ocr(std::move(ocr)), m_word(word),
      m_directory(std::make_shared<PatientDirectory>()) {
  // Registered so that DocumentReading can travel through queued calls and signals.
  qRegisterMetaType<DocumentReading>();
  m_thread.setObjectName(QStringLiteral("document reading"));
  // Parentless so that it can be moved to the thread; it is deleted once the thread's loop ends.
  m_worker = new QObject;
  m_worker->moveToThread(&m_thread);
  connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
  m_thread.start();
}

DocumentReader::~DocumentReader() {
  // Cancel first so that a reading under way stops early, then wait for the thread, whose end
  // deletes the worker.
  cancel();
  m_thread.quit();
  m_thread.wait();
}

void DocumentReader::setDirectory(std::shared_ptr<const PatientDirectory> directory) {
  // A null directory becomes an empty one, so a job always has a directory; the snapshot is
  // dropped so that this directory is the one used again.
  m_directory = directory ? std::move(directory) : std::make_shared<PatientDirectory>();
  m_folders.reset();
}

void DocumentReader::setFolders(std::shared_ptr<const FolderSnapshot> folders) {
  m_folders = std::move(folders);
}

quint64 DocumentReader::start(const QString& path) {
  auto job = std::make_shared<Job>();
  job->path = path;
  return startJob(job);
}

quint64 DocumentReader::startText(const QString& text) {
  auto job = std::make_shared<Job>();
  job->text = text;
  job->givenText = true;
  return startJob(job);
}

std::shared_ptr<const PatientDirectory> DocumentReader::directoryOf(const Job& job) {
  if (!job.folders)
    return job.directory;
  // Thousands of names are prepared here, off the window's thread, and only
  // again when the folder index has a newer snapshot.
  if (m_directoryFrom != job.folders) {
    m_directoryOfFolders =
        std::make_shared<PatientDirectory>(job.folders->match(QStringLiteral("*")).names());
    m_directoryFrom = job.folders;
  }
  return m_directoryOfFolders;
}

quint64 DocumentReader::startJob(const std::shared_ptr<Job>& job) {
  cancel();
  job->id = ++m_lastId;
  job->directory = m_directory;
  job->folders = m_folders;
  job->pdfReader = m_pdfReader;
  // The date is fixed when the job starts, so a reading that crosses midnight keeps the day it
  // began on.
  job->today = m_today.isValid() ? m_today : QDate::currentDate();
  m_current = job;
  // Queued on the worker, so jobs run one after another, in start order, on the reading thread.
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
  // A job cancelled while still waiting in the queue is skipped without reading.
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
      // Shared so that the queued call can still write its result after this side has stopped
      // waiting.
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
      // Waits in 100 ms steps, checking the cancel flag between them.
      while (!exchange->done.tryAcquire(1, 100))
        if (cancelled->load())
          return Result::failure(QStringLiteral("Lecture annulée."));
      return exchange->result;
    };
  }

  DocumentReading reading;
  reading.id = job->id;
  reading.path = job->path;
  if (job->givenText) {
    reading.text = job->text;
  } else {
    const DocumentText text = ReadDocumentText(job->path, options);
    reading.status = text.status;
    reading.text = text.text;
    reading.ocrPages = text.ocrPages;
  }
  // A failed read or a cancelled job yields no identities and no proposals.
  if (reading.status && !job->cancelled) {
    const std::shared_ptr<const PatientDirectory> directory = directoryOf(*job);
    ReadingOptions readingOptions;
    readingOptions.today = job->today;
    readingOptions.firstNameKeys = directory->firstNameKeys();
    reading.identities = ExtractIdentities(reading.text, readingOptions);
    reading.proposals = ProposePatientFolders(reading.identities, *directory);
  }
  if (job->cancelled)
    return;
  // Delivered on the reader's thread, and only if no later start or cancel
  // has dropped this reading meanwhile.
  QPointer<DocumentReader> self(this);
  QMetaObject::invokeMethod(
      this,
      [self, job, reading] {
        // self guards against a reader already destroyed; m_current == job drops a result
        // overtaken by a later start.
        if (self && !job->cancelled && self->m_current == job) {
          self->m_current.reset();
          emit self->finished(reading);
        }
      },
      Qt::QueuedConnection);
}
