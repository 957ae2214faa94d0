// The page mx-page loaded, laid out and painted by the render subsystem's
// window view in a page window of the handset's height.
#pragma once

#include <ostream>
#include <string>

class Document;

// Lays the document out at `width`, prints its box tree when asked and
// writes the first screen as a PNG file when `png` is not empty. False
// with *error when the picture cannot be written.
bool ShowPage(Document& document, int width, bool printBoxes, const std::string& png, std::ostream& out,
              std::string* error);
