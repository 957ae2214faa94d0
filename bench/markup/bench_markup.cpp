// Parse-and-build throughput of a 2 MB XHTML page and a 200 KB WML deck,
// beside xmllint --noout (libxml2) on the same files; the goal is at least
// xmllint's speed. --nonet keeps xmllint from fetching the DTDs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "markup/parser/markup_parser.h"
#include "markup/tree/parse_tree_builder.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string MakeXhtml(std::size_t size) {
  std::string page =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE html PUBLIC \"-//WAPFORUM//DTD XHTML Mobile 1.0//EN\" "
      "\"http://www.wapforum.org/DTD/xhtml-mobile10.dtd\">\n"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>News &amp; weather</title>"
      "<link rel=\"stylesheet\" type=\"text/css\" href=\"/m.css\"/></head>\n<body>\n";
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

// Seconds for one parse and build, best of several runs.
double OursSeconds(const std::string& page, std::size_t* elements) {
  double best = 1e9;
  const auto until = Clock::now() + std::chrono::seconds(2);
  for (int run = 0; run < 50 && (run < 5 || Clock::now() < until); ++run) {
    const auto start = Clock::now();
    {
      MemoryCharSource source(page.data(), page.size());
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

}  // namespace

int main() {
  char folder[] = "/tmp/bench-markup-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  const std::string dir = folder;
  const bool xhtml = Measure("XHTML page (2 MB)", MakeXhtml(2 * 1024 * 1024), dir + "/page.xhtml");
  const bool wml = Measure("WML deck (200 KB)", MakeWml(200 * 1024), dir + "/deck.wml");
  std::filesystem::remove_all(dir);
  return xhtml && wml ? 0 : 1;
}
