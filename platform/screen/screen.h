// The handset screen: one interface with two implementations (an SDL2
// window and a headless screen driven by a script). The window manager
// presents composed frames and takes input through it; nothing above the
// platform layer knows which implementation runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/geometry.h"

namespace platform {

// A composed frame: rows top-down, pixels 0x00RRGGBB.
struct Frame {
  int width = 0;
  int height = 0;
  const std::uint32_t* pixels = nullptr;
  int stride = 0;  // in pixels
};

struct InputEvent {
  enum class Kind { KeyDown, KeyUp, Char, PointerDown, PointerUp, PointerMove, Snapshot, Quit };
  Kind kind = Kind::KeyDown;
  UINT virtualKey = 0;   // key events
  char16_t character = 0;  // Char
  int x = 0;             // pointer events, frame pixels
  int y = 0;
  std::string path;      // Snapshot: where to write the frame as PNG
};

class Screen {
 public:
  virtual ~Screen() = default;
  virtual SIZE Size() const = 0;
  // Shows a frame of Size().
  virtual void Present(const Frame& frame) = 0;
  // The next input event, if one is due now.
  virtual bool PollInput(InputEvent& event) = 0;
  // Milliseconds until PollInput may have something (INFINITE when only a
  // new frame or outside input can change that); the window manager sleeps
  // at most this long.
  virtual DWORD NextInputDelay() = 0;
  // What the screen shows now, rows top-down at Size() (for snapshots).
  virtual bool Capture(std::vector<std::uint32_t>& pixels, SIZE& size) = 0;
  // The program's UI thread has nothing left to do (no message waiting, no
  // window to paint); `busy` when work marked busy (platform/sys/busy.h)
  // still runs elsewhere. The headless screen writes its frame here when
  // asked to, and lets a script's `settle` step pass once nothing is busy.
  virtual void Idle(bool busy) = 0;

  // A step of the input that could not be done (a snapshot that could not
  // be written), with the line that says which and why: the first one is
  // kept, and the input then ends the run as a quit step does.
  void Fail(std::string why) {
    if (failure_.empty()) failure_ = std::move(why);
  }
  // The failure kept; empty while every step was done.
  const std::string& Failure() const { return failure_; }

 private:
  std::string failure_;
};

struct ScreenOptions {
  bool landscape = false;  // 320x240 instead of 240x320
  int scale = 2;           // SDL2: integer zoom of the window
  std::vector<std::string> script;  // headless: one event per line
  std::string idleSnapshot;         // headless: PNG written whenever the program goes idle;
                                    // a frame that cannot be written there fails as a step does
};

// Creates the headless screen; the script lines are checked here, and a bad
// line answers null with `error` saying which line and why.
//
// The script has one step per line; blank lines and lines that begin with
// '#' are skipped. Each step is handled completely before the next one
// comes: its input (a key's press and release, a tap's, one character of a
// text) waits until the program's UI thread has taken every message that
// came of the step before, dialogs included, so a step means what the same
// key would mean to a person. Steps between two `wait` or `settle` lines
// otherwise come as fast as the program takes them.
//   key NAME       presses and releases a handset key (key_names.h)
//   text TEXT      types the rest of the line, character by character
//   tap X Y        presses and releases the pointer at frame pixel X, Y
//   wait MS        the next steps come MS milliseconds later (wall clock,
//                  0 to 3600000)
//   settle [MS]    the next steps wait until the program has settled: its UI
//                  thread has no message waiting, no timer due at once and no
//                  window to paint, and no work marked busy (platform/sys/busy.h)
//                  runs, which is how the program marks what the steps began
//                  and is still to come (a tapped link yet to be followed, a
//                  load, the page of a load that failed); a timer due later is
//                  not waited for, and a modal dialog waiting for the user
//                  counts as settled. They wait
//                  at most MS milliseconds (default 10000, at most 3600000);
//                  past that the script goes on and says so on the standard
//                  error stream. Later `wait` times count from the settling.
//   snapshot FILE  writes the frame as PNG; FILE is the rest of the line
//                  (blanks inside it included, those around it not). A
//                  frame that cannot be written fails the step (Fail).
//   quit           posts WM_QUIT to the UI thread
// A key the handset has no name for, a word too many or too few, a number
// that does not parse or a point off the screen is a bad line.
std::unique_ptr<Screen> CreateHeadlessScreen(const ScreenOptions& options, std::string* error);
// Creates the SDL2 window on the display the environment names; null (with
// `error` saying the display cannot be opened, and why) when none is named
// or it cannot be opened. A display that does not answer within 10 s ends
// the process with 1, saying so on the standard error stream.
std::unique_ptr<Screen> CreateSdlScreen(const ScreenOptions& options, std::string* error);
// Whether the environment names a display (DISPLAY or WAYLAND_DISPLAY set).
bool DisplayNamed();

// The program's one screen. Without one the window manager composes as if
// a headless 240x320 screen were there and shows nothing.
void AttachScreen(std::unique_ptr<Screen> screen);
Screen* CurrentScreen();
// The thread that attached the screen: it takes the screen's input and shows
// its frames (SDL2 wants one thread for both).
DWORD ScreenThreadId();
std::unique_ptr<Screen> DetachScreen();
SIZE ScreenSize();
// The screen's resolution in dots per inch: 96 unless set (a display that
// reports another, or a test that tries one).
int ScreenDpi();
void SetScreenDpi(int dpi);

// Reads a script file (one event per line, at most 16 MB) into lines;
// false with `error` naming the file and why it could not be read.
bool ReadScriptFile(const std::string& path, std::vector<std::string>& lines, std::string* error);
// Writes a frame as a PNG file.
bool WriteFramePng(const Frame& frame, const std::string& path, std::string* error);

}  // namespace platform
