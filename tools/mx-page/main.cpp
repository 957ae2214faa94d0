// mx-page: loads a page through the page loader into a document and prints
// its node tree with each node's computed display, its cards, its focus
// order and the time of each stage; with --boxes also its box tree, and with
// --png what the view paints of its first screen.
#include <iostream>

#include "tools/mx-page/page_host.h"
#include "tools/mx-page/page_options.h"
#include "tools/mx-page/page_printing.h"
#include "tools/mx-page/page_view.h"

int main(int argc, char** argv) {
  PageOptions options;
  std::string error;
  if (!ParsePageOptions(argc, argv, &options, &error)) {
    std::cerr << "mx-page: " << error << "\nusage: mx-page [--card NAME] [--no-times] [--boxes] [--png FILE] [--width 240|320] FILE|URL\n";
    return 2;
  }
  PageHost host;
  if (!host.Load(options.target, options.card, &error)) {
    std::cerr << "mx-page: " << error << "\n";
    return 1;
  }
  for (const std::string& failure : host.Failures()) std::cerr << "mx-page: the load failed: " << failure << "\n";
  PrintNodeTree(std::cout, host.GetDocument());
  PrintCards(std::cout, host.GetDocument());
  PrintFocusOrder(std::cout, host.GetDocument());
  if (options.times) PrintTimes(std::cout, host.Times());
  if ((options.boxes || !options.png.empty()) &&
      !ShowPage(host.GetDocument(), options.width, options.boxes, options.png, std::cout, &error)) {
    std::cerr << "mx-page: " << error << "\n";
    return 1;
  }
  return 0;
}
