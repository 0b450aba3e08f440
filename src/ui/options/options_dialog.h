#pragma once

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

  // Creation: the folder field takes folders.root, which derives the other folders.
  void loadRootFolder();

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

  AppContext& m_context;
  std::function<void()> m_afterApply;
  QLineEdit* m_folder = nullptr;
  QToolButton* m_browse = nullptr;
  QTableWidget* m_list = nullptr;
  QLineEdit* m_path = nullptr;
  QLineEdit* m_inbox = nullptr; // the watched inbox, saved by Apply
};
