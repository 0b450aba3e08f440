#pragma once

#include <QDialog>

#include <functional>

struct AppContext;
class QLineEdit;
class QTableWidget;
class QToolButton;

// The options dialog: the working root folder, the folders and files that
// follow from it, and Apply. Created once at start, shown without being modal.
class Tfrm_OPTIONS : public QDialog {
  Q_OBJECT
public:
  explicit Tfrm_OPTIONS(AppContext& context, QWidget* parent = nullptr);

  // Creation: the folder field takes DOS_ROOT, which derives the other folders.
  void FormCreate();

  // Run after a successful Apply: the prefix dialog reloads its lists from
  // the new DOS_CONF.
  void setAfterApply(std::function<void()> hook) { m_afterApply = std::move(hook); }

  QString rowKey(int row) const;
  QString rowValue(int row) const;

public slots:
  void JvDirectoryEdit1Change(const QString& text);
  void ValueListEditor1SelectCell(int row);
  void ValueListEditor1DblClick();
  void BitBtn2Click(); // &Ouvrir
  void BitBtn3Click(); // &Appliquer
  void browseFolder();

protected:
  void done(int result) override;

private:
  void setRow(int row, const QString& key, const QString& value);
  void FormClose();

  AppContext& m_context;
  std::function<void()> m_afterApply;
  QLineEdit* m_folder = nullptr;
  QToolButton* m_browse = nullptr;
  QTableWidget* m_list = nullptr;
  QLineEdit* m_path = nullptr;
};
