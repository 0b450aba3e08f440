#pragma once

#include "ui/maintenance/merge_drop_bar.h"

#include <QObject>
#include <QStringList>

#include <functional>

struct AppContext;
class ConsoleSink;
class FolderCopyProcess;
class QListWidget;

// Merging two patient folders by dragging an entry of the found-folders list
// onto another: the bar while the drag moves over the list, then on the drop
// the two questions, the copy (all but the source's index) as a child
// process streaming into the console strip, and once the copy has ended and
// been checked, the source to the trash, or only its index when the source
// is kept. A copy that fails leaves the source exactly as it was. Nothing
// here waits for the copy.
class FolderMergeController : public QObject {
  Q_OBJECT
public:
  // refresh reruns the list's search once a source folder has gone.
  FolderMergeController(AppContext& context, QListWidget* list, ConsoleSink& console,
                        std::function<void()> refresh);
  ~FolderMergeController() override;

  // The copy program; tests put another one in its place.
  void setCopyProgram(const QString& program) { m_program = program; }

  bool isMerging() const { return m_merging; }
  const MergeDropBar& dragState() const { return m_drag; }

  // A drop at a point of the list's viewport (dropAt): the entries
  // are taken now, the merge runs once the drop has returned to the drag.
  void dropAt(const QPoint& viewportPos);

signals:
  // The merge attempt started by a drop is over, whatever became of it.
  void mergeEnded();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  enum class Answer { Pending, Keep, Destroy };

  void runMerge(const DropResult& drop);
  void copyLine(const QString& line);
  void copyFinished(bool normalExit, int exitCode);
  void finishIfReady();
  void end();

  AppContext& m_context;
  QListWidget* m_list;
  // Kept apart from the list: while the list is taken down its events still
  // pass here, when asking the list for its viewport is no longer allowed.
  QWidget* m_viewport = nullptr;
  ConsoleSink& m_console;
  std::function<void()> m_refresh;
  FolderCopyProcess* m_copy = nullptr;
  QString m_program;
  MergeDropBar m_drag;

  // The merge under way.
  bool m_merging = false;
  bool m_copyEnded = false;
  bool m_normalExit = false;
  int m_exitCode = 0;
  Answer m_answer = Answer::Pending;
  QString m_sourcePath;
  QString m_targetPath;
  QStringList m_errorLines;
};
