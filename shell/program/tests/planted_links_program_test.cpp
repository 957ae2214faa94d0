// A symbolic link planted below the device root where the browser keeps a
// folder or a file, to a folder or a file outside the root: whatever the
// browser does there - a start with its clean-up of a stale update, a page
// load that fills the cache, the cookies and the history, a download - it
// never follows the link and nothing outside changes. Where it keeps a
// file or folder, the link stays where it was and the browser says so; the
// registry file's is set aside, said as what it is, and the settings start
// afresh. The clean-up of the update's folders removes a link there, or one
// in their place, as an entry of its own, so that it blocks no update.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sys/registry.h"
#include "shell/settings/registry_store.h"
#include "shell/settings/settings_persistence.h"
#include "testing/browser_program.h"
#include "testing/host_tree.h"

namespace {

// Cacheable, with a cookie that lasts a day: the cache, the cookies and the history are written.
constexpr char kLastingCookiePage[] = "/headers?h=Cache-Control:max-age%3D60&h=Set-Cookie:kept%3D1%3B%20Max-Age%3D86400";
constexpr char16_t kMarkerSetting[] = u"user/homepage_http";
constexpr char16_t kOutsideValue[] = u"http://outside.invalid/";

// A start, a page load (with the stack's log asked for, or not), a download.
enum class Action { kStart, kPage, kLoggedPage, kDownload };

struct LinkCase {
  const char* name;
  const char* link;  // below the device root
  bool toFolder;     // to a folder outside, else to a file outside
  Action action;
  bool removed;  // the link itself goes, and nothing needs saying
};

const LinkCase kCases[] = {
    {"UpdateFolderAtStart", "Program Files/Marlix/UPDATE", true, Action::kStart, true},
    {"BackupFolderAtStart", "Program Files/Marlix/BACKUP", true, Action::kStart, true},
    {"FolderInTheUpdateFolderAtStart", "Program Files/Marlix/UPDATE/staged", true, Action::kStart, true},
    {"FolderInTheBackupFolderAtStart", "Program Files/Marlix/BACKUP/left", true, Action::kStart, true},
    {"FileInTheBackupFolderAtStart", "Program Files/Marlix/BACKUP/left.txt", false, Action::kStart, true},
    {"CacheFolderOnAPageLoad", "Documents and Settings/default/Veltrane/cache", true, Action::kPage, false},
    {"CookieListOnAPageLoad", "Documents and Settings/default/Veltrane/cache/Cookies.lst", false, Action::kPage, false},
    {"RegistryFileOnAPageLoad", "registry.dat", false, Action::kPage, false},
    {"StackLogOnAPageLoad", "marlix.log", false, Action::kLoggedPage, false},
    {"DownloadFolder", "My Documents", true, Action::kDownload, false},
    {"DownloadTarget", "My Documents/My Pictures/logo.png", false, Action::kDownload, false},
};

class PlantedLinkTest : public ::testing::TestWithParam<LinkCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.StartServer({Python(), PeerScript("page_peer.py")})) << m_server.Error();
    ASSERT_FALSE(m_outside.empty());
  }
  void TearDown() override { RemoveTree(m_outside); }

  // What the outside holds: a folder with files and a folder of its own,
  // or one file: a sound registry file that names a setting of its own.
  std::string MakeOutside(bool folder) {
    if (folder) {
      std::filesystem::create_directories(m_outside + "/target/sub");
      std::ofstream(m_outside + "/target/kept.txt") << "kept";
      std::ofstream(m_outside + "/target/sub/deep.txt") << "deep";
      return m_outside + "/target";
    }
    EXPECT_EQ(m_registry.WriteString(kSettingsSubkey, kMarkerSetting, kOutsideValue, true), 0);
    std::filesystem::copy_file(m_device.Host("registry.dat"), m_outside + "/target");
    std::filesystem::remove(m_device.Host("registry.dat"));
    platform::ReloadRegistry();
    return m_outside + "/target";
  }

  std::vector<std::string> Steps(Action action) const {
    if (action == Action::kDownload) return {"settle", "key ENTER", "settle", "key ENTER", "settle", "quit"};
    return {"settle 3000", "quit"};
  }
  std::vector<std::string> Arguments(Action action) const {
    const std::string server = "http://127.0.0.1:" + std::to_string(m_server.Port());
    if (action == Action::kPage || action == Action::kLoggedPage) return {server + kLastingCookiePage};
    if (action == Action::kDownload) return {server + "/logo.png"};
    return {};
  }

  std::string RegistryValue() {
    platform::ReloadRegistry();
    WideString value;
    m_registry.ReadString(kSettingsSubkey, kMarkerSetting, value, 256);
    return platform::ToUtf8(value);
  }

  TempDevice m_device;
  RegistryStore m_registry;
  PeerProcess m_server;
  std::string m_outside = MakeTempDir();
};

TEST_P(PlantedLinkTest, IsNeverFollowed) {
  const LinkCase& c = GetParam();
  const std::string target = MakeOutside(c.toFolder);
  const std::filesystem::path link = m_device.Host(c.link);
  std::filesystem::create_directories(link.parent_path());
  std::filesystem::create_symlink(target, link);
  if (c.action == Action::kLoggedPage) {
    ASSERT_EQ(m_registry.WriteDword(kSettingsSubkey, u"logwps", 1, true), 0);
  }
  const auto outsideBefore = HostTree(m_outside);

  BrowserProgram browser(MARLIX_PROGRAM, m_device);
  std::string errors;
  EXPECT_EQ(browser.Run(Steps(c.action), Arguments(c.action), nullptr, "", &errors), 0) << errors;

  EXPECT_EQ(HostTree(m_outside), outsideBefore) << "changed outside the device root";
  if (c.removed) {
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link))) << "the link stayed";
    return;
  }
  EXPECT_NE(errors.find(link.string() + " is a symbolic link"), std::string::npos) << errors;
  if (std::string(c.link) == "registry.dat") {
    EXPECT_TRUE(std::filesystem::is_symlink(m_device.Host("registry.dat.damaged")));
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(link)));
    EXPECT_NE(RegistryValue(), platform::ToUtf8(kOutsideValue)) << "the settings were read through the link";
    EXPECT_NE(
        errors.find("marlix: the registry file " + link.string() +
                    " is a symbolic link: it was not followed and nothing was read through it; the link was"
                    " set aside as " +
                    m_device.Host("registry.dat.damaged").string() + ", and the settings start from their defaults\n"),
        std::string::npos)
        << errors;
    EXPECT_EQ(errors.find("still reads"), std::string::npos) << errors;
  } else {
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link itself went";
  }
}

INSTANTIATE_TEST_SUITE_P(Links, PlantedLinkTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
