// mx-page: shows one page as the browser shows it and prints what became of
// it: the node tree with each node's computed display, the cards, the focus
// order and the time of each stage; with --boxes also the box tree, and
// with --png the page area of the screen.
#include <iostream>

#include "tools/common/tool_main.h"
#include "tools/mx-page/page_host.h"
#include "tools/mx-page/page_options.h"
#include "tools/mx-page/page_printing.h"
#include "tools/mx-page/page_view.h"

namespace {

constexpr const char* kUsage = "usage: mx-page [--card NAME] [--no-times] [--boxes] [--png FILE] [--width 240|320] FILE|URL\n";

constexpr const char* kHelp =
    "Shows one page (a file, or an http:, https: or file: URL) as the browser shows it: the\n"
    "browser's own view window on a headless handset screen loads it with its style sheets\n"
    "and pictures, gives its form fields and soft keys their controls and lays it out.\n"
    "Then it prints the node tree with each node's computed display, the cards (the one shown\n"
    "marked *), the focus order and the time of each stage.\n"
    "\n"
    "  --card NAME     show that card (else the one the URL names, else the first)\n"
    "  --no-times      leave the times out\n"
    "  --boxes         also print the box tree: each box with its place and size, as the\n"
    "                  browser laid it out\n"
    "  --png FILE      write the page area of the screen as PNG: the page with its control\n"
    "                  windows and pictures, as the browser's first screen of it shows; a\n"
    "                  file there is replaced once the picture is whole, a device is\n"
    "                  written to, a symbolic link is refused\n"
    "  --width 240|320 240: the handset upright (page area 240 x 270); 320: on its side\n"
    "                  (320 x 190)\n"
    "  --help          this text\n"
    "\n"
    "Files and the cache live under the device root ($MARLIX_ROOT); a file elsewhere is copied\n"
    "there while it is shown, under the last part of its name, into a folder of the run's own\n"
    "below mx-page/, which is removed afterwards: no other file of the device is written or\n"
    "removed. A file is typed by its extension, as the browser types it. No certificate\n"
    "problem is accepted; a page that asks the user something gets no answer and stops at\n"
    "the time limit of 60 s.\n"
    "Exit status: 0 shown, 1 no page, or the picture or the standard output cannot be\n"
    "written, 2 a bad command line.\n";

int Page(int argc, char** argv) {
  PageOptions options;
  std::string error;
  if (!ParsePageOptions(argc, argv, &options, &error)) {
    std::cerr << "mx-page: " << error << "\n" << kUsage;
    return 2;
  }
  if (options.help) {
    std::cout << kUsage << "\n" << kHelp;
    return 0;
  }
  PageHost host(options.width == 320);
  if (!host.Load(options.target, options.card, &error)) {
    std::cerr << "mx-page: " << error << "\n";
    return 1;
  }
  for (const std::string& failure : host.Failures()) std::cerr << "mx-page: the load failed: " << failure << "\n";
  PrintNodeTree(std::cout, host.GetDocument());
  PrintCards(std::cout, host.GetDocument());
  PrintFocusOrder(std::cout, host.GetDocument());
  if (options.times) PrintTimes(std::cout, host.Times());
  if (!ShowPage(host, options.boxes, options.png, std::cout, &error)) {
    std::cerr << "mx-page: " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return RunTool("mx-page", 1, Page, argc, argv); }
