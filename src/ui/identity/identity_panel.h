#pragma once

#include "core/common/result.h"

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
  IdentityPanel(AppContext& context, ViewerHooks& hooks, ClipboardSource& clipboard,
                FoundFoldersPanel& folders, QWidget* parent = nullptr);
  ~IdentityPanel() override;

  QComboBox* nom() const { return m_nom; }
  QComboBox* prenom() const { return m_prenom; }
  DateField* ddn() const { return m_ddn; }
  QTimer* timer() const { return m_timer; }
  bool ledOn() const { return m_ledOn; }

  // The window's actions of category "PATIENT", for its menus.
  QAction* actionGet_NOM() const { return m_getNom; }
  QAction* actionGet_PRENOM() const { return m_getPrenom; }
  QAction* actionget_DDN() const { return m_getDdn; }
  QAction* actionGet_Le_NOM() const { return m_getLeNom; }
  QAction* actionPRENOMS_EDIT() const { return m_prenomsEdit; }

  // The first-name list, loaded and saved with the window's settings.
  QStringList firstNames() const;
  void setFirstNames(const QStringList& names);

  // The window's own cancel button and clipboard timer take the place of the
  // panel's when the panel goes into the viewer.
  void adoptCancelButton(QPushButton* button);
  void adoptTimer(QTimer* timer);

  // Builds PatientFolderName and PatientFolder from the fields, rewrites the
  // date field and shows the folder in the status bar. A name the folder rules
  // refuse leaves both empty, so nothing can be filed under a stale folder.
  Result CONSTRUIRE_DossierPatient();

public slots:
  void Get_NOM();
  void Get_PRENOM();
  void get_DDN();
  void Get_Le_NOM();
  void RAZ();
  void NOM_SAISIE();
  void PRENOMS_EDIT();
  void restorePreviousIdentity();
  void showHelp();
  void switchAutomaticReading();
  void stopAutomaticReading(); // Escape in the viewer: light off, timer stopped, NOM_SAISIE
  void Timer1Timer();

signals:
  void cancelRequested();        // btn_Cancel
  void createAndFileRequested(); // btn_CreerRanger, DOC_CreerRanger
  void firstNamesChanged();      // an entry added to or deleted from the first-name list

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void buildView();
  void buildActions();
  void NOMChange();
  void PRENOMChange();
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

  QComboBox* m_nom = nullptr;
  QComboBox* m_prenom = nullptr;
  DateField* m_ddn = nullptr;
  QToolButton* m_calendar = nullptr;
  QPushButton* m_le = nullptr;
  QToolButton* m_led = nullptr;
  QPushButton* m_cancel = nullptr;
  QPushButton* m_creerRanger = nullptr;
  QMenu* m_popupLe = nullptr;
  QMenu* m_popupPrenom = nullptr;
  QPointer<QTimer> m_timer;
  QAction* m_getNom = nullptr;
  QAction* m_getPrenom = nullptr;
  QAction* m_getDdn = nullptr;
  QAction* m_getLeNom = nullptr;
  QAction* m_prenomsEdit = nullptr;
  bool m_ledOn = true;
  bool m_reading = false; // a clipboard read, or its error message, is under way
};
