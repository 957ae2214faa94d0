// A page whose compressed data came damaged, gzip or deflate, is shown as
// the error page that says the content could not be decoded, not as an
// empty page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/program/tests/shown_message.h"
#include "testing/browser_program.h"
#include "testing/peer_process.h"
#include "testing/snapshot_pixels.h"
#include "testing/temp_device.h"

namespace {

constexpr const char* kMessage =
    "The content could not be decoded: the server sent damaged compressed (gzip or deflate) data.";

TEST(UndecodablePageTest, DamagedGzipAndDeflateShowThatTheContentCouldNotBeDecoded) {
  PeerProcess server;
  ASSERT_TRUE(server.StartServer({Python(), PeerScript("http_peer.py")})) << server.Error();
  TempDevice device;
  // The message as a page of its own, styled as the error page is.
  device.WriteHost("\\message.xht", MessagePage(kMessage));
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
