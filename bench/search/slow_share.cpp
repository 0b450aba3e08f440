// A directory read slowed as a network share slows it: every opendir costs
// one round trip, and readdir another each time the entries it has handed out
// fill one more batch of `batchBytes`, as a share sends them. Linked into the
// benchmark, these readdir and opendir stand in front of the C library's for
// the whole process (the program's folder reads included); SlowShareConfigure
// switches the delay on and off.
#include <dirent.h>
#include <dlfcn.h>

#include <atomic>
#include <ctime>
#include <mutex>
#include <unordered_map>

namespace {

std::atomic<unsigned> g_delayMicros{0};
std::atomic<unsigned> g_batchBytes{32 * 1024};
std::mutex g_mutex;
std::unordered_map<DIR*, size_t> g_bytesRead;

void roundTrip() {
  const unsigned micros = g_delayMicros.load();
  if (micros == 0)
    return;
  timespec ts{time_t(micros / 1000000), long(micros % 1000000) * 1000};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

template <typename Fn> Fn real(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

template <typename Entry> void account(DIR* dir, const Entry* entry) {
  if (!entry || g_delayMicros.load() == 0)
    return;
  bool newBatch = false;
  {
    std::lock_guard lock(g_mutex);
    size_t& bytes = g_bytesRead[dir];
    const size_t batch = g_batchBytes.load();
    newBatch = bytes % batch == 0 || bytes / batch != (bytes + entry->d_reclen) / batch;
    bytes += entry->d_reclen;
  }
  if (newBatch)
    roundTrip();
}

} // namespace

extern "C" {

void SlowShareConfigure(unsigned delayMicros, unsigned batchBytes) {
  g_batchBytes = batchBytes == 0 ? 1 : batchBytes;
  g_delayMicros = delayMicros;
}

DIR* opendir(const char* name) {
  static auto next = real<DIR* (*)(const char*)>("opendir");
  roundTrip();
  return next(name);
}

int closedir(DIR* dir) {
  static auto next = real<int (*)(DIR*)>("closedir");
  {
    std::lock_guard lock(g_mutex);
    g_bytesRead.erase(dir);
  }
  return next(dir);
}

struct dirent* readdir(DIR* dir) {
  static auto next = real<struct dirent* (*)(DIR*)>("readdir");
  struct dirent* entry = next(dir);
  account(dir, entry);
  return entry;
}

struct dirent64* readdir64(DIR* dir) {
  static auto next = real<struct dirent64* (*)(DIR*)>("readdir64");
  struct dirent64* entry = next(dir);
  account(dir, entry);
  return entry;
}

} // extern "C"
