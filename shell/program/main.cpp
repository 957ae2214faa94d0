// marlix: the browser on the handset screen (an SDL2 window, or the
// headless screen that plays a script and writes PNG snapshots). The
// screen's options come first; the rest is the browser's command line.
#include <cstdio>
#include <string>
#include <vector>

#include "base/url/url.h"
#include "platform/gdi/font_face.h"
#include "platform/screen/screen_arguments.h"
#include "platform/services/single_instance.h"
#include "platform/sys/device_root.h"
#include "platform/sys/termination_signals.h"
#include "platform/sys/wide_string.h"
#include "platform/ui/ui_types.h"
#include "shell/startup/application.h"
#include "shell/startup/command_line.h"
#include "shell/startup/version.h"

namespace {

constexpr const char* kHelp =
    "Usage: marlix [screen options] [ADDRESS | -browse=ADDRESS]\n"
    "Opens ADDRESS (\"http://\" is added when it has no scheme), or the home\n"
    "page, or the start page when no home page is set. One browser runs per\n"
    "device root: when it runs already, ADDRESS opens in it and this start\n"
    "ends with 1; without an address the running browser comes to the front\n"
    "and this start ends with 0. A start that can do neither ends with 3 and\n"
    "says why.\n"
    "\n"
    "Screen options:\n"
    "  --landscape          320x240 instead of 240x320\n"
    "  --headless, --sdl    which screen (otherwise SDL2 when DISPLAY or WAYLAND_DISPLAY\n"
    "                       is set; a display that cannot be opened ends the start with 1)\n"
    "  --scale=N            SDL2 window zoom (1-8)\n"
    "  --script=FILE        headless input, one step per line (key, text, tap,\n"
    "                       wait, settle, snapshot, quit)\n"
    "  --input=\"STEP;...\"   the same steps on the command line\n"
    "  --snapshot=FILE      headless: the screen as PNG whenever the browser is idle\n"
    "Other options:\n"
    "  -wappush             how the push router starts the browser\n"
    "  --help               this text\n"
    "  --version            the version\n"
    "Any other option ends the start with 2.\n"
    "\n"
    "The device's files and settings live below $MARLIX_ROOT, else\n"
    "$XDG_DATA_HOME/marlix, else ~/.local/share/marlix.\n";

// The exit codes of a start whose window could not be made (its display
// cannot be opened), of wrong arguments (a script that cannot be played
// among them) and of a run that a step of its script ended, having failed.
constexpr int kDisplayNotOpened = 1;
constexpr int kWrongArguments = 2;
constexpr int kStepFailed = 4;

// The line that tells the user what a start did when it did not simply run
// the browser; empty when there is nothing to tell.
std::string StartLine(const StartReport& report) {
  const std::string device = "the browser already running for " + platform::DeviceRoot();
  const std::string address = platform::ToUtf8(report.address);
  switch (report.outcome) {
    case StartOutcome::kRan:
      return "";
    case StartOutcome::kHandedOver:
      return "marlix: " + address + " was handed to " + device;
    case StartOutcome::kBroughtToFront:
      return "marlix: " + device + " was brought to the front";
    case StartOutcome::kAddressTooLong:
      return "marlix: the address is " + std::to_string(report.address.size()) +
             " characters long; the browser opens addresses of at most " + std::to_string(Url::kMaxLength);
    case StartOutcome::kNotHandedOver:
      if (report.error == ERROR_INVALID_PARAMETER) {
        return "marlix: the command line is too long to hand to " + device + "; nothing was opened";
      }
      if (report.error == ERROR_TIMEOUT) return "marlix: " + device + " did not answer; nothing was opened";
      return "marlix: " + device + " has no window to take the address (it is starting or ending); "
             "nothing was opened, try again";
    case StartOutcome::kNoRuntimeFolder:
      return "marlix: cannot start: " + report.problem +
             ". Set XDG_RUNTIME_DIR to a folder of your own that nobody else may open.";
    case StartOutcome::kNoWindow:
      return "marlix: the main window could not be made";
  }
  return "";
}

// The line that says why the runtime folder the user named is not the one
// used, and which is; empty when it is used (or none is named).
std::string RuntimeFolderLine() {
  std::string passedOver;
  const std::optional<std::string> used = platform::UserRuntimeFolder(nullptr, &passedOver);
  if (passedOver.empty()) return "";
  return "marlix: XDG_RUNTIME_DIR is passed over: " + passedOver +
         (used ? "; the browser keeps its lock and hand-over in " + *used + " instead" : "");
}

// One token for the browser's command line: quoted when it holds a blank.
std::string Token(const std::string& argument) {
  if (argument.find_first_of(" \t") == std::string::npos) return argument;
  return "\"" + argument + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  // Before any thread starts: the browser takes the system's requests to end
  // on a thread of its own (RunBrowser).
  platform::HoldTerminationSignals();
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
    return kWrongArguments;
  }
  std::string commandLine;
  for (const std::string& argument : screen.rest) {
    if (!commandLine.empty()) commandLine += ' ';
    commandLine += Token(argument);
  }
  const WideString wideCommandLine = platform::ToWide(commandLine);
  if (const WideString unknown = FirstUnknownOption(wideCommandLine); !unknown.empty()) {
    std::fprintf(stderr, "marlix: unknown option %s (marlix --help lists the options)\n",
                 platform::ToUtf8(unknown).c_str());
    return kWrongArguments;
  }
  std::unique_ptr<platform::Screen> created = platform::CreateScreen(screen, &error);
  if (!created) {
    std::fprintf(stderr, "marlix: %s\n", error.c_str());
    return platform::ChoosesWindow(screen) ? kDisplayNotOpened : kWrongArguments;
  }
  platform::AttachScreen(std::move(created));
  if (const std::string said = RuntimeFolderLine(); !said.empty()) std::fprintf(stderr, "%s\n", said.c_str());
  StartReport report;
  int code = RunBrowser(wideCommandLine, &report);
  const std::unique_ptr<platform::Screen> used = platform::DetachScreen();
  if (const std::string said = StartLine(report); !said.empty()) std::fprintf(stderr, "%s\n", said.c_str());
  // The run ended at a step of the script that could not be done.
  if (!used->Failure().empty()) {
    std::fprintf(stderr, "marlix: %s\n", used->Failure().c_str());
    code = kStepFailed;
  }
  platform::EndingInOrder(code);
  return code;
}
