#pragma once

#include "core/common/result.h"
#include "core/reading/patient_proposal.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>

class OcrEngine;
class WordConverter;

// What reading one document gave.
struct DocumentReading {
  quint64 id = 0; // the number start() returned
  QString path;
  Result status = Result::success();
  QString text;
  QList<IdentityCandidate> identities;
  QList<ProposedFolder> proposals; // best first, at most five
  int ocrPages = 0;
};

// Reads documents and proposes their patient off the window's thread: one
// reading thread, which owns the OCR engine (made once, kept for every page).
// A new start() cancels the reading under way; the result of a cancelled
// reading is never delivered. Results arrive by the finished() signal on the
// reader's own thread.
class DocumentReader : public QObject {
  Q_OBJECT
public:
  // `ocr` may be null (no OCR); it is used on the reading thread only.
  // `word` may be null (Word files unread); its conversions run on the
  // reader's own thread, whose event loop must be running, as the LibreOffice
  // converter needs.
  explicit DocumentReader(std::unique_ptr<OcrEngine> ocr, WordConverter* word = nullptr,
                          QObject* parent = nullptr);
  ~DocumentReader() override;

  // The patient folders proposals are made from. Safe to call at any time;
  // a reading under way keeps the list it started with.
  void setDirectory(std::shared_ptr<const PatientDirectory> directory);
  void setPdfReader(const QString& program) { m_pdfReader = program; }
  void setToday(const QDate& today) { m_today = today; }

  // Starts reading `path`; returns the number finished() will carry.
  quint64 start(const QString& path);
  // Drops the reading under way, if any: nothing will be delivered for it.
  void cancel();

signals:
  void finished(const DocumentReading& reading);

private:
  struct Job;
  void run(const std::shared_ptr<Job>& job);

  QThread m_thread;
  QObject* m_worker = nullptr; // lives on m_thread, runs the jobs in order
  std::shared_ptr<OcrEngine> m_ocr;
  WordConverter* m_word = nullptr;
  std::shared_ptr<const PatientDirectory> m_directory;
  QString m_pdfReader;
  QDate m_today;
  std::shared_ptr<Job> m_current;
  std::atomic<quint64> m_lastId{0};
};

Q_DECLARE_METATYPE(DocumentReading)
