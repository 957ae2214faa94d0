// The online update from the program's start, against the update server
// (peers/update_peer.py), with the server's address and the publisher's
// certificate as the device's registry holds them: the due check after the
// first connection and its notice balloon; Menu > Online update with the
// download, the installer and the commit, the next start clearing the
// backup; a reply that asks to move the publisher's certificate, which is
// refused and rolled back; and, without an update server, a message that
// says so and no request.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/text/resource_string.h"
#include "platform/sys/registry.h"
#include "platform/ui/dialogs/dialogs.h"
#include "shell/connection/connection_link.h"
#include "shell/settings/registry_store.h"
#include "shell/settings/settings_persistence.h"
#include "shell/update/update_reply.h"
#include "testing/browser_program.h"
#include "testing/case_names.h"
#include "testing/host_tree.h"
#include "testing/scripted_screen.h"
#include "testing/snapshot_pixels.h"
#include "testing/umask_cases.h"
#include "testing/update_packages.h"

namespace {

constexpr char kProgram[] = "\\Program Files\\Marlix\\";
constexpr char kPublisher[] = "\\Program Files\\Marlix\\publisher.pem";
// Menu > Online update is the eighth entry of the frame's menu.
constexpr int kOnlineUpdateEntry = 7;
// The balloon's background, RGB(255, 255, 128).
constexpr std::uint32_t kBalloonColour = 0x80FFFF;

std::string InProgram(const std::string& path) { return kProgram + path; }

class UpdateProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TestPublishers::Get().Made());
    ASSERT_TRUE(m_server.StartServer({Python(), PeerScript("update_peer.py")})) << m_server.Error();
    m_publisher = ReadFileText(TestPublishers::Get().Certificate("publisher"));
    m_device.WriteHost(kPublisher, m_publisher);
    m_device.WriteHost(InProgram("marlix.exe"), "old program");
  }

  std::string Address(const std::string& query) const {
    return "http://127.0.0.1:" + std::to_string(m_server.Port()) + "/update.php?" + query;
  }
  // The server answers both queries with these bytes.
  std::string ServeReply(const std::string& reply) const {
    const std::string path = m_device.Host("\\reply.bin").string();
    std::ofstream(path, std::ios::binary) << reply;
    return Address("case=file&path=" + path);
  }
  // A signed newer package that replaces the program and adds a file.
  std::string ServeSoundUpdate() const {
    return ServeReply(
        MakeLoadReply(0, {{3, "marlix.exe"}, {1, "data\\new.txt"}},
                      MakeUpdatePackage("4.1.8.228", {{"marlix.exe", "new program"}, {"data\\new.txt", "new data"}})));
  }
  // A link below the program folder to `target`, in place of what was there.
  std::filesystem::path PlantLink(const std::string& path, const std::string& target) const {
    const std::filesystem::path link = m_device.Host(InProgram(path));
    std::filesystem::remove(link);
    std::filesystem::create_directories(link.parent_path());
    std::filesystem::create_symlink(target, link);
    return link;
  }
  // The update settings as the device keeps them; a period of 0 days
  // never makes the start-up check due.
  void StoreUpdateSettings(const std::string& address, DWORD period, const std::string& date) {
    ASSERT_EQ(m_registry.WriteString(kSettingsSubkey, u"update/address", platform::ToWide(address), true), 0);
    ASSERT_EQ(m_registry.WriteDword(kSettingsSubkey, u"update/period", period, true), 0);
    ASSERT_EQ(m_registry.WriteString(kSettingsSubkey, u"update/date", platform::ToWide(date), true), 0);
  }
  // Menu > Online update, Update, and the message box at the end answered.
  std::vector<std::string> UpdateSteps() const {
    std::vector<std::string> steps{"settle"};
    const std::vector<std::string> menu = BrowserProgram::MenuSteps(kOnlineUpdateEntry);
    steps.insert(steps.end(), menu.begin(), menu.end());
    steps.insert(steps.end(), {"key SOFT1", "settle", "snapshot " + Shot("box"), "key ENTER", "settle", "quit"});
    return steps;
  }
  std::string Shot(const std::string& name) const { return m_device.Root() + "/" + name + ".png"; }
  bool Exists(const std::string& devicePath) const { return std::filesystem::exists(m_device.Host(devicePath)); }
  std::string Read(const std::string& devicePath) const {
    return Exists(devicePath) ? m_device.ReadHost(devicePath) : "<none>";
  }

  TempDevice m_device;
  RegistryStore m_registry;
  PeerProcess m_server;
  std::string m_publisher;
};

