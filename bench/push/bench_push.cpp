// 10 000 compiled Service Indications, compiled by xml2wbxml at start: each
// decoded with DecodeWbxml and processed with ProcessServiceIndication,
// beside libwbxml's wbxml2xml decoding the same files. wbxml2xml is a
// program, so its time per SI includes a process start; the comparison is
// what a push client written around that tool would pay. Goal: at least ten
// times wbxml2xml's rate.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/text/text_conversion.h"
#include "platform/services/push_router.h"
#include "shell/push/push_client.h"
#include "shell/push/push_document.h"
#include "stack/wbxml/wbxml_decoder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kCount = 10000;
constexpr double kGoal = 10.0;

// The varying digits sit behind fixed ones, so the dates stay well formed for every i: the month
// runs 01 to 09, the day 10 to 19, the minute 10 to 59. For i = 23 the created date is
// 2024-06-13T12:33:00Z and the action is signal-medium.
std::string MakeSi(int i) {
  const std::string n = std::to_string(i);
  std::string si =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE si PUBLIC \"-//WAPFORUM//DTD SI 1.0//EN\" "
      "\"http://www.wapforum.org/DTD/si.dtd\">\n<si><indication href=\"http://news.example.com/item/" + n +
      ".wml\" si-id=\"item" + n + "@news.example.com\" created=\"2024-0" + std::to_string(1 + i % 9) +
      "-1" + std::to_string(i % 10) + "T12:" + std::to_string(10 + i % 50) +
      ":00Z\" si-expires=\"2099-12-31T00:00:00Z\" action=\"signal-" + (i % 3 == 0 ? "high" : "medium") +
      "\">Breaking news item " + n + ": the quick brown fox jumps over the lazy dog</indication>";
  if (i % 4 == 0) si += "<info><item class=\"topic\">World</item><item class=\"source\">Wire " + n + "</item></info>";
  return si + "</si>\n";
}

// Binary mode and the stream's own length keep zero bytes, which WBXML may contain. A file that
// can't be opened gives an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Runs `job(i)` for i in [0, kCount) on a few threads; false when one failed.
template <typename Job>
bool ForEachFile(Job job, unsigned threads) {
  // Each worker claims an index with next++, so no index is run twice. Jobs run at the same time
  // when threads is above 1, so a job may write only what belongs to its own index.
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (int i = next++; i < kCount && !failed; i = next++) {
        // Other workers see the flag before their next job; jobs already started run to their end.
        if (!job(i)) failed = true;
      }
    });
  }
  // The workers hold references to these locals, so all must end before the function returns.
  for (auto& worker : workers) worker.join();
  return !failed;
}

class CountingHandler : public PushHandler {
 public:
  void OnServiceIndication(const SiDocument& document) override {
    ++presented;
    // Indication() is used unchecked, which relies on every document having an indication element,
    // as MakeSi's do.
    hrefBytes += document.Indication()->Attribute("href").size();
  }
  void OnServiceLoading(const SlDocument&) override {}
  void OnError(int) override { ++errors; }
  long presented = 0;
  long errors = 0;
  std::size_t hrefBytes = 0;
};

}  // namespace

// Exits with 0 when the goal is met, 1 when it is missed and 2 when the measurement could not be
// completed.
int main() {
  // mkdtemp writes the final name into this array, so it can't be a pointer to a literal.
  char pattern[] = "/tmp/bench-push.XXXXXX";
  if (!mkdtemp(pattern)) {
    std::perror("mkdtemp");
    return 2;
  }
  const fs::path dir = pattern;
  const auto sic = [&](int i) { return dir / ("si" + std::to_string(i) + ".sic"); };

  const bool compiled = ForEachFile(
      [&](int i) {
        const fs::path xml = dir / ("si" + std::to_string(i) + ".xml");
        // The temporary stream closes at the end of this statement, so the XML is complete on disk
        // before xml2wbxml opens it.
        std::ofstream(xml) << MakeSi(i);
        const std::string command = "xml2wbxml -o '" + sic(i).string() + "' '" + xml.string() + "' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
      },
      4);
  if (!compiled) {
    std::fprintf(stderr, "bench_push: xml2wbxml failed (is libwbxml2-utils installed?)\n");
    fs::remove_all(dir);
    return 2;
  }
  // Reading the files up front keeps disk access out of our timed loop.
  std::vector<std::string> inputs(kCount);
  std::size_t inputBytes = 0;
  for (int i = 0; i < kCount; ++i) {
    inputs[i] = ReadFile(sic(i));
    inputBytes += inputs[i].size();
  }

  // Ours: every SI decoded and processed, passes repeated for about two seconds.
  LocalPushRouter router;
  // The client is given pointers to the router and the handler, so both are declared before it and
  // outlive it.
  CountingHandler handler;
  PushClient client(&router, 0, &handler);
  std::vector<char> text(PushClient::kMaxDecodedText);
  int passes = 0;
  Clock::time_point start = Clock::now();
  do {
    for (const std::string& input : inputs) {
      // Set again for every message: it goes in as the buffer's capacity and comes back as the
      // text's length.
      auto length = static_cast<std::uint32_t>(text.size());
      std::int32_t charset = 0;
      if (DecodeWbxml(reinterpret_cast<const std::uint8_t*>(input.data()), static_cast<std::uint32_t>(input.size()),
                      text.data(), &length, &charset) != kWbxmlOk) {
        std::fprintf(stderr, "bench_push: DecodeWbxml failed\n");
        fs::remove_all(dir);
        return 2;
      }
      ProcessServiceIndication(&client, std::string(text.data(), length), MibEnumToCodePage(charset));
    }
    // The clock is checked only between whole passes, so at least one runs and the expected count
    // is a multiple of kCount.
    ++passes;
  } while (Seconds(start) < 2.0);
  const double ours = static_cast<double>(kCount) * passes / Seconds(start);
  // A rate counts only if every SI was presented in every pass: 3 passes need exactly 30000,
  // though the same si-ids return each time.
  if (handler.presented != static_cast<long>(kCount) * passes || handler.errors != 0) {
    std::fprintf(stderr, "bench_push: %ld of %ld SIs presented, %ld errors\n", handler.presented,
                 static_cast<long>(kCount) * passes, handler.errors);
    fs::remove_all(dir);
    return 2;
  }

  // wbxml2xml on the same files, one after the other.
  start = Clock::now();
  // One thread here, so this rate is sequential like ours.
  const bool decoded = ForEachFile(
      [&](int i) {
        const std::string command = "wbxml2xml -m 0 -o /dev/null '" + sic(i).string() + "' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
      },
      1);
  const double theirs = kCount / Seconds(start);
  fs::remove_all(dir);
  if (!decoded) {
    std::fprintf(stderr, "bench_push: wbxml2xml failed\n");
    return 2;
  }

  const double ratio = ours / theirs;
  std::printf("%d compiled SIs, %zu bytes in all\n", kCount, inputBytes);
  std::printf("DecodeWbxml + ProcessServiceIndication: %.0f SIs/s (%d passes)\n", ours, passes);
  std::printf("wbxml2xml:                              %.0f SIs/s (1 pass)\n", theirs);
  // The unrounded ratio decides, so 9.96 prints as 10.0x and still says MISSED.
  std::printf("ratio %.1fx, goal %.0fx: %s\n", ratio, kGoal, ratio >= kGoal ? "met" : "MISSED");
  return ratio >= kGoal ? 0 : 1;
}
