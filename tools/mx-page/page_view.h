// What the browser's view shows of the page mx-page loaded: its box tree,
// laid out as the browser laid it out, and the page area of the screen with
// the control windows and pictures over it.
#pragma once

#include <ostream>
#include <string>

class PageHost;

// Prints the box tree when asked and writes the screen's page area as a
// PNG file when `png` is not empty. False with *error when the picture
// cannot be written.
bool ShowPage(PageHost& host, bool printBoxes, const std::string& png, std::ostream& out, std::string* error);
