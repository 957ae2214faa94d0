// A headless screen for tests that drive windows with the handset keys:
// it plays script lines (key, text, tap, snapshot ...), each once the
// program has settled, so that a key meets the focus the one before left
// however slowly the machine runs. Detached again when the object goes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/screen/screen.h"
#include "testing/message_pump.h"

class ScriptedScreen {
 public:
  explicit ScriptedScreen(const std::vector<std::string>& lines, bool landscape = false) {
    platform::ScreenOptions options;
    options.landscape = landscape;
    options.script.push_back("settle");
    for (const std::string& line : lines) {
      options.script.push_back(line);
      options.script.push_back("settle");
    }
    std::string error;
    auto screen = platform::CreateHeadlessScreen(options, &error);
    EXPECT_TRUE(screen) << error;
    if (screen) platform::AttachScreen(std::move(screen));
  }
  ~ScriptedScreen() { platform::DetachScreen(); }
  ScriptedScreen(const ScriptedScreen&) = delete;
  ScriptedScreen& operator=(const ScriptedScreen&) = delete;
};

// Plays the lines, then writes a snapshot to `path`, while this thread runs
// its messages (modal dialogs opened by the keys run theirs); true once the
// snapshot is written, false when that took longer than `milliseconds`.
inline bool PlayScript(std::vector<std::string> lines, const std::string& path, int milliseconds = 20000) {
  std::filesystem::remove(path);
  lines.push_back("snapshot " + path);
  ScriptedScreen screen(lines);
  return PumpUntil([&] { return std::filesystem::exists(path); }, milliseconds);
}
