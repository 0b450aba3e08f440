/*
 * Retries the index entries kept in the pending store beside the settings file: once when start is
 * called, then through retryNow on each tick of a 15-second timer. Each entry written is announced
 * in a balloon. An error is shown only when it differs from the previous one, which m_lastError
 * keeps across ticks.
 */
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
  // Entries an earlier session could not complete are said once at the
  // start, so that none waits unseen.
  if (const int waiting = retryNow(); waiting > 0)
    m_context.prompter.balloon(
        QStringLiteral("Index en attente"),
        QStringLiteral("%1 entrée(s) d'index attendent encore de pouvoir être écrites (%2).")
            .arg(waiting)
            .arg(PendingIndexEntries(m_context.state.folders.settingsFile).path()));
}

int PendingIndexRetry::retryNow() {
  const QString& settingsFile = m_context.state.folders.settingsFile;
  // With no settings file there is no pending store to read, so nothing is counted as waiting.
  if (settingsFile.isEmpty())
    return 0;
  PendingIndexEntries pending(settingsFile);
  if (pending.isEmpty())
    return 0;
  const PendingIndexEntries::Completion done = pending.complete();
  if (!done.status) {
    if (done.status.error() != m_lastError)
      m_context.prompter.error(done.status.error());
    m_lastError = done.status.error();
    return done.stillPending;
  }
  // A success forgets the last error, so the same failure coming back later is shown again.
  m_lastError.clear();
  for (const DatedIndexEntry& entry : done.written)
    m_context.prompter.balloon(QStringLiteral("Index mis à jour"),
                               QStringLiteral("L'entrée de « %1 » est écrite dans l'index de %2.")
                                   .arg(entry.entry.documentName, entry.folder));
  return done.stillPending;
}
