// The page path on a 2 MB XHTML page, a 200 KB WML deck and a page of
// 100,000 paragraphs. First parse and build, beside xmllint --noout
// (libxml2) on the same files, with the goal of at least xmllint's speed
// (--nonet keeps it from fetching the DTDs). Then the whole path, parse,
// tree, node tree and computed styles, beside links2 -dump (which parses,
// lays out and prints the page): the goals are at least 10 MB/s and a peak
// memory below 40 times the page.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "markup/document/document.h"
#include "markup/document/document_owner.h"
#include "markup/dom/node_tree.h"
#include "markup/parser/markup_parser.h"
#include "markup/tree/parse_tree_builder.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string MakeXhtml(std::size_t size) {
  std::string page =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE html PUBLIC \"-//WAPFORUM//DTD XHTML Mobile 1.0//EN\" "
      "\"http://www.wapforum.org/DTD/xhtml-mobile10.dtd\">\n"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>News &amp; weather</title>"
      "<link rel=\"stylesheet\" type=\"text/css\" href=\"/m.css\"/>"
      "<style type=\"text/css\">.story { margin: 2px; border-bottom: 1px solid #ccc } h2 { font-size: 1.2em }"
      " .story p + table { color: #333 } div.story > p a { text-decoration: none } #s1 { color: red }"
      " td { padding: 1px } form select { width: 50% }</style></head>\n<body>\n";
  for (int i = 0; page.size() < size; ++i) {
    const std::string n = std::to_string(i);
    page += "<div class=\"story\" id=\"s" + n + "\"><h2>Headline number " + n + "</h2>\n"
            "<p>Some <b>bold</b> and <em>stressed</em> text with a <a href=\"/story?id=" + n +
            "&amp;page=2\" accesskey=\"" + std::to_string(i % 10) + "\">link</a> &#8212; "
            "and a longer sentence that carries most of the bytes of an ordinary mobile page, "
            "caf&#233; prices at 3&#8364; and so on.<br/>\n"
            "<img src=\"/i/" + n + ".png\" alt=\"picture " + n + "\" width=\"40\" height=\"30\"/></p>\n"
            "<table><tr><td>Item</td><td align=\"right\">" + n + "</td></tr></table>\n"
            "<form action=\"/vote\" method=\"post\"><input type=\"hidden\" name=\"id\" value=\"" + n +
            "\"/><select name=\"v\"><option value=\"1\">Good</option><option value=\"0\" "
            "selected=\"selected\">Bad</option></select><input type=\"submit\" value=\"Vote\"/>"
            "</form></div>\n<!-- story " + n + " -->\n";
  }
  return page + "</body></html>\n";
}

std::string MakeWml(std::size_t size) {
  std::string deck =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" "
      "\"http://www.wapforum.org/DTD/wml_1.1.xml\">\n<wml>\n<template><do type=\"prev\" "
      "label=\"Back\"><prev/></do></template>\n";
  for (int i = 0; deck.size() < size; ++i) {
    const std::string n = std::to_string(i);
    deck += "<card id=\"c" + n + "\" title=\"Card " + n + "\">\n"
            "<onevent type=\"onenterforward\"><refresh><setvar name=\"v\" value=\"" + n +
            "\"/></refresh></onevent>\n"
            "<p align=\"left\">Text of card " + n + " with <b>bold</b> &amp; <i>italic</i> words."
            "<br/><a href=\"#c" + std::to_string(i + 1) + "\">Next</a> "
            "<anchor>Post<go href=\"/p\" method=\"post\"><postfield name=\"c\" value=\"" + n +
            "\"/></go></anchor></p>\n"
            "<p><select name=\"s" + n + "\"><option value=\"a\">A</option><option value=\"b\">B"
            "</option></select><input name=\"t" + n + "\" type=\"text\" maxlength=\"10\"/></p>\n"
            "<do type=\"accept\" label=\"OK\"><go href=\"#c0\"/></do>\n</card>\n";
  }
  return deck + "</wml>\n";
}

// Many short paragraphs under one body, with an adjacent-sibling rule: the
// shape that costs the most per byte in nodes and styles.
std::string MakeParagraphs(int count) {
  std::string page =
      "<html><head><style type=\"text/css\">p + p { margin-top: 0 } p.note { color: #333 }</style></head>"
      "<body>\n";
  for (int i = 0; i < count; ++i) {
    page += "<p class=\"note\">Paragraph " + std::to_string(i) + " of the page.</p>\n";
  }
  return page + "</body></html>\n";
}

