// Choosing and configuring the screen from the program's arguments.
#include "platform/screen/screen_arguments.h"

#include <cstdlib>

namespace platform {
namespace {

bool TakeValue(const std::string& argument, const char* name, std::string& value) {
  const std::string prefix = std::string(name) + "=";
  if (argument.compare(0, prefix.size(), prefix) != 0) return false;
  value = argument.substr(prefix.size());
  return true;
}

// Events given on the command line are separated by ';'.
void SplitEvents(const std::string& text, std::vector<std::string>& lines) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

bool ParseScreenArguments(const std::vector<std::string>& arguments, ScreenArguments& out, std::string* error) {
  for (const std::string& a : arguments) {
    std::string value;
    if (a == "--landscape") {
      out.options.landscape = true;
    } else if (a == "--headless") {
      out.choice = ScreenChoice::Headless;
    } else if (a == "--sdl") {
      out.choice = ScreenChoice::Sdl;
    } else if (TakeValue(a, "--scale", value)) {
      char* end = nullptr;
      long scale = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end || scale < 1 || scale > 8) {
        if (error) *error = "--scale needs a whole number from 1 to 8";
        return false;
      }
      out.options.scale = int(scale);
    } else if (TakeValue(a, "--script", value)) {
      if (!ReadScriptFile(value, out.options.script, error)) return false;
    } else if (TakeValue(a, "--input", value)) {
      SplitEvents(value, out.options.script);
    } else if (TakeValue(a, "--snapshot", value)) {
      out.options.idleSnapshot = value;
    } else {
      out.rest.push_back(a);
    }
  }
  return true;
}

std::unique_ptr<Screen> CreateScreen(const ScreenArguments& arguments, std::string* error) {
  return ChoosesWindow(arguments) ? CreateSdlScreen(arguments.options, error)
                                  : CreateHeadlessScreen(arguments.options, error);
}

bool ChoosesWindow(const ScreenArguments& arguments) {
  switch (arguments.choice) {
    case ScreenChoice::Headless:
      return false;
    case ScreenChoice::Sdl:
      return true;
    default:
      return DisplayNamed();
  }
}

}  // namespace platform
