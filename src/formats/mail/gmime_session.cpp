/*
 * Calls g_mime_init at most once per process, guarded across threads.
 */
#include "formats/mail/gmime_session.h"

#include "formats/mail/gmime_include.h"

#include <mutex>

void EnsureGMimeReady() {
  static std::once_flag once;
  std::call_once(once, [] { g_mime_init(); });
}
