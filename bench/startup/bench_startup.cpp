// Wall time from starting the program to its drop window painted, against a
// bare Qt program showing one label, offscreen and (when Xvfb is installed)
// on a private X server. Prints the ratio; the aim is at most 1.3x.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <map>
#include <string>

namespace {
// Owned by the QTemporaryDir in main and set before any benchmark runs; environment and
// prepareSandbox dereference it, so neither may be called earlier.
QTemporaryDir* g_sandbox = nullptr;
QString g_display; // ":N" when a private Xvfb runs
// Mean seconds per run, keyed by the label given to BM_Start. A benchmark that skips or is
// filtered out leaves no entry, and printRatio then prints nothing for that pair.
std::map<std::string, double> g_means;

// Every child gets its home, config, runtime and program config folders inside the sandbox, so
// runs share no state with the user's own files. The exit-after-first-paint variable is what lets
// runOnce wait for the program to end by itself.
QProcessEnvironment environment(bool x11) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  const QString root = g_sandbox->path();
  env.insert("HOME", root + "/home");
  env.insert("XDG_CONFIG_HOME", root + "/config");
  env.insert("XDG_RUNTIME_DIR", root + "/runtime");
  env.insert("QUORVANE_CONFIG_DIR", root + "/qvconfig");
  env.insert("QUORVANE_EXIT_AFTER_FIRST_PAINT", "1");
  env.remove("WAYLAND_DISPLAY");
  if (x11) {
    env.insert("DISPLAY", g_display);
    env.insert("QT_QPA_PLATFORM", "xcb");
  } else {
    env.remove("DISPLAY");
    env.insert("QT_QPA_PLATFORM", "offscreen");
  }
  return env;
}

// One start, in seconds; negative when the program did not end cleanly.
double runOnce(const QString& program, bool x11) {
  QProcess process;
  process.setProcessEnvironment(environment(x11));
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QElapsedTimer timer;
  timer.start();
  process.start(program, {});
  // A timeout after 20 s or a nonzero exit code yields -1, which BM_Start turns into a skip.
  if (!process.waitForFinished(20000) || process.exitCode() != 0)
    return -1;
  // The span covers process creation through exit, so it includes the program's own start-up and
  // first paint.
  return timer.nsecsElapsed() / 1e9;
}

void BM_Start(benchmark::State& state, const char* label, const char* program, bool x11) {
  if (x11 && g_display.isEmpty()) {
    state.SkipWithError("Xvfb is not installed");
    return;
  }
  // This run is untimed and its result ignored; it only loads the executable and libraries into
  // the file cache.
  runOnce(QString::fromUtf8(program), x11); // warm the file cache
  double total = 0;
  for (auto _ : state) {
    const double seconds = runOnce(QString::fromUtf8(program), x11);
    if (seconds < 0) {
      state.SkipWithError("the program did not end after its first paint");
      return;
    }
    state.SetIterationTime(seconds);
    total += seconds;
  }
  // The loop returns early on a skip, so a mean is stored only when all 20 iterations finished.
  g_means[label] = total / double(state.iterations());
}

void prepareSandbox() {
  const QString root = g_sandbox->path();
  // mkpath creates missing parents, so the nested home path also creates root/home.
  for (const char* sub : {"/home/ROOT/CONF", "/config", "/runtime", "/qvconfig"})
    QDir().mkpath(root + sub);
  // Qt warns when XDG_RUNTIME_DIR is not owner-only (0700), which would add noise to each child's
  // error output.
  QFile::setPermissions(root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QProcess* startXvfb() {
  const QString xvfb = QStandardPaths::findExecutable("Xvfb");
  if (xvfb.isEmpty())
    return nullptr;
  // Tries displays :180 to :199 and skips any whose socket or lock file already exists.
  for (int n = 180; n < 200; ++n) {
    if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) ||
        QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
      continue;
    auto* server = new QProcess;
    server->start(xvfb, {QStringLiteral(":%1").arg(n), "-screen", "0", "1280x1024x24", "-nolisten",
                         "tcp", "-auth", "/dev/null"});
    // A failed start gives up entirely rather than trying the next number.
    if (!server->waitForStarted(5000)) {
      delete server;
      return nullptr;
    }
    // Waits at most 100 × 20 ms = 2 s for the socket; g_display is set even if it never appears.
    for (int i = 0; i < 100 && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)); ++i)
      QThread::msleep(20);
    g_display = QStringLiteral(":%1").arg(n);
    return server;
  }
  return nullptr;
}

void printRatio(const char* what, const char* program, const char* anchor) {
  if (!g_means.count(program) || !g_means.count(anchor))
    return;
  std::printf("%s: drop window %.1f ms, bare label %.1f ms, ratio %.2fx (target <= 1.30x)\n", what,
              g_means[program] * 1e3, g_means[anchor] * 1e3, g_means[program] / g_means[anchor]);
}
} // namespace

// With UseManualTime the reported time is the seconds passed to SetIterationTime, not the
// benchmark thread's own clock.
BENCHMARK_CAPTURE(BM_Start, bare_offscreen, "bare_offscreen", BARE_EXE, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_Start, quorvane_offscreen, "quorvane_offscreen", QUORVANE_EXE, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_Start, bare_xvfb, "bare_xvfb", BARE_EXE, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_Start, quorvane_xvfb, "quorvane_xvfb", QUORVANE_EXE, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

int main(int argc, char** argv) {
  QTemporaryDir sandbox;
  g_sandbox = &sandbox;
  prepareSandbox();
  // Started before the benchmarks run, so g_display is already known when BM_Start checks it.
  QProcess* xvfb = startXvfb();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printRatio("offscreen", "quorvane_offscreen", "bare_offscreen");
  printRatio("Xvfb", "quorvane_xvfb", "bare_xvfb");
  // terminate sends SIGTERM; the server then gets up to 3 s to exit before the QProcess is
  // deleted.
  if (xvfb) {
    xvfb->terminate();
    xvfb->waitForFinished(3000);
    delete xvfb;
  }
  return 0;
}
