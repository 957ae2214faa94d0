// A page whose compressed data came damaged, gzip or deflate, is shown as
// the error page that says the content could not be decoded, not as an
// empty page. The message is compared with the same text shown as a page
// of its own, so that no stored picture or font is assumed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/browser_program.h"
#include "testing/peer_process.h"
#include "testing/snapshot_pixels.h"
#include "testing/temp_device.h"

namespace {

constexpr const char* kMessage =
    "The content could not be decoded: the server sent damaged compressed (gzip or deflate) data.";

// Where a snapshot shows the page: below the title bar, above the soft keys.
constexpr RECT kPageArea{0, 24, 240, 290};

bool IsWhite(std::uint32_t pixel) { return (pixel & 0xFFFFFF) == 0xFFFFFF; }

// The smallest rectangle of the page area that holds everything drawn on it.
RECT InkBounds(const platform::Picture& picture) {
  RECT bounds{0, 0, 0, 0};
  bool found = false;
  for (LONG y = kPageArea.top; y < kPageArea.bottom && y < picture.height; ++y) {
    for (LONG x = kPageArea.left; x < kPageArea.right && x < picture.width; ++x) {
      if (IsWhite(picture.pixels[std::size_t(y) * std::size_t(picture.width) + std::size_t(x)])) continue;
      bounds = found ? RECT{std::min(bounds.left, x), std::min(bounds.top, y), std::max(bounds.right, x + 1),
                            std::max(bounds.bottom, y + 1)}
                     : RECT{x, y, x + 1, y + 1};
      found = true;
    }
  }
  return bounds;
}

// Whether `shot` shows, somewhere down its page area at the same left edge,
// everything `reference` shows in its own.
bool ShowsWhatTheReferenceShows(const platform::Picture& shot, const platform::Picture& reference) {
  const RECT ink = InkBounds(reference);
  const std::vector<std::uint32_t> wanted = SnapshotRegion(reference, ink);
  if (wanted.empty()) return false;
  const LONG height = ink.bottom - ink.top;
  for (LONG top = kPageArea.top; top + height <= kPageArea.bottom; ++top) {
    if (SnapshotRegion(shot, RECT{ink.left, top, ink.right, top + height}) == wanted) return true;
  }
  return false;
}

TEST(UndecodablePageTest, DamagedGzipAndDeflateShowThatTheContentCouldNotBeDecoded) {
  PeerProcess server;
  ASSERT_TRUE(server.StartServer({Python(), PeerScript("http_peer.py")})) << server.Error();
  TempDevice device;
  // The message as a page of its own, styled as the error page is.
  device.WriteHost("\\message.xht",
                   std::string("<?xml version=\"1.0\"?><!DOCTYPE html PUBLIC \"-//WAPFORUM//DTD XHTML Mobile 1.0//EN\" "
                               "\"http://www.wapforum.org/DTD/xhtml-mobile10.dtd\"><html><head><title>Message</title>"
                               "<style type=\"text/css\">body,p {font-size:medium;}</style></head><body><p>") +
                       kMessage + "</p></body></html>");
  BrowserProgram browser(MARLIX_PROGRAM, device);
  const std::string referenceShot = device.Root() + "/message.png";
  ASSERT_EQ(browser.Run({"settle", "snapshot " + referenceShot, "quit"}, {"file:///message.xht"}), 0);
  platform::Picture reference;
  ASSERT_TRUE(ReadSnapshot(referenceShot, reference));

  for (const char* coding : {"gzip", "deflate"}) {
    const std::string shot = device.Root() + "/" + coding + ".png";
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/bad-" + coding;
    std::string output;
    EXPECT_EQ(browser.Run({"settle", "snapshot " + shot, "quit"}, {url}, &output), 0) << output;
    platform::Picture picture;
    ASSERT_TRUE(ReadSnapshot(shot, picture)) << coding;
    EXPECT_TRUE(ShowsWhatTheReferenceShows(picture, reference)) << coding << ": the page does not say so";
  }
}

}  // namespace
