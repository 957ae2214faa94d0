#include "tools/mx-page/page_options.h"

bool ParsePageOptions(int argc, char** argv, PageOptions* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      options->help = true;
    } else if (arg == "--no-times") {
      options->times = false;
    } else if (arg == "--boxes") {
      options->boxes = true;
    } else if (arg == "--png" || arg == "--width") {
      if (i + 1 >= argc) {
        *error = arg + " needs a value";
        return false;
      }
      const std::string value = argv[++i];
      if (arg == "--png") {
        options->png = value;
      } else if (value == "240" || value == "320") {
        options->width = std::stoi(value);
      } else {
        *error = "--width is 240 or 320";
        return false;
      }
    } else if (arg == "--card") {
      if (i + 1 >= argc) {
        *error = "--card needs a card name";
        return false;
      }
      options->card = argv[++i];
    } else if (arg.rfind("--", 0) == 0) {
      *error = "unknown option " + arg;
      return false;
    } else if (options->target.empty()) {
      options->target = arg;
    } else {
      *error = "one page at a time";
      return false;
    }
  }
  if (options->target.empty() && !options->help) {
    *error = "no page given";
    return false;
  }
  return true;
}
