#pragma once

#include "core/common/result.h"
#include "core/filing/file_document.h"

#include <QObject>

struct AppContext;
struct ViewerHooks;
class ClipboardSource;
class FoundFoldersPanel;
class IdentityPanel;

// The two ways of filing the current document: into the folder picked in the
// found-folders list, or into the folder built from the identity (created
// when missing). Both ask the prefix dialog for the name first.
class FilingController : public QObject {
  Q_OBJECT
public:
  FilingController(AppContext& context, ViewerHooks& hooks, ClipboardSource& clipboard,
                   IdentityPanel& identity, FoundFoldersPanel& folders, QObject* parent = nullptr);

public slots:
  void fileIntoPointedFolder();
  void createFolderAndFile();
  // Prepares the prefix dialog and shows it modally; returns when it closes.
  void askFileName();
  // Rebuilds the index of the target folder from the identity fields.
  void rebuildIndex();

public:
  // Files the current document into target.folder the given way and shows
  // the outcome; true when the document is in the folder. The folder is then
  // opened when the drop window's option says so and openFolder allows it.
  bool file(FilingWay way, bool openFolder = true);

private:
  IdentityFields identityFields() const;

  AppContext& m_context;
  ViewerHooks& m_hooks;
  ClipboardSource& m_clipboard;
  IdentityPanel& m_identity;
  FoundFoldersPanel& m_folders;
};
