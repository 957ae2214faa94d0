// A form of many text fields shown by the browser: the whole program on the
// headless screen, from its start until the page from a local server is
// shown and the program has ended, for 10,000, 30,000 and 100,000 fields,
// beside the same page without fields (start-up, fetch and shut-down).
// Prints the best time of three runs and the peak memory of each size, what
// one field costs in time and memory above the empty page, and the growth:
// the cost of a field on the largest page over its cost on the smallest,
// near 1 when showing the page costs in proportion to its fields.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/peer_process.h"

namespace {

constexpr int kSizes[] = {0, 10000, 30000, 100000};
constexpr int kRuns = 3;
constexpr int kSettleMs = 120000;

std::string FormPage(int fields) {
  std::string page =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE html PUBLIC \"-//WAPFORUM//DTD XHTML Mobile 1.0//EN\" "
      "\"http://www.wapforum.org/DTD/xhtml-mobile10.dtd\">\n<html xmlns=\"http://www.w3.org/1999/xhtml\">"
      "<head><title>Fields</title></head><body><form action=\"/echo\" method=\"post\">\n";
  for (int i = 0; i < fields; ++i) {
    const std::string n = std::to_string(i);
    page += "<input type=\"text\" name=\"f" + n + "\" value=\"v" + n + "\"/>\n";
  }
  return page + "<input type=\"submit\"/></form></body></html>\n";
}

struct Shown {
  bool ok = false;
  double seconds = 0;
  long peakKb = 0;
};

// Best time of the runs, largest peak; each run on a device and runtime
// folder of its own.
Shown Show(const std::string& folder, const std::string& address) {
  Shown best;
  for (int run = 0; run < kRuns; ++run) {
    const std::string device = folder + "/device", runtime = folder + "/runtime";
    RemoveTree(device);
    RemoveTree(runtime);
    std::filesystem::create_directories(device);
    std::filesystem::create_directories(runtime);
    setenv("MARLIX_ROOT", device.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ProcessUsage usage;
    const int status = RunCommand(
        {MARLIX_PROGRAM, "--headless", "--input=settle " + std::to_string(kSettleMs) + ";quit", address}, "",
        nullptr, nullptr, &usage);
    // A page still busy when the settle step gave up was not shown in time.
    if (status != 0 || usage.seconds * 1000 >= kSettleMs) return Shown{};
    best.seconds = best.ok ? std::min(best.seconds, usage.seconds) : usage.seconds;
    best.peakKb = std::max(best.peakKb, usage.peakKb);
    best.ok = true;
  }
  return best;
}

}  // namespace

int main() {
  const std::string folder = MakeTempDir();
  if (folder.empty()) return 1;
  const std::string pages = folder + "/pages";
  std::filesystem::create_directories(pages);
  for (int fields : kSizes)
    std::ofstream(pages + "/f" + std::to_string(fields) + ".xhtml", std::ios::binary) << FormPage(fields);
  PeerProcess server;
  if (!server.StartServer({Python(), PeerScript("controller_peer.py"), pages})) {
    std::fprintf(stderr, "bench_form_page: %s\n", server.Error().c_str());
    RemoveTree(folder);
    return 1;
  }
  std::vector<Shown> shown;
  for (int fields : kSizes) {
    const std::string address =
        "http://127.0.0.1:" + std::to_string(server.Port()) + "/f" + std::to_string(fields) + ".xhtml";
    shown.push_back(Show(folder, address));
    if (!shown.back().ok) {
      std::fprintf(stderr, "bench_form_page: the page of %d fields was not shown\n", fields);
      RemoveTree(folder);
      return 1;
    }
  }
  RemoveTree(folder);
  std::printf("a form of text fields shown, whole program (best of %d runs, largest peak)\n", kRuns);
  const Shown& empty = shown.front();
  double firstMicros = 0, lastMicros = 0, firstBytes = 0, lastBytes = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const int fields = kSizes[i];
    std::printf("%7d fields %7.2f s %6ld MB", fields, shown[i].seconds, shown[i].peakKb / 1024);
    if (fields > 0) {
      const double micros = (shown[i].seconds - empty.seconds) * 1e6 / fields;
      const double bytes = double(shown[i].peakKb - empty.peakKb) * 1024 / fields;
      std::printf(" | a field %6.1f us %6.0f bytes", micros, bytes);
      if (firstMicros == 0) {
        firstMicros = micros;
        firstBytes = bytes;
      }
      lastMicros = micros;
      lastBytes = bytes;
    }
    std::printf("\n");
  }
  std::printf("growth: a field on the page of %d takes %.2f times the time and %.2f times the memory of one on the "
              "page of %d\n",
              kSizes[3], lastMicros / firstMicros, lastBytes / firstBytes, kSizes[1]);
  return 0;
}
