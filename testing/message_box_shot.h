// Whether a snapshot written by the program shows a message box with a given
// text: this process draws the same box on a headless screen of its own and
// the two are compared pixel for pixel, the box and the caption that the
// title bar shows for it. The box stands in the middle of the work area,
// the same on every screen of one size, whatever page lies under it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/gdi/picture.h"
#include "platform/sys/wide_string.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/windows.h"
#include "testing/peer_process.h"
#include "testing/scripted_screen.h"
#include "testing/snapshot_pixels.h"

inline testing::AssertionResult ShowsMessageBox(const std::string& snapshot, const WideString& text,
                                                const WideString& caption, UINT type) {
  const std::string folder = MakeTempDir();
  const std::string empty = folder + "/empty.png";
  const std::string shown = folder + "/shown.png";
  RECT work{};
  const bool drawn = PlayScript({}, empty);
  {
    ScriptedScreen screen({"snapshot " + shown, "key ENTER"});
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    MessageBoxW(nullptr, text.c_str(), caption.c_str(), type);
  }
  platform::Picture program, expected, blank;
  const bool read = ReadSnapshot(snapshot, program) && ReadSnapshot(shown, expected) && ReadSnapshot(empty, blank);
  RemoveTree(folder);
  if (!drawn || !read) return testing::AssertionFailure() << "a snapshot was not written: " << snapshot;
  // The box: what the message box changed in the work area.
  RECT box{work.right, work.bottom, work.left, work.top};
  for (LONG y = work.top; y < work.bottom; ++y) {
    for (LONG x = work.left; x < work.right; ++x) {
      const std::size_t at = std::size_t(y) * std::size_t(expected.width) + std::size_t(x);
      if (expected.pixels[at] == blank.pixels[at]) continue;
      box = RECT{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
    }
  }
  const RECT title{0, 0, work.right, work.top};
  if (SnapshotRegion(program, box) != SnapshotRegion(expected, box) || SnapshotRegion(expected, box).empty()) {
    return testing::AssertionFailure() << snapshot << " shows no box saying \"" << platform::ToUtf8(text) << "\"";
  }
  if (SnapshotRegion(program, title) != SnapshotRegion(expected, title)) {
    return testing::AssertionFailure() << snapshot << " has no title \"" << platform::ToUtf8(caption) << "\"";
  }
  return testing::AssertionSuccess();
}