// Seconds for one parse and build, best of several runs.
double OursSeconds(const std::string& page, std::size_t* elements) {
  double best = 1e9;
  const auto until = Clock::now() + std::chrono::seconds(2);
  for (int run = 0; run < 50 && (run < 5 || Clock::now() < until); ++run) {
    const auto start = Clock::now();
    {
      CharSource source(page.data(), page.size());
      ParseTreeBuilder builder(&source);
      MarkupParser parser;
      int code = parser.Parse(source, &builder, true);
      if (code == kParseEncodingDeclared) parser.Resume();
      if (run == 0) *elements = builder.GetRoot() ? builder.GetRoot()->Children().size() : 0;
    }  // the tree is destroyed inside the timing, as a page load would
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

struct XmllintTimes {
  double process = -1;  // one whole xmllint --noout run; -1 when it failed
  double parse = -1;    // xmllint's own --timing of the parse; -1 when under 1 ms
};

// Best of several runs of xmllint --noout on the file.
XmllintTimes Xmllint(const std::string& file) {
  XmllintTimes times;
  const std::string command = "xmllint --noout --nonet --timing '" + file + "' 2>&1";
  double bestProcess = 1e9;
  int bestMilliseconds = 1 << 30;
  for (int run = 0; run < 5; ++run) {
    const auto start = Clock::now();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return times;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
      int milliseconds;
      if (std::sscanf(line, "Parsing took %d ms", &milliseconds) == 1)
        bestMilliseconds = std::min(bestMilliseconds, milliseconds);
    }
    if (pclose(pipe) != 0) return times;
    bestProcess = std::min(bestProcess, std::chrono::duration<double>(Clock::now() - start).count());
  }
  times.process = bestProcess;
  if (bestMilliseconds > 0 && bestMilliseconds < (1 << 30)) times.parse = bestMilliseconds / 1e3;
  return times;
}

bool Measure(const char* label, const std::string& page, const std::string& file) {
  std::ofstream(file, std::ios::binary) << page;
  const double megabytes = page.size() / 1e6;
  std::size_t elements = 0;
  const double ours = OursSeconds(page, &elements);
  const XmllintTimes xmllint = Xmllint(file);
  std::printf("%-22s %8.2f MB  markup %8.1f MB/s  (%zu top elements)\n", label, megabytes,
              megabytes / ours, elements);
  if (xmllint.process < 0) {
    std::printf("  xmllint --noout failed or is missing (libxml2-utils)\n");
    return false;
  }
  std::printf("  xmllint --noout %8.1f MB/s whole process", megabytes / xmllint.process);
  if (xmllint.parse > 0) std::printf(", %.1f MB/s by its own parse timing", megabytes / xmllint.parse);
  // Against the parse alone when xmllint could time it, else the whole run.
  const bool met = ours <= (xmllint.parse > 0 ? xmllint.parse : xmllint.process);
  std::printf("\n  goal (at least xmllint's speed) %s\n", met ? "met" : "NOT met");
  return met;
}

class NullOwner : public DocumentOwner {
 public:
  void Submit(const char*, const char*, const char*, std::size_t, bool, SubmittedPassword) override {}
  void ActivateElement(Node*, int) override {}
  bool IsVisited(const char*) override { return false; }
};

struct PathTimes {
  double parse = 0;  // parse and parse tree
  double load = 0;   // the document takes the tree: its style elements, resources
  double nodes = 0;  // node tree with every node's computed style
  double Total() const { return parse + load + nodes; }
};

// One run of the whole page path, as a page load goes through it.
PathTimes RunPath(const std::string& page, std::size_t* nodeCount) {
  PathTimes times;
  auto start = Clock::now();
  auto lap = [&start] {
    const auto now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - start).count();
    start = now;
    return seconds;
  };
  NullOwner owner;
  Document document(&owner);
  document.Clear();
  document.SetUrl("http://bench.test/page");
  CharSource source(page.data(), page.size());
  auto builder = std::make_unique<ParseTreeBuilder>(&source);
  MarkupParser parser;
  int code = parser.Parse(source, builder.get(), true);
  if (code == kParseEncodingDeclared) parser.Resume();
  times.parse = lap();
  document.Load(std::move(builder));
  times.load = lap();
  document.BuildNodeTree("");
  times.nodes = lap();
  if (nodeCount) {
    *nodeCount = 0;
    ForEachNode(document.GetNodeTree()->GetRoot(), [&](Node*) { ++*nodeCount; });
  }
  return times;
}

// Kilobytes of the process's resident set: "VmRSS" now, "VmHWM" at its peak.
long StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  }
  return -1;
}

