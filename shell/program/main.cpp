// marlix: the browser on the handset screen (an SDL2 window, or the
// headless screen that plays a script and writes PNG snapshots). The
// screen's options come first; the rest is the browser's command line.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/screen/screen_arguments.h"
#include "platform/sys/wide_string.h"
#include "shell/startup/application.h"
#include "shell/startup/version.h"

namespace {

constexpr const char* kHelp =
    "Usage: marlix [screen options] [-name=value | -flag]... [ADDRESS]\n"
    "Opens ADDRESS (\"http://\" is added when it has no scheme), or the home\n"
    "page, or the start page when no home page is set. When the browser runs\n"
    "already, ADDRESS opens in it and this start ends with 1; without an\n"
    "address the running browser comes to the front.\n"
    "\n"
    "Screen options:\n"
    "  --landscape          320x240 instead of 240x320\n"
    "  --headless, --sdl    which screen (otherwise SDL2 when a display is present)\n"
    "  --scale=N            SDL2 window zoom (1-8)\n"
    "  --script=FILE        headless input, one step per line (key, text, tap,\n"
    "                       wait, settle, snapshot, quit)\n"
    "  --input=\"STEP;...\"   the same steps on the command line\n"
    "  --snapshot=FILE      headless: the screen as PNG whenever the browser is idle\n"
    "Other options:\n"
    "  --help               this text\n"
    "  --version            the version\n"
    "\n"
    "The device's files and settings live below $MARLIX_ROOT (default\n"
    "~/.local/share/marlix).\n";

// One token for the browser's command line: quoted when it holds a blank.
std::string Token(const std::string& argument) {
  if (argument.find_first_of(" \t") == std::string::npos) return argument;
  return "\"" + argument + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (argument == "--version") {
      std::printf("marlix %s\n", kVersionText);
      return 0;
    }
  }
  platform::ScreenArguments screen;
  std::string error;
  if (!platform::ParseScreenArguments(arguments, screen, &error)) {
    std::fprintf(stderr, "marlix: %s\n", error.c_str());
    return 2;
  }
  std::unique_ptr<platform::Screen> created = platform::CreateScreen(screen, &error);
  if (!created) {
    std::fprintf(stderr, "marlix: %s\n", error.c_str());
    return 2;
  }
  platform::AttachScreen(std::move(created));
  std::string commandLine;
  for (const std::string& argument : screen.rest) {
    if (!commandLine.empty()) commandLine += ' ';
    commandLine += Token(argument);
  }
  const int code = RunBrowser(platform::ToWide(commandLine));
  platform::DetachScreen();
  return code;
}
