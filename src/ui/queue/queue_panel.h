#pragma once

#include <QFrame>

class DocumentIntake;
class DocumentQueue;
class QLabel;
class QListWidget;
class ViewerWindow;

// Where the viewer says which document of a batch is on screen ("document 3
// sur 12") and lists the ones waiting. Hidden while no batch is under way.
class QueuePanel : public QFrame {
  Q_OBJECT
public:
  explicit QueuePanel(QWidget* parent = nullptr);

  void showQueue(const DocumentQueue& queue);

  QLabel* positionLabel() const { return m_position; }
  QListWidget* waitingList() const { return m_waiting; }

private:
  QLabel* m_position = nullptr;
  QListWidget* m_waiting = nullptr;
};

// The queue of the intake shown in the viewer's left column, and the next
// document brought each time the viewer closes.
QueuePanel* AttachQueueToViewer(DocumentIntake& intake, ViewerWindow& viewer);
