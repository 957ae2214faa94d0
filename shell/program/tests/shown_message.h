// Whether a screen of the program shows a message inside a page (the error
// page's explanation, say): the message is shown first as a page of its own,
// styled as the error page is, and its ink is looked for in the screen at
// the same left edge anywhere down the page area. No stored picture or font
// is assumed.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/picture.h"
#include "testing/snapshot_pixels.h"

// Where a snapshot shows the page: below the title bar, above the soft keys.
constexpr RECT kShownPageArea{0, 24, 240, 290};

// The message as an XHTML page of its own.
inline std::string MessagePage(const std::string& message) {
  return "<?xml version=\"1.0\"?><!DOCTYPE html PUBLIC \"-//WAPFORUM//DTD XHTML Mobile 1.0//EN\" "
         "\"http://www.wapforum.org/DTD/xhtml-mobile10.dtd\"><html><head><title>Message</title>"
         "<style type=\"text/css\">body,p {font-size:medium;}</style></head><body><p>" +
         message + "</p></body></html>";
}

// The smallest rectangle of the page area that holds everything drawn on it.
inline RECT PageInkBounds(const platform::Picture& picture) {
  RECT bounds{0, 0, 0, 0};
  bool found = false;
  for (LONG y = kShownPageArea.top; y < kShownPageArea.bottom && y < picture.height; ++y) {
    for (LONG x = kShownPageArea.left; x < kShownPageArea.right && x < picture.width; ++x) {
      if ((picture.pixels[std::size_t(y) * std::size_t(picture.width) + std::size_t(x)] & 0xFFFFFF) == 0xFFFFFF) {
        continue;
      }
      bounds = found ? RECT{std::min(bounds.left, x), std::min(bounds.top, y), std::max(bounds.right, x + 1),
                            std::max(bounds.bottom, y + 1)}
                     : RECT{x, y, x + 1, y + 1};
      found = true;
    }
  }
  return bounds;
}

// Whether `shot` shows, somewhere down its page area at the same left edge,
// everything `reference` (a snapshot of MessagePage) shows in its own.
inline bool ShowsWhatTheReferenceShows(const platform::Picture& shot, const platform::Picture& reference) {
  const RECT ink = PageInkBounds(reference);
  const std::vector<std::uint32_t> wanted = SnapshotRegion(reference, ink);
  if (wanted.empty()) return false;
  const LONG height = ink.bottom - ink.top;
  for (LONG top = kShownPageArea.top; top + height <= kShownPageArea.bottom; ++top) {
    if (SnapshotRegion(shot, RECT{ink.left, top, ink.right, top + height}) == wanted) return true;
  }
  return false;
}
