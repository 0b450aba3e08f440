#pragma once

#include "core/common/result.h"
#include "core/patients/patient_index.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

struct AppContext;
struct ViewerHooks;
class ClipboardSource;
class DateField;
class FoundFoldersPanel;
class QAction;
class QComboBox;
class QMenu;
class QPushButton;
class QToolButton;

// "Saisie Identité": surname, first name and date of birth of the patient the
// shown document belongs to, with the ways to fill them quickly (capture from
// the document, the clipboard read once a second, particles, initials, the
// previous identity). The texts of the three fields are the identity the
// folder name, the index and the filing read.
class IdentityPanel : public QWidget {
  Q_OBJECT
public:
  // The window's clipboard timer drives the automatic reading from now on,
  // and its cancel button takes its place among the panel's buttons.
  IdentityPanel(AppContext& context, ViewerHooks& hooks, ClipboardSource& clipboard,
                FoundFoldersPanel& folders, QTimer& clipboardTimer, QPushButton& cancelButton,
                QWidget* parent = nullptr);
  ~IdentityPanel() override;

  QComboBox* surnameBox() const { return m_surname; }
  QComboBox* firstNameBox() const { return m_firstName; }
  DateField* birthDateField() const { return m_birthDate; }
  QTimer* timer() const { return m_timer; }
  bool automaticReadingOn() const { return m_automaticReading; }

  // The window's actions of category "PATIENT", for its menus.
  QAction* captureSurnameAction() const { return m_captureSurname; }
  QAction* captureFirstNameAction() const { return m_captureFirstName; }
  QAction* captureBirthDateAction() const { return m_captureBirthDate; }
  QAction* captureSurnameWithLeAction() const { return m_captureSurnameWithLe; }
  QAction* editFirstNamesAction() const { return m_editFirstNames; }

  // The first-name list, loaded and saved with the window's settings.
  QStringList firstNames() const;
  void setFirstNames(const QStringList& names);

  // Builds target.folderName and target.folder from the fields, rewrites the
  // date field and shows the folder in the status bar. A name the folder rules
  // refuse leaves both empty, so nothing can be filed under a stale folder.
  Result buildPatientFolder();
  // The fields take the identity as it goes into a folder's name (a filing
  // normalised it); no search runs.
  void showNormalisedIdentity(const IdentityFields& identity);

public slots:
  void captureSurname();
  void captureFirstName();
  void captureBirthDate();
  void captureSurnameWithLe();
  void clearIdentity();
  void restartSurname();
  void editFirstNames();
  void restorePreviousIdentity();
  void showHelp();
  void switchAutomaticReading();
  void stopAutomaticReading(); // Escape in the viewer: light off, timer stopped, restartSurname
  void readClipboardTick();

signals:
  void createAndFileRequested(); // btn_CreerRanger, createFolderAndFile
  void firstNamesChanged();      // an entry added to or deleted from the first-name list

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void buildView();
  void buildActions();
  void surnameChanged();
  void firstNameChanged();
  void leaveSurname();
  void leaveFirstName();
  void addLe();
  void addParticle(const QString& particle);
  void firstNameInitial(const QString& letter);
  void deleteFirstName();
  void pasteIntoSurname();
  void pasteIntoFirstName();
  void pasteIntoDate();
  void setLed(bool on);
  QString selectedText() const;
  bool dropFromText(QObject* watched, QEvent* event);

  AppContext& m_context;
  ViewerHooks& m_hooks;
  ClipboardSource& m_clipboard;
  FoundFoldersPanel& m_folders;

  QComboBox* m_surname = nullptr;
  QComboBox* m_firstName = nullptr;
  DateField* m_birthDate = nullptr;
  QToolButton* m_calendar = nullptr;
  QPushButton* m_le = nullptr;
  QToolButton* m_led = nullptr;
  QPushButton* m_cancel = nullptr;
  QPushButton* m_createAndFile = nullptr;
  QMenu* m_particleMenu = nullptr;
  QMenu* m_firstNameMenu = nullptr;
  QPointer<QTimer> m_timer;
  QAction* m_captureSurname = nullptr;
  QAction* m_captureFirstName = nullptr;
  QAction* m_captureBirthDate = nullptr;
  QAction* m_captureSurnameWithLe = nullptr;
  QAction* m_editFirstNames = nullptr;
  bool m_automaticReading = true;
  bool m_reading = false; // a clipboard read, or its error message, is under way
};
