// Start-up of the browser on the headless screen, measured by hyperfine:
// from the start to the first painted start page, and to a deck from a
// local server shown, beside curl fetching that deck (the floor: a process
// that only fetches). Each run has a fresh device. Prints hyperfine's
// means and the ratios to curl.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/peer_process.h"

namespace {

// hyperfine's mean for each command, from its JSON export, in order.
std::vector<double> Means(const std::string& json) {
  std::vector<double> means;
  const std::string key = "\"mean\":";
  for (std::size_t at = json.find(key); at != std::string::npos; at = json.find(key, at + key.size())) {
    means.push_back(std::strtod(json.c_str() + at + key.size(), nullptr));
  }
  return means;
}

}  // namespace

int main() {
  PeerProcess server;
  if (!server.StartServer({Python(), PeerScript("controller_peer.py"),
                           std::string(MARLIX_SOURCE_DIR) + "/shell/frame/tests/fixtures"})) {
    std::fprintf(stderr, "bench_startup: %s\n", server.Error().c_str());
    return 1;
  }
  const std::string folder = MakeTempDir();
  if (folder.empty()) return 1;
  const std::string deck = "http://127.0.0.1:" + std::to_string(server.Port()) + "/a.wml";
  const std::string program = MARLIX_PROGRAM;
  // Each run on a device of its own, removed before the next.
  const std::string fresh = "rm -rf " + folder + "/device && mkdir " + folder + "/device";
  const std::string environment = "MARLIX_ROOT=" + folder + "/device XDG_RUNTIME_DIR=" + folder + " ";
  const std::string json = folder + "/times.json";
  std::vector<std::string> command{"hyperfine", "--style", "none", "--warmup", "2", "--runs", "15",
                                   "--prepare",  fresh,
                                   "--export-json", json,
                                   "-n", "start page",
                                   environment + program + " --headless '--input=settle;quit'",
                                   "-n", "deck from a local server",
                                   environment + program + " --headless '--input=settle;quit' " + deck,
                                   "-n", "curl",
                                   "curl -s -o /dev/null " + deck};
  std::string output;
  const int status = RunCommand(command, "", &output);
  std::fputs(output.c_str(), stdout);
  const std::vector<double> means = Means(ReadFileText(json));
  RemoveTree(folder);
  if (status != 0 || means.size() != 3) {
    std::fprintf(stderr, "bench_startup: hyperfine failed (status %d)\n", status);
    return 1;
  }
  std::printf("start page %.1f ms, deck %.1f ms, curl %.1f ms: %.1fx and %.1fx curl\n", means[0] * 1000,
              means[1] * 1000, means[2] * 1000, means[0] / means[2], means[1] / means[2]);
  return 0;
}
