// The Save File dialog and the download manager on the headless screen,
// driven by the handset keys: the proposed file, the replace question,
// Save As through the file dialog, the ring tone (set only once the file is
// written), a folder that cannot be written, and a DRM message that the
// platform cannot convert (stored as received, no temporary file left).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/services/content_services.h"
#include "platform/ui/dialogs/dialogs.h"
#include "shell/downloads/download_manager.h"
#include "testing/scripted_screen.h"
#include "testing/snapshot_pixels.h"
#include "testing/temp_device.h"

namespace {

std::string Utf8(WideStringView text) { return platform::ToUtf8(text); }

std::string Ringtone() {
  SNDFILEINFO sound{};
  SndGetSound(SND_EVENT_RINGTONELINE1, &sound);
  return Utf8(sound.szPathName);
}

// Clears the ring tone: a file that is there, then gone.
void ForgetRingtone(const TempDevice& device) {
  device.WriteHost("none", "");
  SNDFILEINFO sound{};
  sound.sstType = SND_SOUNDTYPE_FILE;
  std::u16string(u"\\none").copy(sound.szPathName, 5);
  SndSetSound(SND_EVENT_RINGTONELINE1, &sound, FALSE);
}

class DownloadManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { ForgetRingtone(m_device); }

  // Downloads with the keys; answers what Download answered.
  bool Download(const std::vector<std::string>& keys, const std::string& type, const std::string& name,
                const std::string& body, const std::string& url = "http://h/file") {
    ScriptedScreen screen(keys);
    return m_manager.Download(type, url, name, reinterpret_cast<const std::uint8_t*>(body.data()),
                              static_cast<std::uint32_t>(body.size()), true, nullptr);
  }
  std::string Result() const { return Utf8(m_manager.ResultText()); }

  TempDevice m_device;
  DownloadManager m_manager;
};

TEST_F(DownloadManagerTest, OkStoresTheFileWhereProposed) {
  EXPECT_TRUE(Download({"key ACTION", "key ACTION"}, "application/pdf", "report.pdf", "%PDF"));
  EXPECT_EQ(m_device.ReadHost("My Documents/report.pdf"), "%PDF");
  EXPECT_EQ(Result(), "Downloaded content stored: \\My Documents\\report.pdf");
}

// The ring tone box (its frame and its text) shows for audio only.
TEST_F(DownloadManagerTest, RingtoneBoxShownForAudioOnly) {
  const std::string audio = m_device.Root() + "/audio.png";
  const std::string other = m_device.Root() + "/other.png";
  EXPECT_FALSE(Download({"snapshot " + audio, "key SOFT2"}, "audio/amr", "x", ""));
  EXPECT_FALSE(Download({"snapshot " + other, "key SOFT2"}, "video/3gpp", "x", ""));
  // Drawn on the dialog's white: the box and its text take white pixels away.
  const std::uint32_t white = 0xFFFFFF;
  EXPECT_LT(CountSnapshotPixels(audio, white) + 200, CountSnapshotPixels(other, white));
}

TEST_F(DownloadManagerTest, CancelWritesNothing) {
  EXPECT_FALSE(Download({"key SOFT2"}, "image/png", "", "png", "http://h/pic.png"));
  EXPECT_FALSE(std::filesystem::exists(m_device.Host("My Documents/My Pictures/pic.png")));
  EXPECT_TRUE(Result().empty());
}

// OK on a file that is there asks first: No keeps the dialog, Yes replaces.
TEST_F(DownloadManagerTest, ReplaceQuestionForAFileThatExists) {
  m_device.WriteHost("My Documents/My Video/clip.3gp", "old");
  // No, then Cancel: the old file stays.
  EXPECT_FALSE(Download({"key ACTION", "key RIGHT", "key ACTION", "key SOFT2"}, "video/3gpp", "clip.3gp", "new"));
  EXPECT_EQ(m_device.ReadHost("My Documents/My Video/clip.3gp"), "old");
  EXPECT_TRUE(Download({"key ACTION", "key ACTION", "key ACTION"}, "video/3gpp", "clip.3gp", "new"));
  EXPECT_EQ(m_device.ReadHost("My Documents/My Video/clip.3gp"), "new");
}

// Save As opens the file dialog on the proposed name; the name typed there
// is taken at once.
TEST_F(DownloadManagerTest, SaveAsTakesTheNameChosenInTheFileDialog) {
  const std::vector<std::string> keys{
      "key DOWN",   // from OK to Save As...
      "key ACTION",
      // The file dialog's name field holds "report.pdf": clear it and type another.
  };
  std::vector<std::string> lines = keys;
  for (int i = 0; i < 10; ++i) lines.push_back("key RIGHT");
  for (int i = 0; i < 10; ++i) lines.push_back("key BACK");
  lines.insert(lines.end(), {"text other.pdf", "key ACTION", "key ACTION"});
  EXPECT_TRUE(Download(lines, "application/pdf", "report.pdf", "%PDF"));
  EXPECT_EQ(m_device.ReadHost("My Documents/other.pdf"), "%PDF");
  EXPECT_FALSE(std::filesystem::exists(m_device.Host("My Documents/report.pdf")));
  EXPECT_EQ(Result(), "Downloaded content stored: \\My Documents\\other.pdf");
}