TEST_F(UpdateProgramTest, DueCheckAfterTheFirstConnectionShowsTheBalloon) {
  StoreUpdateSettings(Address("case=update"), 1, "0.0.0");
  BrowserProgram browser(MARLIX_PROGRAM, m_device);
  // Any page on the network brings up the first connection.
  std::string output;
  EXPECT_EQ(browser.Run({"settle", "settle", "snapshot " + Shot("balloon"), "tap 10 100", "settle", "quit"},
                        {Address("")}, &output),
            0)
      << output;
  EXPECT_NE(m_server.WaitForLine("REQUEST", 3000).find(" check ok"), std::string::npos)
      << "the start-up check never reached the server";
  // The balloon sits in the bottom-right corner of the page view.
  EXPECT_GT(CountSnapshotPixelsIn(Shot("balloon"), kBalloonColour, RECT{120, 200, 240, 294}), 200u);
  // The check is stored as done today: the next start does not check again.
  platform::ReloadRegistry();
  WideString date;
  ASSERT_EQ(m_registry.ReadString(kSettingsSubkey, u"update/date", date, 64), 0);
  EXPECT_NE(platform::ToUtf8(date), "0.0.0");
}

TEST_F(UpdateProgramTest, MenuUpdateInstallsAndTheNextStartClearsTheBackup) {
  StoreUpdateSettings(ServeSoundUpdate(), 0, "");
  {
    BrowserProgram browser(MARLIX_PROGRAM, m_device);
    std::string output;
    EXPECT_EQ(browser.Run(UpdateSteps(), {}, &output), 0) << output;
  }
  EXPECT_NE(m_server.WaitForLine("REQUEST", 3000).find(" load ok"), std::string::npos);
  EXPECT_EQ(Read(InProgram("marlix.exe")), "new program");
  EXPECT_EQ(Read(InProgram("data\\new.txt")), "new data");
  EXPECT_EQ(Read(InProgram("BACKUP\\marlix.exe")), "old program");
  EXPECT_FALSE(Exists(InProgram("UPDATE")));
  {
    BrowserProgram browser(MARLIX_PROGRAM, m_device);
    EXPECT_EQ(browser.Run({"settle", "quit"}), 0);
  }
  EXPECT_FALSE(Exists(InProgram("BACKUP")));
  EXPECT_EQ(Read(InProgram("marlix.exe")), "new program");
}

TEST_F(UpdateProgramTest, ReplyThatMovesThePublisherCertificateIsRolledBack) {
  // The package is sound and signed; only the reply's unsigned entries
  // ask for the certificate to go into the backup (removed at the next start).
  StoreUpdateSettings(ServeReply(MakeLoadReply(0, {{3, "marlix.exe"}, {3, "publisher.pem"}},
                                               MakeUpdatePackage("4.1.8.228", {{"marlix.exe", "new program"},
                                                                               {"publisher.pem", "forged"}}))),
                      0, "");
  BrowserProgram browser(MARLIX_PROGRAM, m_device);
  std::string output;
  EXPECT_EQ(browser.Run(UpdateSteps(), {}, &output), 0) << output;
  EXPECT_NE(m_server.WaitForLine("REQUEST", 3000).find(" load ok"), std::string::npos);
  EXPECT_EQ(Read(kPublisher), m_publisher);
  EXPECT_EQ(Read(InProgram("marlix.exe")), "old program");
  EXPECT_FALSE(Exists(InProgram("BACKUP")));
  EXPECT_FALSE(Exists(InProgram("UPDATE")));
}

// An outside folder for links to point at: a file in it, and a folder
// holding another.
class OutsideFolder {
 public:
  OutsideFolder() {
    std::filesystem::create_directories(m_path + "/target/inner");
    std::ofstream(m_path + "/target/kept.txt") << "kept";
    std::ofstream(m_path + "/target/inner/deep.txt") << "deep";
  }
  ~OutsideFolder() { RemoveTree(m_path); }
  OutsideFolder(const OutsideFolder&) = delete;
  OutsideFolder& operator=(const OutsideFolder&) = delete;

  bool Made() const { return !m_path.empty(); }
  std::string Path(const std::string& below) const { return m_path + "/" + below; }
  std::map<std::string, std::string> Tree() const { return HostTree(m_path); }

 private:
  std::string m_path = MakeTempDir();
};

