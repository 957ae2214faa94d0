// The marlix program in its SDL window on a virtual display of the test's
// own, worked as a person works it: keys, typed text and clicks made by
// xdotool (Debian xdotool) through the X server's test extension, so that
// the program meets them as it meets a keyboard and a mouse; the window is
// read back with ImageMagick's import. A frame read back is shrunk by the
// window's scale, so that it compares pixel for pixel with the snapshot the
// headless screen writes of the same state.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/picture.h"
#include "testing/peer_process.h"
#include "testing/scoped_env.h"
#include "testing/snapshot_pixels.h"
#include "testing/virtual_display.h"

class SdlWindow {
 public:
  explicit SdlWindow(const VirtualDisplay& display, int scale = 2) : m_scale(scale), m_folder(MakeTempDir()) {
    m_env.Set("DISPLAY", display.Display()).Set("SDL_VIDEODRIVER", "x11").Set("WAYLAND_DISPLAY", std::nullopt);
  }
  ~SdlWindow() {
    m_program.Stop();
    RemoveTree(m_folder);
  }
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Starts the program with its arguments (the scale is added) and waits
  // for its window; false with the reason in Error().
  bool Start(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{program, "--scale=" + std::to_string(m_scale)};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    if (!m_program.Start(argv)) return Fail(m_program.Error());
    std::string found;
    if (RunCommand({"timeout", "20", "xdotool", "search", "--sync", "--onlyvisible", "--name", "^Marlix$"}, "",
                   &found) != 0) {
      return Fail("no window of the program came up (is xdotool installed?)");
    }
    m_window = found.substr(0, found.find('\n'));
    // Without a window manager a window has the keyboard only when given it.
    return Xdotool({"windowfocus", "--sync", m_window});
  }

  // Presses and releases keys, by their X names (F2, Down, Return, ...).
  bool Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> argv{"key", "--delay", "100"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    return Xdotool(argv);
  }
  // Types the text as the keyboard would, Shift and all.
  bool Type(const std::string& text) { return Xdotool({"type", "--delay", "100", "--", text}); }
  // A left click at a frame pixel.
  bool Click(int x, int y) {
    return Xdotool({"mousemove", "--sync", "--window", m_window, std::to_string(x * m_scale + m_scale / 2),
                    std::to_string(y * m_scale + m_scale / 2), "click", "1"});
  }

  // What the window shows, in frame pixels.
  bool Capture(platform::Picture& frame) {
    const std::string path = m_folder + "/window.png";
    platform::Picture shown;
    if (RunCommand({"import", "-window", m_window, path}) != 0 || !ReadSnapshot(path, shown)) return false;
    frame.width = shown.width / m_scale;
    frame.height = shown.height / m_scale;
    frame.pixels.assign(std::size_t(frame.width) * std::size_t(frame.height), 0);
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        frame.pixels[std::size_t(y * frame.width + x)] =
            shown.pixels[std::size_t(y * m_scale) * std::size_t(shown.width) + std::size_t(x * m_scale)];
      }
    }
    return true;
  }

  // Waits until the window shows inside `area` (frame pixels) what
  // `expected` does (`same`), or something else (`!same`); false when it
  // did not within `milliseconds`.
  bool WaitUntil(bool same, const platform::Picture& expected, const RECT& area, int milliseconds = 20000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    const auto wanted = SnapshotRegion(expected, area);
    if (wanted.empty()) return false;
    while (std::chrono::steady_clock::now() < deadline) {
      platform::Picture frame;
      if (Capture(frame) && (SnapshotRegion(frame, area) == wanted) == same) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // Sends the program the signal; its exit status, or -1 when it did not
  // end within `milliseconds` (it is then killed).
  int EndWith(int signal, int milliseconds) { return m_program.EndWith(signal, milliseconds); }

  const std::string& Error() const { return m_error; }

 private:
  bool Fail(const std::string& error) {
    m_error = error;
    return false;
  }
  bool Xdotool(std::vector<std::string> argv) {
    argv.insert(argv.begin(), {"timeout", "20", "xdotool"});
    return RunCommand(argv) == 0 || Fail("xdotool " + argv[3] + " failed");
  }

  int m_scale;
  std::string m_folder;
  ScopedEnv m_env;
  PeerProcess m_program;
  std::string m_window;
  std::string m_error;
};
