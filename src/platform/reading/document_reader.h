#pragma once

#include "platform/reading/proposal_reader.h"

#include <QThread>

#include <atomic>
#include <memory>

class OcrEngine;
class WordConverter;

// Reads documents and proposes their patient off the window's thread: one
// reading thread, which owns the OCR engine (made once, kept for every page).
// A new start() cancels the reading under way; the result of a cancelled
// reading is never delivered. Results arrive by the finished() signal on the
// reader's own thread.
class DocumentReader final : public ProposalReader {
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
  // The same, from the folder index's snapshot: the directory is prepared on
  // the reading thread, once per snapshot, and replaces setDirectory's.
  void setFolders(std::shared_ptr<const FolderSnapshot> folders) override;
  void setPdfReader(const QString& program) { m_pdfReader = program; }
  void setToday(const QDate& today) { m_today = today; }

  // Starts reading `path`; returns the number finished() will carry.
  quint64 start(const QString& path) override;
  // Proposes from a text already at hand (a pasted note), nothing to read.
  quint64 startText(const QString& text) override;
  // Drops the reading under way, if any: nothing will be delivered for it.
  void cancel() override;

private:
  struct Job;
  quint64 startJob(const std::shared_ptr<Job>& job);
  void run(const std::shared_ptr<Job>& job);
  std::shared_ptr<const PatientDirectory> directoryOf(const Job& job);

  QThread m_thread;
  QObject* m_worker = nullptr; // lives on m_thread, runs the jobs in order
  std::shared_ptr<OcrEngine> m_ocr;
  WordConverter* m_word = nullptr;
  std::shared_ptr<const PatientDirectory> m_directory;
  std::shared_ptr<const FolderSnapshot> m_folders;
  // Used on the reading thread only: the directory last made from a snapshot.
  std::shared_ptr<const FolderSnapshot> m_directoryFrom;
  std::shared_ptr<const PatientDirectory> m_directoryOfFolders;
  QString m_pdfReader;
  QDate m_today;
  std::shared_ptr<Job> m_current;
  std::atomic<quint64> m_lastId{0};
};
