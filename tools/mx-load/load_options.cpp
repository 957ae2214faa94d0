#include "tools/mx-load/load_options.h"

#include <string_view>
#include <utility>

#include "loading/request/page_request.h"
#include "tools/common/host_file.h"

bool ParseLoadOptions(int argc, char** argv, LoadOptions* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) {
        *error = std::string(arg) + " needs a value";
        return false;
      }
      *out = argv[++i];
      return true;
    };
    std::string text;
    if (arg == "--post") {
      if (!value(&text)) return false;
      options->postBody = text;
    } else if (arg == "--post-file") {
      if (!value(&text)) return false;
      std::string body;
      const HostFileRead read = ReadInputFile(text, PageRequest::kBodyLimit, &body);
      if (read != HostFileRead::kRead) {
        *error = HostFileProblem(text, read, PageRequest::kBodyLimit, "the browser posts");
        return false;
      }
      options->postBody = std::move(body);
    } else if (arg == "--type") {
      if (!value(&options->contentType)) return false;
    } else if (arg == "--user") {
      if (!value(&options->user)) return false;
    } else if (arg == "--password") {
      if (!value(&options->password)) return false;
    } else if (arg == "--reload") {
      options->reload = true;
    } else if (arg == "--timeout") {
      if (!value(&text)) return false;
      options->timeoutSeconds = std::atoi(text.c_str());
      if (options->timeoutSeconds <= 0) {
        *error = "--timeout needs a number of seconds";
        return false;
      }
    } else if (!arg.empty() && arg[0] == '-') {
      *error = "unknown option " + std::string(arg);
      return false;
    } else if (options->url.empty()) {
      options->url = arg;
    } else {
      *error = "one URL only";
      return false;
    }
  }
  if (options->url.empty()) {
    *error = "no URL";
    return false;
  }
  return true;
}
