#pragma once

#include "core/common/result.h"
#include "core/filing/file_document.h"
#include "core/filing/filing_destination.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

struct AppContext;
struct ViewerHooks;
class ClipboardSource;
class FoundFoldersPanel;
class IdentityPanel;
class PatientFolderLookup;

// Said when Enter or btn_ranger asks to file with folders listed but none
// pointed at for this document.
inline const QString kPointAFolderFirst =
    QStringLiteral("Pointez d'abord dans la liste le dossier où ranger ce document.\r"
                   "(Ctrl+Entrée range dans le dossier de l'identité saisie.)");

// The two ways of filing the current document: into the folder pointed at in
// the found-folders list, or into the folder built from the identity (created
// when missing). Each settles its destination once, asks the guards' question
// when the destination may be another patient's, then asks the prefix dialog
// for the name; the header, the confirmation and the move all use that one
// destination.
class FilingController : public QObject {
  Q_OBJECT
public:
  FilingController(AppContext& context, ViewerHooks& hooks, ClipboardSource& clipboard,
                   IdentityPanel& identity, FoundFoldersPanel& folders, QObject* parent = nullptr);

  // The patient folders the guards look among: by default the folder index's
  // snapshot of the data folder.
  using LookupFactory = std::function<std::unique_ptr<PatientFolderLookup>(const QString& data)>;
  void setLookupFactory(LookupFactory factory) { m_lookup = std::move(factory); }
  // Where the checksums of patient folders are remembered between filings.
  void setChecksumCacheFolder(const QString& folder) { m_checksumCache = folder; }

public slots:
  void fileIntoPointedFolder();
  void createFolderAndFile();
  // Prepares the prefix dialog for the filing target and shows it modally;
  // returns when it closes.
  void askFileName();
  // Rebuilds the index of the target folder from the identity fields.
  void rebuildIndex();

public:
  // Files the current document into the identity's folder as Ctrl+Enter
  // does (the guards' question, then the prefix dialog), but for a document
  // set aside while another stays on screen: the viewer stays open and the
  // folder is not opened. The folder it went into, or empty when it was not
  // filed; a failure when the identity names no folder.
  Result fileAsideIntoIdentityFolder(QString* filedInto);

private:
  // The guards' question, when one is needed; the destination to file into,
  // or nothing when the user went back.
  std::optional<FilingDestination> settle(const FilingDestination& destination);
  void askFileName(const FilingDestination& destination);
  // Files the current document into the destination the given way and shows
  // the outcome; true when the document is in the folder. The folder is then
  // opened when the drop window's option says so and openFolder allows it.
  bool file(FilingWay way, const FilingDestination& destination, bool openFolder = true);
  void fileInto(FilingWay way, const FilingDestination& destination);
  IdentityFields identityFields() const;
  // A dropped document whose bytes are already in the destination folder is
  // named, and the user chooses: its copy to the trash, filed anyway, or
  // back to the document. True when the filing goes on.
  bool passesDuplicateCheck(const FilingDestination& destination);

  AppContext& m_context;
  ViewerHooks& m_hooks;
  ClipboardSource& m_clipboard;
  IdentityPanel& m_identity;
  FoundFoldersPanel& m_folders;
  LookupFactory m_lookup;
  QString m_checksumCache;
};

// The answers to a document already in the folder, the safe one last.
inline const QString kTrashTheCopy = QStringLiteral("Mettre cette copie à la corbeille");
inline const QString kFileAnyway = QStringLiteral("La classer quand même");
inline const QString kBackToDocument = QStringLiteral("Revenir au document");
