// The command line of mx-page.
#pragma once

#include <string>

struct PageOptions {
  std::string target;  // a URL (http:, https:, file:) or a file of the host
  std::string card;    // the card to show; empty: the one the URL names, else the first
  bool times = true;   // print the time of each stage
  bool boxes = false;  // print the box tree
  std::string png;     // write the page area of the screen here
  int width = 240;     // the screen's width: 240 upright, 320 on its side
  bool help = false;   // say what the tool shows, and nothing else
};

// False with *error set for a command line that names no page (and does
// not ask for help) or has an unknown option.
bool ParsePageOptions(int argc, char** argv, PageOptions* options, std::string* error);