// The growth of the resident set over one path run, measured by a fresh
// process of this program (see main) so that no earlier run's freed memory
// is reused; -1 when it cannot be measured.
double PeakBytes(const std::string& file) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  std::string self = "/proc/self/exe", flag = "--path-peak", path = file;
  char* argv[] = {self.data(), flag.data(), path.data(), nullptr};
  pid_t child = 0;
  const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  char text[32] = {};
  const ssize_t got = spawned == 0 ? read(pipeEnds[0], text, sizeof text - 1) : -1;
  close(pipeEnds[0]);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || got <= 0) return -1;
  const long kilobytes = std::atol(text);
  return kilobytes < 0 ? -1 : kilobytes * 1024.0;
}

// The child's side: prints the kilobytes the resident set grew by.
int ReportPathPeak(const char* file) {
  std::ifstream in(file, std::ios::binary);
  const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const long before = StatusKilobytes("VmRSS");
  RunPath(page, nullptr);
  const long peak = StatusKilobytes("VmHWM");
  if (page.empty() || before < 0 || peak < before) return 1;
  std::printf("%ld\n", peak - before);
  return 0;
}

struct PeerRun {
  double seconds = -1;  // best of the runs; -1 when the peer failed or is missing
  double peakBytes = -1;
};

// links2 -dump of the file, best of three, with its peak resident set.
PeerRun Links2(const std::string& file) {
  PeerRun best;
  for (int run = 0; run < 3; ++run) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string program = "links2", dump = "-dump", force = "-force-html", path = file;
    char* argv[] = {program.data(), dump.data(), force.data(), path.data(), nullptr};
    const auto start = Clock::now();
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "links2", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {};
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (best.seconds < 0 || seconds < best.seconds) best.seconds = seconds;
    best.peakBytes = std::max(best.peakBytes, usage.ru_maxrss * 1024.0);
  }
  return best;
}

// The whole path; true when both goals are met.
bool MeasurePath(const char* label, const std::string& page, const std::string& file, bool withLinks) {
  std::ofstream(file, std::ios::binary) << page;
  const double megabytes = page.size() / 1e6;
  PathTimes best;
  std::size_t nodes = 0;
  const auto until = Clock::now() + std::chrono::seconds(3);
  for (int run = 0; run < 20 && (run < 3 || Clock::now() < until); ++run) {
    const PathTimes times = RunPath(page, run == 0 ? &nodes : nullptr);
    if (run == 0 || times.Total() < best.Total()) best = times;
  }
  const double peak = PeakBytes(file);
  const double speed = megabytes / best.Total();
  std::printf("%-22s whole path %8.1f MB/s timed inside the process, best run (parse %.3f s, load %.3f s, node tree "
              "and styles %.3f s; %zu nodes)\n",
              label, speed, best.parse, best.load, best.nodes, nodes);
  if (peak >= 0) std::printf("  peak memory %.1f MB, %.1f times the page\n", peak / 1e6, peak / page.size());
  else std::printf("  peak memory could not be measured\n");
  if (withLinks) {
    const PeerRun links = Links2(file);
    if (links.seconds < 0) {
      std::printf("  links2 -dump failed or is missing (links2)\n");
    } else {
      std::printf("  links2 -dump   %8.1f MB/s whole process, peak %.1f MB; ours (inside the process)/links2 (whole "
                  "process) time %.2f, memory %.2f\n",
                  megabytes / links.seconds, links.peakBytes / 1e6, best.Total() / links.seconds,
                  peak / links.peakBytes);
    }
  }
  const bool met = speed >= 10 && peak >= 0 && peak < 40.0 * page.size();
  std::printf("  goal (at least 10 MB/s, peak below 40 times the page) %s\n", met ? "met" : "NOT met");
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--path-peak") return ReportPathPeak(argv[2]);
  char folder[] = "/tmp/bench-markup-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  const std::string dir = folder;
  const std::string xhtmlPage = MakeXhtml(2 * 1024 * 1024);
  const std::string wmlDeck = MakeWml(200 * 1024);
  bool met = Measure("XHTML page (2 MB)", xhtmlPage, dir + "/page.xhtml");
  met = Measure("WML deck (200 KB)", wmlDeck, dir + "/deck.wml") && met;
  met = MeasurePath("XHTML page (2 MB)", xhtmlPage, dir + "/page.xhtml", true) && met;
  met = MeasurePath("WML deck (200 KB)", wmlDeck, dir + "/deck.wml", false) && met;
  met = MeasurePath("100,000 paragraphs", MakeParagraphs(100000), dir + "/paragraphs.html", true) && met;
  std::filesystem::remove_all(dir);
  return met ? 0 : 1;
}
