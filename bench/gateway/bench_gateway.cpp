// Transactions per second through Kannel on a loopback address: 1,000 GETs with 4 in
// flight over one connection-oriented session and connectionless, beside
// Kannel's own load client (fakewap) doing 1,000 transactions with 4 clients.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "stack/wps.h"
#include "testing/gateway_peer.h"

extern char** environ;

namespace {

constexpr int kRequests = 1000;
constexpr int kInFlight = 4;
constexpr const char* kFakewap = "/usr/lib/kannel/test/fakewap";

struct Run {
  double perSecond = 0;
  int failed = 0;
};

// Counts results; a status other than 200 is a failed transaction.
struct Tally {
  std::mutex mutex;
  std::condition_variable changed;
  int done = 0;
  int failed = 0;
  int sessionEvent = -1;
};
Tally g_tally;

void Callback(int id, void*, std::uint32_t, void* record) {
  std::lock_guard<std::mutex> hold(g_tally.mutex);
  if (id == kWpsCbSessionEvent) {
    g_tally.sessionEvent = static_cast<WpsSessionEvent*>(record)->event;
  } else if (id == kWpsCbResult) {
    ++g_tally.done;
    if (static_cast<WpsResultData*>(record)->status != 0x20) ++g_tally.failed;
  }
  g_tally.changed.notify_all();
}

bool OwnRun(int mode, const std::string& gateway, const std::string& url, Run* run) {
  hwps handle = nullptr;
  hses session = nullptr;
  const std::uint16_t port = mode == kWpsModeCO ? 9201 : 9200;
  if (wps_open(&handle, 0, mode) != 0 || wps_bind(handle, "127.0.0.1", 0) != 0) return false;
  wps_reg_callback_func(handle, kWpsCbResult, &Callback, nullptr);
  if (mode == kWpsModeCO) wps_reg_callback_func(handle, kWpsCbSessionEvent, &Callback, nullptr);
  {
    std::lock_guard<std::mutex> hold(g_tally.mutex);
    g_tally.done = g_tally.failed = 0;
    g_tally.sessionEvent = -1;
  }
  bool ok = wps_connect(&session, handle, gateway.c_str(), port, nullptr) == 0;
  if (ok && mode == kWpsModeCO) {
    std::unique_lock<std::mutex> hold(g_tally.mutex);
    ok = g_tally.changed.wait_for(hold, std::chrono::seconds(30), [] { return g_tally.sessionEvent >= 0; }) &&
         g_tally.sessionEvent == kWpsSessionConnected;
  }
  const auto start = std::chrono::steady_clock::now();
  int started = 0;
  while (ok) {
    std::unique_lock<std::mutex> hold(g_tally.mutex);
    if (g_tally.done == kRequests) break;
    if (started < kRequests && started - g_tally.done < kInFlight) {
      hold.unlock();
      hreq request = nullptr;
      if (wps_get(&request, session, url.c_str(), "Accept: */*") != 0) {
        ok = false;
        break;
      }
      ++started;
      continue;
    }
    if (!g_tally.changed.wait_for(hold, std::chrono::seconds(90), [&] {
          return g_tally.done == kRequests || started - g_tally.done < kInFlight;
        })) {
      ok = false;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (session != nullptr) wps_disconnect(session);
  wps_close(handle);
  run->perSecond = ok && seconds > 0 ? kRequests / seconds : 0;
  run->failed = g_tally.failed + (kRequests - g_tally.done);
  return ok;
}

// fakewap's own report: "N messages/seconds on average"; failures end it early.
bool FakewapRun(const std::string& gateway, const std::string& url, Run* run) {
  int out[2];
  if (pipe(out) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string requests = std::to_string(kRequests);
  const std::string clients = std::to_string(kInFlight);
  char* argv[] = {const_cast<char*>(kFakewap),
                  const_cast<char*>("-g"),
                  const_cast<char*>(gateway.c_str()),
                  const_cast<char*>("-i"),
                  const_cast<char*>("0"),
                  const_cast<char*>("-c"),
                  const_cast<char*>(clients.c_str()),
                  const_cast<char*>("-m"),
                  const_cast<char*>(requests.c_str()),
                  const_cast<char*>(url.c_str()),
                  nullptr};
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, kFakewap, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return false;
  }
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  const std::size_t at = text.rfind("fakewap: ");
  const std::size_t rate = text.find("messages/seconds");
  if (rate == std::string::npos) return false;
  const std::size_t begin = text.rfind(' ', text.rfind(' ', rate) - 1);
  run->perSecond = std::atof(text.c_str() + begin + 1);
  run->failed = WIFEXITED(status) && WEXITSTATUS(status) == 0 && at != std::string::npos ? 0 : 1;
  return true;
}

}  // namespace

int main() {
  GatewayPeer peer;
  if (!peer.Start()) {
    std::fprintf(stderr, "bench_gateway: %s\n", peer.Error().c_str());
    return 1;
  }
  const std::string url = peer.Url("/hello.txt");
  Run kannel;
  Run co;
  Run cl;
  if (!FakewapRun(peer.Host(), url, &kannel)) {
    std::fprintf(stderr, "bench_gateway: %s did not run (Debian package kannel-extras)\n", kFakewap);
    return 1;
  }
  const bool coOk = OwnRun(kWpsModeCO, peer.Host(), url, &co);
  const bool clOk = OwnRun(kWpsModeCL, peer.Host(), url, &cl);
  std::printf("%-44s %10s %8s\n", "1000 GETs, 4 in flight", "trans/s", "failed");
  std::printf("%-44s %10.1f %8d\n", "fakewap (connect, GET, disconnect each)", kannel.perSecond, kannel.failed);
  std::printf("%-44s %10.1f %8d\n", "marlix connection-oriented, one session", co.perSecond, co.failed);
  std::printf("%-44s %10.1f %8d\n", "marlix connectionless", cl.perSecond, cl.failed);
  const bool goal = coOk && clOk && co.failed == 0 && cl.failed == 0 && co.perSecond >= kannel.perSecond &&
                    cl.perSecond >= kannel.perSecond;
  std::printf("goal (at least fakewap's rate, no failed transaction): %s\n", goal ? "met" : "NOT met");
  return goal ? 0 : 1;
}
