// The screen options a user gives on the command line:
//   --landscape          320x240 instead of 240x320
//   --headless, --sdl    which screen (otherwise SDL2 when a display is named)
//   --scale=N            SDL2 window zoom (1-8)
//   --script=FILE        headless input, one event per line
//   --input="key DOWN;wait 500;snapshot a.png"   the same on the command line
//   --snapshot=FILE      headless: the frame as PNG whenever the program goes idle
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/screen/screen.h"

namespace platform {

enum class ScreenChoice { Automatic, Headless, Sdl };

struct ScreenArguments {
  ScreenChoice choice = ScreenChoice::Automatic;
  ScreenOptions options;
  std::vector<std::string> rest;  // the arguments that were not the screen's
};

// False (with `error`) for a bad value or an unreadable script file.
bool ParseScreenArguments(const std::vector<std::string>& arguments, ScreenArguments& out, std::string* error);
// The screen chosen: SDL2 when ChoosesWindow, else the headless screen. A
// display named that cannot be opened fails; it is not taken for none.
std::unique_ptr<Screen> CreateScreen(const ScreenArguments& arguments, std::string* error);
// Whether CreateScreen makes the SDL2 window (--sdl, or a display named
// without --headless): its failure is then a window that could not be
// made, else a script that cannot be played.
bool ChoosesWindow(const ScreenArguments& arguments);

}  // namespace platform
