#pragma once

#include "core/common/result.h"
#include "core/queue/document_queue.h"

#include <QHash>
#include <QSet>
#include <QString>

// The watched inbox (a scanner's output folder, a network drop folder), as
// one desk sees it. A file joins this desk's queue once it is complete: the
// same size and time at two looks in a row, and no process of this computer
// holding it open for writing. It is then claimed by renaming it into this
// desk's own sub-folder of the inbox, `.quorvane-<desk>/`: a rename is atomic,
// so of several desks watching the same inbox exactly one takes each file.
class InboxClaimer {
public:
  InboxClaimer(const QString& inbox, const QString& deskName);

  const QString& inbox() const { return m_inbox; }
  QString claimFolder() const;

  // One look at the inbox: the files found complete now, claimed by this desk.
  QList<QueuedDocument> poll();

  // Files already in this desk's sub-folder (claimed by a former session
  // whose queue was lost), to be queued again.
  QList<QueuedDocument> claimedEarlier() const;

  // A file this desk gave back is left to the other desks for as long as it
  // stays unchanged.
  void leaveAlone(const QString& inboxPath);

private:
  struct Look {
    qint64 size = -1;
    qint64 modifiedMs = 0;
    bool operator==(const Look&) const = default;
  };
  QString m_inbox;
  QString m_desk;
  QHash<QString, Look> m_lastLook;
  QHash<QString, Look> m_leftAlone;
};

// The sub-folder of the inbox where a desk keeps the files it took.
QString ClaimFolderOf(const QString& inbox, const QString& deskName);

// Renames the inbox file into the claim folder, never over a file there.
// Fails when another desk took it first (it is no longer in the inbox).
Result ClaimFile(const QString& inboxPath, const QString& claimFolder, QString* claimedPath);

// Puts a claimed file back into the inbox, under its former name or, when a
// new file took that name meanwhile, a free one beside it (`backPath`).
Result GiveBackToInbox(const QueuedDocument& document, QString* backPath = nullptr);
