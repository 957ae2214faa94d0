// The soft-key bar at the bottom of a snapshot of the program, compared with
// the bar this process draws with the labels the keys should read, so that
// no stored picture or font is assumed.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/gdi/picture.h"
#include "platform/sys/wide_string.h"
#include "platform/ui/shellbar/menu_bar.h"
#include "testing/peer_process.h"
#include "testing/scripted_screen.h"
#include "testing/snapshot_pixels.h"
#include "testing/test_window.h"

// The screen's soft-key bar.
inline RECT SoftKeyBarOf(const platform::Picture& picture) {
  return RECT{0, picture.height - 26, picture.width, picture.height};
}

// The bar with these labels as this process draws it under a window of its
// own, snapshot into `path`.
inline bool DrawSoftKeys(const std::string& path, const char16_t* left, const char16_t* right) {
  ui_test::TestWindow window([](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); });
  if (!platform::CreateLabelledBar(window.hwnd, {{1, left}, {2, right}})) return false;
  return PlayScript({}, path);
}

// Whether the program's snapshot shows the soft keys with these labels.
inline testing::AssertionResult ShowsSoftKeys(const std::string& snapshot, const char16_t* left,
                                              const char16_t* right) {
  const std::string folder = MakeTempDir();
  const std::string drawn = folder + "/keys.png";
  platform::Picture shown, keys;
  const bool read = DrawSoftKeys(drawn, left, right) && ReadSnapshot(snapshot, shown) && ReadSnapshot(drawn, keys);
  RemoveTree(folder);
  if (!read) return testing::AssertionFailure() << "a snapshot was not written: " << snapshot;
  if (SnapshotRegion(shown, SoftKeyBarOf(shown)) != SnapshotRegion(keys, SoftKeyBarOf(keys))) {
    return testing::AssertionFailure() << snapshot << " does not show the soft keys " << platform::ToUtf8(left) << " / "
                                       << platform::ToUtf8(right);
  }
  return testing::AssertionSuccess();
}
