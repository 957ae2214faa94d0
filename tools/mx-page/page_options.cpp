#include "tools/mx-page/page_options.h"

bool ParsePageOptions(int argc, char** argv, PageOptions* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--no-times") {
      options->times = false;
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
  if (options->target.empty()) {
    *error = "no page given";
    return false;
  }
  return true;
}
