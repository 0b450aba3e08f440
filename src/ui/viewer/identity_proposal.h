#pragma once

#include "core/patients/patient_index.h"
#include "core/reading/patient_proposal.h"
#include "platform/reading/proposal_reader.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

struct AppContext;
class FoundFoldersPanel;
class IdentityPanel;
class LeftColumn;
class QLineEdit;
class ViewerWindow;

// The patient proposed from the shown document's own text. Each document
// shown is read in the background; when its proposal comes, and only if the
// secretary has put nothing into the identity fields or the found-folders
// list since the document came, the best candidate fills surname, first name
// and date of birth, each tinted and with the label "Proposé d'après le
// document" until she edits that field (it is hers then) or files. The
// proposed folders head the found-folders list; a new folder proposed shows
// apart. Nothing is filed by the proposal itself: filing still goes through
// the guards, the prefix dialog and the confirmation. A proposal for a
// document no longer shown is dropped.
class IdentityProposal : public QObject {
  Q_OBJECT
public:
  enum class Field { Surname, FirstName, BirthDate };

  // `reader` may be null: nothing is read, nothing proposed.
  IdentityProposal(AppContext& context, IdentityPanel& identity, FoundFoldersPanel& folders,
                   std::unique_ptr<ProposalReader> reader, QObject* parent = nullptr);
  ~IdentityProposal() override;

  // A new document is coming in: the former one's reading and marks go.
  void documentArriving();
  // The document shown is read: a file, or a text at hand (a pasted note).
  void readFile(const QString& path);
  void readText(const QString& text);
  // Nothing to read in what is shown (a clip): any reading under way goes.
  void readNothing();
  // The identity is taken as it stands (a filing starts): the marks go.
  void accept();

  // Whether the field still holds the proposal, untouched by the user.
  bool isProposed(Field field) const { return m_marks[index(field)].marked; }
  // The label shown while any field holds the proposal.
  QLabel* label() const { return m_label; }
  // What choosing the proposed new folder starts once its identity is in the
  // fields: the create-and-file command, with its questions.
  void setCreateAndFile(std::function<void()> createAndFile) {
    m_createAndFile = std::move(createAndFile);
  }

signals:
  // The current document's reading arrived (its text, OCR included).
  void documentRead(const DocumentReading& reading);

private:
  struct Mark {
    bool marked = false;
    QString proposed;    // the text put in by the proposal
    QString formerStyle; // the field's style sheet before the tint
  };
  static int index(Field field) { return int(field); }

  void takeReading(const DocumentReading& reading);
  bool secretaryHasStarted() const;
  void fill(const IdentityFields& fields);
  void setMarked(Field field, bool marked);
  void fieldChanged(Field field);
  void userEdited(Field field);
  void chooseNewFolder();
  QLineEdit* editOf(Field field) const;
  QString textOf(Field field) const;
  bool sameText(Field field, const QString& a, const QString& b) const;

  AppContext& m_context;
  IdentityPanel& m_identity;
  FoundFoldersPanel& m_folders;
  std::unique_ptr<ProposalReader> m_reader;
  QPointer<QLabel> m_label;
  std::function<void()> m_createAndFile;
  quint64 m_expected = 0;     // the reading of the document shown; 0: none awaited
  bool m_userTouched = false; // the secretary changed a field or the list since the document came
  bool m_filling = false;
  std::array<Mark, 3> m_marks;
  std::optional<ProposedFolder> m_newFolder;
};

// Puts the proposal into the viewer: reads each document as it is shown,
// drops the reading when the next comes, shows a picture's text for the
// capture keys, and takes the marks away when a filing starts. The label
// goes under the identity entry.
IdentityProposal* InstallIdentityProposal(ViewerWindow& viewer, LeftColumn& column,
                                          AppContext& context,
                                          std::unique_ptr<ProposalReader> reader);
