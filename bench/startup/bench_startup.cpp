// Start-up of the browser on the headless screen, measured by hyperfine as
// whole processes: from the start to idle on the painted start page, and to
// a deck from a local server shown, beside w3m -dump of a small page (a
// browser that starts, lays a page out and ends) and curl fetching the deck
// (the floor: a process that only fetches). Each run of ours has a fresh
// device. Prints hyperfine's medians and the ratios; the goal is the start
// page within twice w3m's time.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/peer_process.h"

namespace {

// hyperfine's median for each command, from its JSON export, in order.
std::vector<double> Medians(const std::string& json) {
  std::vector<double> means;
  const std::string key = "\"median\":";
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
  const std::string small = folder + "/small.html";
  std::ofstream(small) << "<html><head><title>Small</title></head><body><h1>A small page</h1>"
                           "<p>A paragraph with a <a href=\"/next\">link</a> and <b>bold</b> words.</p>"
                           "<ul><li>one</li><li>two</li></ul></body></html>\n";
  std::vector<std::string> command{"hyperfine", "--style", "none", "--warmup", "2", "--runs", "15",
                                   "--prepare",  fresh,
                                   "--export-json", json,
                                   "-n", "start page",
                                   environment + program + " --headless '--input=settle;quit'",
                                   "-n", "deck from a local server",
                                   environment + program + " --headless '--input=settle;quit' " + deck,
                                   "-n", "w3m -dump of a small page",
                                   "w3m -dump -cols 40 " + small,
                                   "-n", "curl",
                                   "curl -s -o /dev/null " + deck};
  std::string output;
  const int status = RunCommand(command, "", &output);
  std::fputs(output.c_str(), stdout);
  const std::vector<double> medians = Medians(ReadFileText(json));
  RemoveTree(folder);
  if (status != 0 || medians.size() != 4) {
    std::fprintf(stderr, "bench_startup: hyperfine failed (status %d)\n", status);
    return 1;
  }
  const double start = medians[0], deckShown = medians[1], w3m = medians[2], curl = medians[3];
  std::printf("medians, whole processes: start page %.1f ms, deck %.1f ms, w3m -dump %.1f ms, curl %.1f ms\n",
              start * 1000, deckShown * 1000, w3m * 1000, curl * 1000);
  std::printf("start page %.2fx w3m, deck %.2fx curl\n", start / w3m, deckShown / curl);
  const bool met = start <= 2 * w3m;
  std::printf("goal (start page within twice w3m's time) %s\n", met ? "met" : "NOT met");
  return met ? 0 : 1;
}
