// Downloads through the whole browser: the main frame on the headless
// screen fetches from the local server, which names the content type and,
// for some, a file name in Content-Disposition; the Save File dialog and
// the result are answered with the handset keys, and the file is read back
// from the device. Pictures, audio, video and DRM messages are saved, not
// shown; a type the browser cannot show is saved; a page is shown. The
// favourites command opens the chosen address.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/screen/virtual_keys.h"
#include "platform/services/content_services.h"
#include "platform/ui/windows.h"
#include "shell/favourites/favorite_list.h"
#include "shell/frame/main_frame.h"
#include "shell/frame/tests/frame_suite.h"
#include "testing/key_script.h"
#include "testing/message_pump.h"
#include "testing/peer_process.h"

namespace {

const std::string kFixtures = std::string(MARLIX_SOURCE_DIR) + "/shell/downloads/tests/fixtures";

class FrameDownloadsTest : public FrameSuite {
 protected:
  static void SetUpTestSuite() { StartFixtureServer(kFixtures); }

  void SetUp() override {
    FrameSuite::SetUp();
    if (HasFatalFailure()) return;
    // A page first: the frame's caption is then its title, not the result box's.
    ASSERT_TRUE(Open("start.wml"));
    ASSERT_EQ(Caption(), "Start");
  }

  // Opens the address and waits until the load is over and its events handled.
  bool Open(const std::string& path) {
    m_frame->Host().OpenUrl(platform::ToWide(Url(path)), false, 0);
    const bool done = PumpUntil([&] { return !m_frame->Host().IsLoading(); }, 10000);
    PumpFor(100);
    return done;
  }
  std::string Caption() {
    char16_t text[128] = {};
    GetWindowTextW(m_frame->Window(), text, 128);
    return platform::ToUtf8(text);
  }
};

struct DownloadCase {
  const char* name;
  std::string path;     // on the server
  std::string fixture;  // whose bytes it sends
  std::string stored;   // where they land on the device
  bool ringtone;        // the box is offered and ticked
};

class FrameDownloadTest : public FrameDownloadsTest, public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(FrameDownloadTest, SavedWhereItBelongsAndNotShown) {
  const DownloadCase& c = GetParam();
  SNDFILEINFO none{};
  none.sstType = SND_SOUNDTYPE_FILE;
  m_device.WriteHost("none", "");
  std::u16string(u"\\none").copy(none.szPathName, 5);
  SndSetSound(SND_EVENT_RINGTONELINE1, &none, FALSE);

  KeyScript save(u"Download");
  if (c.ringtone) save.Press(VK_RETURN).Press(VK_DOWN);  // the box comes first when it is shown
  save.Press(VK_RETURN);
  KeyScript result(u"Marlix");
  result.Press(VK_RETURN);
  ASSERT_TRUE(Open(c.path));
  ASSERT_TRUE(PumpUntil([&] { return result.Done(); }, 5000));
  EXPECT_EQ(save.Appearances(), 1);
  EXPECT_EQ(result.Appearances(), 1);
  EXPECT_EQ(m_device.ReadHost(c.stored), ReadFileText(kFixtures + "/" + c.fixture)) << c.stored;
  // Only that file: nothing else below the device's documents, no temporary file.
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(m_device.Host("My Documents")))
    files += entry.is_regular_file();
  EXPECT_EQ(files, 1u);
  EXPECT_EQ(Caption(), "Start");  // the page before stays

  SNDFILEINFO sound{};
  SndGetSound(SND_EVENT_RINGTONELINE1, &sound);
  std::string device = "\\" + c.stored;
  for (char& ch : device) ch = ch == '/' ? '\\' : ch;
  EXPECT_EQ(platform::ToUtf8(sound.szPathName), c.ringtone ? device : "\\none");
}

const std::string kLongName = std::string(296, 'n') + ".pdf";

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameDownloadTest,
    ::testing::Values(
        DownloadCase{"image", "download/picture.png?type=image/png&file=picture.png",
                     "picture.png", "My Documents/My Pictures/picture.png", false},
        DownloadCase{"audio", "download/tone.amr?type=audio/amr&file=tone.amr", "tone.amr",
                     "My Documents/My Music/tone.amr", true},
        DownloadCase{"video", "download/clip.3gp?type=video/3gpp&file=clip.3gp", "clip.3gp",
                     "My Documents/My Video/clip.3gp", false},
        DownloadCase{"pdf", "download/get?type=application/pdf&file=report.pdf&disposition=%22report.pdf%22",
                     "report.pdf", "My Documents/report.pdf", false},
        DownloadCase{"unknown_type", "download/data.bin?type=application/x-marlix-test&file=data.bin", "data.bin",
                     "My Documents/data.bin", false},
        // The platform has no DRM agent: the message is stored as it came.
        DownloadCase{"drm_message",
                     "download/song.dm?type=application/vnd.oma.drm.message;%20boundary=boundary-1&file=song.dm",
                     "song.dm", "My Documents/song.dm", false},
        DownloadCase{"name_up_the_tree", "download/get?type=application/pdf&file=report.pdf&disposition=../../x",
                     "report.pdf", "My Documents/x", false},
        DownloadCase{"name_from_the_root",
                     "download/get?type=application/pdf&file=report.pdf&disposition=%5CWindows%5Cx", "report.pdf",
                     "My Documents/x", false},
        DownloadCase{"name_with_a_control_character",
                     "download/get?type=application/pdf&file=report.pdf&disposition=a%09b", "report.pdf",
                     "My Documents/unnamed", false},
        DownloadCase{"name_of_300_characters",
                     "download/get?type=application/pdf&file=report.pdf&disposition=" + kLongName, "report.pdf",
                     "My Documents/" + std::string(124, 'n') + ".pdf", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A page is shown, not saved.
TEST_F(FrameDownloadsTest, APageIsShown) {
  KeyScript save(u"Download");
  ASSERT_TRUE(Open("download/page.wml?type=text/vnd.wap.wml&file=start.wml"));
  PumpFor(200);
  EXPECT_EQ(save.Appearances(), 0);
  EXPECT_FALSE(std::filesystem::exists(m_device.Host("My Documents/page.wml")));
}

// "Favorites" from the frame: Go opens the chosen favourite's address.
TEST_F(FrameDownloadsTest, FavouriteChosenInTheListOpens) {
  m_frame->Favorites().Store(Favorite{u"Picture", platform::ToWide(Url("start.wml#again")), 2});
  m_frame->Favorites().Store(Favorite{u"Page", platform::ToWide(Url("other.wml")), 1});
  KeyScript keys(u"Favorites");
  keys.Press(VK_DOWN).Press(VK_TSOFT1);
  SendMessageW(m_frame->Window(), WM_COMMAND, kCommandFavorites, 0);
  EXPECT_TRUE(keys.Done());
  ASSERT_TRUE(PumpUntil([&] { return !m_frame->Host().IsLoading(); }, 10000));
  PumpFor(100);
  EXPECT_EQ(platform::ToUtf8(m_frame->Host().GetCurrentUrl()), Url("other.wml"));
}

}  // namespace
