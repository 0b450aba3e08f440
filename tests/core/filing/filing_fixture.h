#pragma once

#include "core/files/file_operations.h"
#include "core/filing/file_document.h"
#include "core/filing/filing_journal.h"
#include "core/patients/patient_index.h"
#include "test_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

// A practice for filing tests: a data folder, an inbox the documents are
// dropped from, the desk's journal, and the clock of the filings (even
// seconds: folder times keep two-second steps).
struct Practice {
  static inline const QString kFolderName = QStringLiteral("DUPONT MARIE 01-02-1985");
  static inline const QByteArray kScan = "%PDF-1.4 scan of a letter";
  static inline const QByteArray kNote = "{\\rtf1\\ansi note coll\\'e9e\\par}";
  static inline const QDateTime kDropped{QDate(2020, 5, 6), QTime(7, 8, 10)};
  static inline const QDateTime kFolderTime{QDate(2023, 1, 2), QTime(3, 4, 6)};

  QTemporaryDir root;
  QString data = root.filePath(QStringLiteral("DATA"));
  QString folder = data + QLatin1Char('/') + kFolderName;
  QString inbox = root.filePath(QStringLiteral("INBOX"));
  ManualClock clock{QDateTime(QDate(2024, 12, 14), QTime(9, 5, 4))};
  FilingJournal journal{root.filePath(QStringLiteral("journal")),
                        JournalDesk{QStringLiteral("poste1"), QStringLiteral("secretaire")}};

  Practice() {
    QDir().mkpath(data);
    QDir().mkpath(inbox);
  }

  // The patient's folder as an earlier day left it: a letter and its index.
  void existingFolder() {
    QDir().mkpath(folder);
    WriteFile(folder + QStringLiteral("/EARLIER.PDF"), "an earlier letter");
    const IndexEntry earlier{
        {QStringLiteral("DUPONT"), QStringLiteral("MARIE"), QStringLiteral("01/02/1985")},
        QStringLiteral("LABO"),
        QStringLiteral("EARLIER.PDF")};
    QVERIFY(WritePatientIndex(folder, earlier, QDateTime(QDate(2024, 11, 3), QTime(8, 0, 0))).ok());
    QVERIFY(SetModificationTime(folder, kFolderTime));
  }

  // A document of `dir` (the inbox by default), last changed long ago.
  QString drop(const QString& name, const QByteArray& bytes = kScan,
               QString dir = QString()) const {
    const QString path = (dir.isEmpty() ? inbox : dir) + QLatin1Char('/') + name;
    WriteFile(path, bytes);
    QFile file(path);
    file.open(QIODevice::ReadWrite);
    file.setFileTime(kDropped, QFileDevice::FileModificationTime);
    return path;
  }

  FilingRequest request(FilingWay way, DocumentSource source, const QString& name,
                        const QString& documentPath = QString()) const {
    FilingRequest r;
    r.way = way;
    r.source = source;
    r.documentPath = documentPath;
    if (source == DocumentSource::PastedText)
      r.pastedRtf = kNote;
    r.dataFolder = data;
    r.patientFolder = folder;
    r.fileName = name;
    r.identity = {QStringLiteral("DUPONT"), QStringLiteral("MARIE"), QStringLiteral("01/02/1985")};
    r.prefix = QStringLiteral("ECHO");
    return r;
  }

  QString index() const { return PatientIndexPath(folder); }
};

// Every file and folder under `dir` with the bytes of each file: two equal
// trees hold the same names and the same bytes.
inline QMap<QString, QByteArray> Tree(const QString& dir) {
  QMap<QString, QByteArray> tree;
  QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString name = QDir(dir).relativeFilePath(path);
    tree[name] = it.fileInfo().isDir() ? QByteArray("<folder>") : ReadFile(path);
  }
  return tree;
}