// Audio offers the ring tone; ticked, the stored file becomes the ring tone.
TEST_F(DownloadManagerTest, AudioCanBecomeTheRingTone) {
  // The box is the first control: the action key ticks it, Down goes on to OK.
  EXPECT_TRUE(Download({"key ACTION", "key DOWN", "key ACTION", "key ACTION"}, "audio/amr", "tone.amr", "#!AMR"));
  EXPECT_TRUE(m_manager.RingtoneChosen());
  EXPECT_EQ(m_device.ReadHost("My Documents/My Music/tone.amr"), "#!AMR");
  EXPECT_EQ(Ringtone(), "\\My Documents\\My Music\\tone.amr");
}

// A file that cannot be written is told with the system's error, and does
// not become the ring tone.
TEST_F(DownloadManagerTest, UnwritableFileGivesTheErrorAndNoRingTone) {
  // A folder that stands where the file would go cannot be written, even by root.
  std::filesystem::create_directories(m_device.Host("My Documents/My Music/tone.amr"));
  EXPECT_TRUE(Download({"key ACTION", "key DOWN", "key ACTION", "key ACTION", "key ACTION"}, "audio/amr", "tone.amr",
                       "#!AMR"));
  EXPECT_TRUE(m_manager.RingtoneChosen());
  EXPECT_EQ(Result().rfind("Can not create or write to file: \\My Documents\\My Music\\tone.amr\r\nError: ", 0), 0u)
      << Result();
  EXPECT_EQ(Ringtone(), "\\none");
}

// Root writes into read-only folders: a test run as root plays this one as
// an ordinary user, who can reach the device's folders but not write there.
constexpr auto kReadable = std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                           std::filesystem::perms::others_read | std::filesystem::perms::others_exec;

class AsOrdinaryUser {
 public:
  explicit AsOrdinaryUser(const TempDevice& device) : m_root(geteuid() == 0) {
    if (!m_root) return;
    // The group stays root's: its bits count, not the others'.
    const auto open = std::filesystem::perms::owner_all | kReadable;
    std::filesystem::permissions(device.Root(), open);
    std::filesystem::permissions(device.Host("My Documents"), open);
    EXPECT_EQ(seteuid(kNobody), 0);
  }
  ~AsOrdinaryUser() {
    if (m_root) {
      EXPECT_EQ(seteuid(0), 0);
    }
  }
  AsOrdinaryUser(const AsOrdinaryUser&) = delete;
  AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

 private:
  static constexpr uid_t kNobody = 65534;
  bool m_root;
};

TEST_F(DownloadManagerTest, ReadOnlyFolderGivesTheErrorAndNoRingTone) {
  using std::filesystem::perms;
  std::filesystem::create_directories(m_device.Host("My Documents/My Music"));
  std::filesystem::permissions(m_device.Host("My Documents/My Music"),
                               perms::owner_read | perms::owner_exec | kReadable);
  {
    AsOrdinaryUser user(m_device);
    EXPECT_TRUE(Download({"key ACTION", "key DOWN", "key ACTION", "key ACTION"}, "audio/amr", "tone.amr", "#!AMR"));
  }
  std::filesystem::permissions(m_device.Host("My Documents/My Music"), perms::owner_all);
  EXPECT_EQ(Result(), "Can not create or write to file: \\My Documents\\My Music\\tone.amr\r\nError: 5");
  EXPECT_EQ(Ringtone(), "\\none");
}

// The platform cannot convert DRM messages: the message is stored as
// received, and no temporary file stays behind.
TEST_F(DownloadManagerTest, DrmMessageIsStoredAsReceived) {
  const std::string message = "--b1\r\nContent-type: audio/mpeg\r\n\r\nID3\r\n--b1--\r\n";
  m_device.WriteHost("My Documents/song.dm.tmp", "an earlier attempt");
  EXPECT_TRUE(Download({"key ACTION", "key ACTION"}, "application/vnd.oma.drm.message; boundary=b1", "song.dm",
                       message));
  EXPECT_EQ(m_device.ReadHost("My Documents/song.dm"), message);
  EXPECT_EQ(m_device.ReadHost("My Documents/song.dm.tmp"), "an earlier attempt");
  EXPECT_FALSE(std::filesystem::exists(m_device.Host("My Documents/song.dm0.tmp")));
  EXPECT_EQ(Result(), "Downloaded content stored: \\My Documents\\song.dm");
}

}  // namespace