// A link planted on the way to where the update writes - a folder that the
// package installs into - to a folder outside the device root: nothing is
// written, moved or deleted through it, the update fails and the program
// folder is as it was.
struct UpdateLinkCase {
  const char* name;
  const char* link;  // below the program folder
  LoadEntries entries;
  PackageFiles files;
};

const UpdateLinkCase kUpdateLinkCases[] = {
    {"FolderThePackageInstallsInto",
     "sub",
     {{3, "marlix.exe"}, {1, "sub\\lib.txt"}},
     {{"marlix.exe", "new program"}, {"sub\\lib.txt", "library"}}},
};

class UpdateLinkTest : public UpdateProgramTest, public ::testing::WithParamInterface<UpdateLinkCase> {};

TEST_P(UpdateLinkTest, IsNeverFollowed) {
  const UpdateLinkCase& c = GetParam();
  const OutsideFolder outside;
  ASSERT_TRUE(outside.Made());
  const std::filesystem::path link = PlantLink(c.link, outside.Path("target"));
  const auto before = outside.Tree();
  StoreUpdateSettings(ServeReply(MakeLoadReply(0, c.entries, MakeUpdatePackage("4.1.8.228", c.files))), 0, "");

  BrowserProgram browser(MARLIX_PROGRAM, m_device);
  std::string errors;
  EXPECT_EQ(browser.Run(UpdateSteps(), {}, nullptr, "", &errors), 0) << errors;
  EXPECT_EQ(outside.Tree(), before) << "changed outside the device root";
  EXPECT_NE(errors.find(link.string() + " is a symbolic link"), std::string::npos) << errors;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(Read(InProgram("marlix.exe")), "old program");
  EXPECT_FALSE(Exists(InProgram("BACKUP")));
}

