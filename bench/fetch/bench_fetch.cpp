// 2,000 GETs of a 20 KB gzip page with 4 in flight from a local server:
// mx-fetch beside curl fetching the same URLs in one process (one connection
// per request, as the stack's transport makes). Reports requests per second
// and peak memory; the goal is at least curl's rate. Then the peak memory of
// both against a hostile server: a gzip bomb (64 MiB of zeros) and a body
// that never ends, which mx-fetch refuses at its bounds and curl streams to
// /dev/null (stopped after five seconds).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "testing/peer_process.h"

namespace {

constexpr int kRequests = 2000;
constexpr int kInFlight = 4;
constexpr const char* kHostilePaths[] = {"/gzip-bomb", "/endless-body"};

struct Run {
  bool ok = false;
  double seconds = 0;
  long peakKb = 0;
};

// Runs the program with its output discarded; times it and takes its peak memory.
Run Measure(const std::vector<std::string>& argv) {
  Run run;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.peakKb = usage.ru_maxrss;
  return run;
}

void Report(const char* name, const Run& run) {
  if (!run.ok) {
    std::printf("%-9s failed\n", name);
    return;
  }
  std::printf("%-9s %8.1f requests/s  %6.2f s  peak %6ld KB\n", name, kRequests / run.seconds, run.seconds, run.peakKb);
}

}  // namespace

int main() {
  PeerProcess server;
  // The hostile server serves the test pages too.
  if (!server.StartServer({Python(), PeerScript("hostile_peer.py")})) {
    std::fprintf(stderr, "bench_fetch: %s\n", server.Error().c_str());
    return 1;
  }
  const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());
  const std::string url = base + "/big";

  const Run stack = Measure({MX_FETCH, "--repeat", std::to_string(kRequests), "--parallel", std::to_string(kInFlight), url});

  char config[] = "/tmp/bench-fetch-XXXXXX";
  const int fd = mkstemp(config);
  {
    std::ofstream out(config);
    for (int i = 0; i < kRequests; ++i) out << "url = \"" << url << "\"\noutput = \"/dev/null\"\n";
  }
  const Run curl = Measure({"curl", "-s", "--parallel", "--parallel-max", std::to_string(kInFlight), "--compressed",
                            "-H", "Connection: close", "-K", config});
  close(fd);
  unlink(config);
  std::vector<std::pair<Run, Run>> hostile;
  for (const char* path : kHostilePaths) {
    hostile.emplace_back(Measure({MX_FETCH, base + path}),
                         Measure({"curl", "-s", "--compressed", "--max-time", "5", "-o", "/dev/null", base + path}));
  }
  server.Stop();

  std::printf("%d GETs of a 20 KB gzip page, %d in flight\n", kRequests, kInFlight);
  Report("mx-fetch", stack);
  Report("curl", curl);
  for (std::size_t i = 0; i < hostile.size(); ++i) {
    std::printf("%-13s peak: mx-fetch %7ld KB (%s), curl %7ld KB\n", kHostilePaths[i], hostile[i].first.peakKb,
                hostile[i].first.ok ? "delivered" : "refused at its bound", hostile[i].second.peakKb);
  }
  if (!stack.ok || !curl.ok) return 1;
  std::printf("goal (at least curl's rate): %s\n", stack.seconds <= curl.seconds ? "met" : "missed");
  return 0;
}
