#include "platform/screen/screen.h"

#include "platform/sys/host_files.h"
#include "platform/sys/threads.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>

namespace platform {
namespace {

std::mutex& ScreenLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

std::unique_ptr<Screen>& TheScreen() {
  static auto* screen = new std::unique_ptr<Screen>;
  return *screen;
}

constexpr SIZE kPortrait{240, 320};
// Far more than any script of steps; a larger file is not one.
constexpr std::size_t kMaxScriptBytes = std::size_t{16} << 20;

DWORD& Owner() {
  static DWORD owner = 0;
  return owner;
}

}  // namespace

void AttachScreen(std::unique_ptr<Screen> screen) {
  std::lock_guard guard(ScreenLock());
  TheScreen() = std::move(screen);
  Owner() = GetCurrentThreadId();
}

DWORD ScreenThreadId() {
  std::lock_guard guard(ScreenLock());
  return Owner();
}

Screen* CurrentScreen() {
  std::lock_guard guard(ScreenLock());
  return TheScreen().get();
}

std::unique_ptr<Screen> DetachScreen() {
  std::lock_guard guard(ScreenLock());
  return std::move(TheScreen());
}

SIZE ScreenSize() {
  std::lock_guard guard(ScreenLock());
  return TheScreen() ? TheScreen()->Size() : kPortrait;
}

namespace {

// The handset reports 96 dots per inch at this size.
constexpr int kDefaultDpi = 96;
std::atomic<int> g_dpi{kDefaultDpi};

}  // namespace

int ScreenDpi() { return g_dpi.load(); }

void SetScreenDpi(int dpi) { g_dpi.store(dpi > 0 ? dpi : kDefaultDpi); }

bool DisplayNamed() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

bool ReadScriptFile(const std::string& path, std::vector<std::string>& lines, std::string* error) {
  std::string text;
  if (const HostFileRead read = ReadHostFile(path, kMaxScriptBytes, &text); read != HostFileRead::kRead) {
    const std::string why = read == HostFileRead::kTooLarge ? "larger than " + std::to_string(kMaxScriptBytes >> 20) + " MB"
                                                            : std::strerror(errno);
    if (error) *error = "cannot read script " + path + ": " + why;
    return false;
  }
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return true;
}

}  // namespace platform

// Fontconfig keeps parts of its parsed configuration, and SDL's D-Bus
// connection keeps its buffers, until the process ends; the leak checker of
// sanitizer builds should not count them as ours. (This file is linked
// whenever the window manager, the GDI or a screen is.)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libX11.so\n";
}
