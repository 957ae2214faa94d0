// Decode throughput of a 1 MB WMLC deck: DecodeWbxml beside libwbxml's
// wbxml2xml on the same file. The deck is generated and compiled with
// xml2wbxml at start. Goal: at least ten times wbxml2xml's rate.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "stack/wbxml/wbxml_decoder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr size_t kTargetSize = 1 << 20;
constexpr double kGoal = 10.0;

// A WML 1.3 deck of many cards with text, links, inputs and repeated strings.
std::string MakeDeck(int cards) {
  std::string deck =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.3//EN\" "
      "\"http://www.wapforum.org/DTD/wml13.dtd\">\n<wml>";
  for (int i = 0; i < cards; ++i) {
    std::string n = std::to_string(i);
    deck += "<card id=\"c" + n + "\" title=\"Card " + n + "\"><p align=\"left\">News item " + n +
            ": the quick brown fox jumps over the lazy dog &amp; friends, item " + n +
            " of the day. <b>Headline</b> <i>detail " + n + "</i><br/>"
            "<a href=\"http://www.example.com/news/" + n + ".wml\" title=\"More\">more</a> "
            "<a href=\"#c" + std::to_string(i + 1) + "\">next</a></p>"
            "<p><input name=\"q" + n + "\" type=\"text\" value=\"search\" maxlength=\"20\"/>"
            "<do type=\"accept\" label=\"Go\"><go href=\"http://www.example.com/search\" method=\"post\">"
            "<postfield name=\"q\" value=\"x" + n + "\"/></go></do></p></card>";
  }
  return deck + "</wml>\n";
}

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
  char pattern[] = "/tmp/bench-wbxml.XXXXXX";
  if (!mkdtemp(pattern)) {
    std::perror("mkdtemp");
    return 2;
  }
  fs::path dir = pattern;
  fs::path xml = dir / "deck.wml";
  fs::path wmlc = dir / "deck.wmlc";

  // Grow the deck until its compiled form reaches 1 MB.
  std::string input;
  for (int cards = 2000; input.size() < kTargetSize; cards = cards * 3 / 2) {
    std::ofstream(xml) << MakeDeck(cards);
    // Without a string table: libwbxml builds one in quadratic time.
    std::string command = "xml2wbxml -n -v 1.3 -o '" + wmlc.string() + "' '" + xml.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "bench_wbxml: xml2wbxml failed (is libwbxml2-utils installed?)\n");
      fs::remove_all(dir);
      return 2;
    }
    input = ReadFile(wmlc);
  }

  // Ours: decode repeatedly for about two seconds into a buffer of twice the
  // input, growing it as the page loader does.
  std::vector<char> out(input.size() * 2);
  const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
  int runs = 0;
  uint32_t length = 0;
  Clock::time_point start = Clock::now();
  do {
    for (;;) {
      length = static_cast<uint32_t>(out.size());
      WbxmlResult r = DecodeWbxml(bytes, static_cast<uint32_t>(input.size()), out.data(), &length, nullptr);
      if (r == kWbxmlOk) break;
      if (r != kWbxmlOutputFull) {
        std::fprintf(stderr, "bench_wbxml: decoding failed: %s\n", WbxmlResultText(r));
        fs::remove_all(dir);
        return 2;
      }
      out.resize(out.size() * 2);
    }
    ++runs;
  } while (Seconds(start) < 2.0);
  double ours = static_cast<double>(input.size()) * runs / Seconds(start) / 1e6;

  // wbxml2xml on the same file, a few whole runs.
  constexpr int kTheirRuns = 3;
  std::string command = "wbxml2xml -m 0 -o /dev/null '" + wmlc.string() + "' >/dev/null 2>&1";
  start = Clock::now();
  for (int i = 0; i < kTheirRuns; ++i) {
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "bench_wbxml: wbxml2xml failed\n");
      fs::remove_all(dir);
      return 2;
    }
  }
  double theirs = static_cast<double>(input.size()) * kTheirRuns / Seconds(start) / 1e6;
  fs::remove_all(dir);

  double ratio = ours / theirs;
  std::printf("WMLC deck: %zu bytes in, %u bytes of XML out\n", input.size(), length);
  std::printf("DecodeWbxml: %.1f MB/s (%d runs)\n", ours, runs);
  std::printf("wbxml2xml:   %.1f MB/s (%d runs)\n", theirs, kTheirRuns);
  std::printf("ratio %.1fx, goal %.0fx: %s\n", ratio, kGoal, ratio >= kGoal ? "met" : "MISSED");
  return ratio >= kGoal ? 0 : 1;
}