INSTANTIATE_TEST_SUITE_P(Links, UpdateLinkTest, ::testing::ValuesIn(kUpdateLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A link left in the update's own folders, or in place of a file that the
// package replaces, to a folder or a file outside the device root: a
// correctly signed update still installs. The start's clean-up removes the
// link as an entry of its own, and the commit moves one in place of a
// replaced file aside as it is, to go with the backup at the next start;
// nothing outside changes.
struct LeftLinkCase {
  const char* name;
  const char* link;     // below the program folder
  const char* target;   // below the outside folder
  const char* asideAs;  // where the commit moved it, when it did
};

const LeftLinkCase kLeftLinkCases[] = {
    {"InTheBackupFolder", "BACKUP\\left", "target", nullptr},
    {"InTheBackupFolderToAFile", "BACKUP\\left.txt", "target/kept.txt", nullptr},
    {"InPlaceOfTheBackupFolder", "BACKUP", "target", nullptr},
    {"InTheUpdateFolder", "UPDATE\\staged", "target", nullptr},
    {"InPlaceOfTheUpdateFolder", "UPDATE", "target", nullptr},
    {"InPlaceOfAReplacedFile", "marlix.exe", "target/kept.txt", "BACKUP\\marlix.exe"},
};

class UpdateLeftLinkTest : public UpdateProgramTest, public ::testing::WithParamInterface<LeftLinkCase> {};

TEST_P(UpdateLeftLinkTest, BlocksNoUpdate) {
  const LeftLinkCase& c = GetParam();
  const OutsideFolder outside;
  ASSERT_TRUE(outside.Made());
  const std::filesystem::path link = PlantLink(c.link, outside.Path(c.target));
  const auto before = outside.Tree();
  StoreUpdateSettings(ServeSoundUpdate(), 0, "");
  {
    BrowserProgram browser(MARLIX_PROGRAM, m_device);
    std::string errors;
    EXPECT_EQ(browser.Run(UpdateSteps(), {}, nullptr, "", &errors), 0) << errors;
  }
  EXPECT_NE(m_server.WaitForLine("REQUEST", 3000).find(" load ok"), std::string::npos);
  EXPECT_EQ(Read(InProgram("marlix.exe")), "new program");
  EXPECT_EQ(Read(InProgram("data\\new.txt")), "new data");
  EXPECT_FALSE(std::filesystem::is_symlink(link)) << "the link is still there";
  if (c.asideAs != nullptr) {
    const std::filesystem::path aside = m_device.Host(InProgram(c.asideAs));
    EXPECT_TRUE(std::filesystem::is_symlink(aside));
    EXPECT_EQ(std::filesystem::read_symlink(aside), outside.Path(c.target));
  }
  EXPECT_FALSE(Exists(InProgram("UPDATE")));
  EXPECT_EQ(outside.Tree(), before) << "changed outside the device root";
  {
    BrowserProgram browser(MARLIX_PROGRAM, m_device);
    EXPECT_EQ(browser.Run({"settle", "quit"}), 0);
  }
  EXPECT_FALSE(Exists(InProgram("BACKUP")));
  EXPECT_EQ(Read(InProgram("marlix.exe")), "new program");
  EXPECT_EQ(outside.Tree(), before) << "changed outside the device root";
}

INSTANTIATE_TEST_SUITE_P(Links, UpdateLeftLinkTest, ::testing::ValuesIn(kLeftLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What the update installs, and the folders it makes, are the user's alone
// whatever the umask the browser (and so its installer) runs under.
class UpdateUmaskTest : public UpdateProgramTest, public ::testing::WithParamInterface<UmaskCase> {};

TEST_P(UpdateUmaskTest, InstalledFilesAreTheUsersAlone) {
  StoreUpdateSettings(ServeSoundUpdate(), 0, "");
  {
    ScopedUmask mask(GetParam().mask);
    BrowserProgram browser(MARLIX_PROGRAM, m_device);
    std::string output;
    EXPECT_EQ(browser.Run(UpdateSteps(), {}, &output), 0) << output;
  }
  ASSERT_EQ(Read(InProgram("data\\new.txt")), "new data");
  for (const auto& [path, mode] : std::vector<std::pair<std::string, mode_t>>{
           {"marlix.exe", 0600}, {"data\\new.txt", 0600}, {"data", 0700}, {"BACKUP", 0700}}) {
    struct stat info {};
    ASSERT_EQ(lstat(m_device.Host(InProgram(path)).c_str(), &info), 0) << path;
    EXPECT_EQ(info.st_mode & 07777, mode) << path << " has mode " << std::oct << (info.st_mode & 07777);
  }
}

INSTANTIATE_TEST_SUITE_P(Umasks, UpdateUmaskTest, ::testing::ValuesIn(kUmaskCases), NameField());

// The message box with that text and caption as this process draws it on
// a headless screen of its own, written to `path`; its inside on the screen
// (the only white on the empty screen between the title bar and the box's
// soft keys), or an empty rectangle when it was not drawn.
RECT DrawnMessageBox(const std::string& path, LPCWSTR text, LPCWSTR caption) {
  {
    ScriptedScreen screen({"snapshot " + path, "key ENTER"});
    MessageBoxW(nullptr, text, caption, MB_ICONINFORMATION);
  }
  return SnapshotPixelBounds(path, RGB(255, 255, 255), RECT{0, 24, 240, 294});
}

TEST_F(UpdateProgramTest, MenuUpdateWithoutAnAddressSaysSoAndAsksNothing) {
  // The update server stands as the proxy of the device's connection: the
  // update session would send anything it sent there.
  const WideString connection =
      WideString(kSettingsSubkey) + u"\\" + WideString(FormatGuidText(IID_DestNetInternet).c_str());
  ASSERT_EQ(m_registry.WriteString(connection, u"net/proxy-host", u"127.0.0.1", true), 0);
  ASSERT_EQ(m_registry.WriteDword(connection, u"net/proxy-port", static_cast<DWORD>(m_server.Port()), true), 0);
  std::vector<std::string> steps{"settle"};
  const std::vector<std::string> menu = BrowserProgram::MenuSteps(kOnlineUpdateEntry);
  steps.insert(steps.end(), menu.begin(), menu.end());
  steps.insert(steps.end(), {"snapshot " + Shot("shown"), "key ENTER", "settle", "quit"});
  BrowserProgram browser(MARLIX_PROGRAM, m_device);
  std::string output;
  EXPECT_EQ(browser.Run(steps, {}, &output), 0) << output;
  EXPECT_EQ(m_server.WaitForLine("REQUEST", 1000), "") << "a request went out";

  const RECT box = DrawnMessageBox(Shot("expected"), LoadResourceString(kTextNoUpdateServer),
                                   LoadResourceString(kTextOnlineUpdate));
  ASSERT_LT(box.left, box.right) << "no message box was drawn here";
  platform::Picture shown;
  platform::Picture expected;
  ASSERT_TRUE(ReadSnapshot(Shot("shown"), shown)) << output;
  ASSERT_TRUE(ReadSnapshot(Shot("expected"), expected));
  EXPECT_EQ(SnapshotRegion(shown, box), SnapshotRegion(expected, box)) << "the message is not shown";
}

}  // namespace
