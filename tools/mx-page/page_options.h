// The command line of mx-page.
#pragma once

#include <string>

struct PageOptions {
  std::string target;  // a URL (http:, https:, file:) or a file of the host
  std::string card;    // the card to show; empty: the one the URL names, else the first
  bool times = true;   // print the time of each stage
  bool boxes = false;  // lay the page out and print its box tree
  std::string png;     // lay the page out and write what the view paints here
  int width = 240;     // the view's width for the layout: 240 or 320
};

// False with *error set for a command line that names no page or has an unknown option.
bool ParsePageOptions(int argc, char** argv, PageOptions* options, std::string* error);
