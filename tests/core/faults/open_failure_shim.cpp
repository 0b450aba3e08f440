// Loaded with LD_PRELOAD into a test: fails chosen opens of one file with an
// I/O error, as a network share or a bad sector does now and then. Inert
// until the test arms it through FailOpens (found with dlsym).
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>

namespace {

std::mutex g_mutex;
std::string g_path;
int g_skip = 0;
int g_fail = 0;
std::atomic<int> g_failed{0};

// Whether this open of `path` must fail: the first `skip` opens of the armed
// file go through, the next `fail` ones fail.
bool mustFail(const char* path) {
  if (!path)
    return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_fail <= 0 || g_path != path)
    return false;
  if (g_skip > 0) {
    --g_skip;
    return false;
  }
  --g_fail;
  ++g_failed;
  return true;
}

template <typename F> F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

mode_t modeOf(int flags, va_list args) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, int)) : 0;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void QuorvaneFailOpens(const char* path, int skip,
                                                              int fail) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_path = path ? path : "";
  g_skip = skip;
  g_fail = fail;
}

__attribute__((visibility("default"))) int QuorvaneFailedOpens() {
  return g_failed.load();
}

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  if (mustFail(path)) {
    errno = EIO;
    return -1;
  }
  static auto real = next<int (*)(const char*, int, ...)>("open");
  return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  if (mustFail(path)) {
    errno = EIO;
    return -1;
  }
  static auto real = next<int (*)(const char*, int, ...)>("open64");
  return real(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  if (mustFail(path)) {
    errno = EIO;
    return -1;
  }
  static auto real = next<int (*)(int, const char*, int, ...)>("openat");
  return real(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  if (mustFail(path)) {
    errno = EIO;
    return -1;
  }
  static auto real = next<int (*)(int, const char*, int, ...)>("openat64");
  return real(dir, path, flags, mode);
}

// The checked forms that fortified callers use.
int __open_2(const char* path, int flags) {
  if (mustFail(path)) {
    errno = EIO;
    return -1;
  }
  static auto real = next<int (*)(const char*, int)>("__open_2");
  return real(path, flags);
}

int __open64_2(const char* path, int flags) {
  if (mustFail(path)) {
    errno = EIO;
    return -1;
  }
  static auto real = next<int (*)(const char*, int)>("__open64_2");
  return real(path, flags);
}

} // extern "C"
