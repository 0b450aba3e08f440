#include "ui/filing/pending_index_retry.h"

#include "core/patients/pending_index_entries.h"
#include "ui/app_context.h"
#include "ui/prompter/prompter.h"

PendingIndexRetry::PendingIndexRetry(AppContext& context, QObject* parent)
    : QObject(parent), m_context(context) {
  m_timer.setInterval(IntervalMs);
  connect(&m_timer, &QTimer::timeout, this, &PendingIndexRetry::retryNow);
}

void PendingIndexRetry::start() {
  m_timer.start();
  retryNow();
}

void PendingIndexRetry::retryNow() {
  const QString& settingsFile = m_context.state.folders.settingsFile;
  if (settingsFile.isEmpty())
    return;
  PendingIndexEntries pending(settingsFile);
  if (pending.isEmpty())
    return;
  const PendingIndexEntries::Completion done = pending.complete();
  if (!done.status) {
    if (done.status.error() != m_lastError)
      m_context.prompter.error(done.status.error());
    m_lastError = done.status.error();
    return;
  }
  m_lastError.clear();
  for (const IndexEntry& entry : done.written)
    m_context.prompter.balloon(QStringLiteral("Index mis à jour"),
                               QStringLiteral("L'entrée de « %1 » est écrite dans l'index de %2.")
                                   .arg(entry.newName, entry.folder));
}
