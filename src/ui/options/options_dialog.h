#pragma once

#include "core/config/folder_layout.h"

#include <QDialog>

#include <functional>

struct AppContext;
class QLineEdit;
class QTableWidget;
class QToolButton;

// The options dialog: the working root folder, the folders and files that
// follow from it, and Apply. Created once at start, shown without being modal.
class OptionsDialog : public QDialog {
  Q_OBJECT
public:
  explicit OptionsDialog(AppContext& context, QWidget* parent = nullptr);

  // Creation: the folder field takes folders.root, which derives the other
  // folders, in force from then on.
  void loadRootFolder();

  // The folders derived from the root typed or picked, shown in the list;
  // they come into force only when applied.
  const RootFolders& typedFolders() const { return m_typed; }

  // Shows the dialog in front of the window it is opened from, which keeps
  // it above itself.
  void showFrom(QWidget* opener);

  // Run after a successful Apply: the prefix dialog reloads its lists from
  // the new folders.conf, the inbox watch follows the folder saved.
  void setAfterApply(std::function<void()> hook) { m_afterApply = std::move(hook); }

  QString rowKey(int row) const;
  QString rowValue(int row) const;

public slots:
  void rootFolderChanged(const QString& text);
  void selectRow(int row);
  void openSelectedRow();
  void openSelectedFolder(); // &Ouvrir
  void apply();              // &Appliquer
  void browseFolder();

protected:
  void done(int result) override;

private:
  void setRow(int row, const QString& key, const QString& value);
  void saveOnClose();
  // Asks before the documents go to a data folder that does not exist (it is
  // made once the user agrees) or that holds no patient folder. False when
  // the user said no or the folders could not be made.
  bool agreeToDataFolder(const RootFolders& layout);

  AppContext& m_context;
  std::function<void()> m_afterApply;
  QLineEdit* m_folder = nullptr;
  QToolButton* m_browse = nullptr;
  QTableWidget* m_list = nullptr;
  QLineEdit* m_path = nullptr;
  RootFolders m_typed;
  bool m_loading = false;       // the creation's fill, which puts the folders in force
  QLineEdit* m_inbox = nullptr; // the watched inbox, saved by Apply
};
