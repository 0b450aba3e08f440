/*
 * Shows a DocumentQueue in the viewer's left column. AttachQueueToViewer places a QueuePanel there
 * and refreshes it from the intake on every queueChanged. showQueue turns the queue into a
 * position line and a list of the waiting file names.
 */
#include "ui/queue/queue_panel.h"

#include "core/intake/intake.h"
#include "core/queue/document_queue.h"
#include "ui/drop/document_intake.h"
#include "ui/viewer/viewer_window.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

QueuePanel::QueuePanel(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("QueuePanel"));
  setFrameShape(QFrame::StyledPanel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  m_position = new QLabel(this);
  m_position->setObjectName(QStringLiteral("QueuePosition"));
  QFont bold = m_position->font();
  bold.setBold(true);
  m_position->setFont(bold);
  m_waiting = new QListWidget(this);
  m_waiting->setObjectName(QStringLiteral("QueueWaiting"));
  m_waiting->setToolTip(QStringLiteral("Les documents qui attendent leur tour"));
  m_waiting->setFocusPolicy(Qt::NoFocus); // Tab goes from field to field, not here
  m_waiting->setMaximumHeight(110);
  layout->addWidget(m_position);
  layout->addWidget(m_waiting);
  hide();
}

void QueuePanel::showQueue(const DocumentQueue& queue) {
  const int waiting = int(queue.waiting().size());
  // Position 3 of 12 gives the position text. With nothing current and 2 waiting, the label reads
  // "2 documents en attente". A batch of one current document, or an empty queue, leaves the label
  // empty.
  if (queue.position() > 0 && queue.total() > 1)
    m_position->setText(QueuePositionText(queue.position(), queue.total()));
  else if (!queue.current() && waiting > 0)
    m_position->setText(waiting == 1 ? QStringLiteral("1 document en attente")
                                     : QStringLiteral("%1 documents en attente").arg(waiting));
  else
    m_position->clear();
  m_waiting->clear();
  for (const QueuedDocument& document : queue.waiting())
    m_waiting->addItem(FileNamePart(document.path));
  m_waiting->setVisible(waiting > 0);
  // An empty label hides the whole panel, the waiting list included.
  setVisible(!m_position->text().isEmpty());
}

QueuePanel* AttachQueueToViewer(DocumentIntake& intake, ViewerWindow& viewer) {
  auto* panel = new QueuePanel(viewer.leftColumnFrame());
  viewer.leftColumnLayout()->addWidget(panel);
  QObject::connect(&intake, &DocumentIntake::queueChanged, panel,
                   [panel, &intake] { panel->showQueue(intake.queue()); });
  QObject::connect(&viewer, &ViewerWindow::closed, &intake, &DocumentIntake::viewerClosed);
  // This first showQueue makes the panel match the queue before the first queueChanged arrives.
  panel->showQueue(intake.queue());
  return panel;
}
