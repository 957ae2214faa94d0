// 2,000 GETs of a 20 KB gzip page with 4 in flight from a local server:
// mx-fetch beside curl fetching the same URLs in one process (one connection
// per request, as the stack's transport makes). Reports requests per second
// and peak memory; the goal is at least curl's rate.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRequests = 2000;
constexpr int kInFlight = 4;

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

// Starts the local server; answers its pid and port.
bool StartServer(pid_t* pid, int* port) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  *pid = fork();
  if (*pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    execlp(python, python, HTTP_PEER, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char line[64] = {};
  std::size_t used = 0;
  while (used < sizeof line - 1) {
    const ssize_t n = read(fds[0], line + used, 1);
    if (n <= 0 || line[used] == '\n') break;
    ++used;
  }
  close(fds[0]);
  return std::sscanf(line, "PORT %d", port) == 1;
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
  pid_t server = -1;
  int port = 0;
  if (!StartServer(&server, &port)) {
    std::fprintf(stderr, "bench_fetch: the local server did not start\n");
    if (server > 0) kill(server, SIGTERM);
    return 1;
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/big";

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
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);

  std::printf("%d GETs of a 20 KB gzip page, %d in flight\n", kRequests, kInFlight);
  Report("mx-fetch", stack);
  Report("curl", curl);
  if (!stack.ok || !curl.ok) return 1;
  std::printf("goal (at least curl's rate): %s\n", stack.seconds <= curl.seconds ? "met" : "missed");
  return 0;
}
