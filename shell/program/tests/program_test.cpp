// The marlix program itself: its options, the headless screen's script and
// snapshots on a fresh device, and one instance per user: a second start
// with an address hands it to the first and ends with 1, without one it
// brings the first to the front and ends with 0; the stack's log, when
// asked for, lives on the device.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "shell/settings/registry_store.h"
#include "shell/settings/settings_persistence.h"
#include "testing/browser_program.h"
#include "testing/peer_process.h"
#include "testing/program_folder.h"

namespace {

constexpr const char* kProgram = MARLIX_PROGRAM;
const std::string kPngSignature = "\x89PNG\r\n\x1a\n";

class ProgramTest : public ::testing::Test {
 protected:
  std::string File(const std::string& name) const { return m_folder.File(name); }

  ProgramFolder m_folder;
};

TEST_F(ProgramTest, HelpListsTheOptions) {
  std::string output;
  EXPECT_EQ(RunCommand({kProgram, "--help"}, "", &output), 0);
  for (const char* option : {"--headless", "--script=FILE", "--snapshot=FILE", "--landscape", "ADDRESS"})
    EXPECT_NE(output.find(option), std::string::npos) << option;
  output.clear();
  EXPECT_EQ(RunCommand({kProgram, "--version"}, "", &output), 0);
  EXPECT_EQ(output, "marlix 4.1.8.227\n");
}

TEST_F(ProgramTest, BadScreenOptionEndsWithTwo) {
  EXPECT_EQ(RunCommand({kProgram, "--headless", "--scale=99"}), 2);
  EXPECT_EQ(RunCommand({kProgram, "--headless", "--script=" + File("missing")}), 2);
}

// The start page comes up, is written as PNG, and the script's quit ends the
// program with 0; both screen shapes.
TEST_F(ProgramTest, HeadlessScriptWritesSnapshots) {
  for (const bool landscape : {false, true}) {
    const std::string png = File(landscape ? "wide.png" : "tall.png");
    std::vector<std::string> command{kProgram, "--headless", "--input=settle;snapshot " + png + ";quit"};
    if (landscape) command.insert(command.begin() + 1, "--landscape");
    EXPECT_EQ(RunCommand(command), 0);
    const std::string bytes = ReadFileText(png);
    ASSERT_GT(bytes.size(), 24u) << png;
    EXPECT_EQ(bytes.substr(0, 8), kPngSignature);
    // The IHDR's width and height, big-endian.
    auto number = [&](std::size_t at) {
      return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
             (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
    };
    EXPECT_EQ(number(16), landscape ? 320 : 240);
    EXPECT_EQ(number(20), landscape ? 240 : 320);
  }
}

// Waits until the file holds `bytes` (or anything, when `bytes` is empty).
bool WaitForFile(const std::string& path, const std::string& bytes, int milliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    const std::string now = ReadFileText(path);
    if (bytes.empty() ? !now.empty() : now == bytes) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

TEST_F(ProgramTest, SecondStartHandsOverOrComesToTheFront) {
  std::ofstream(File("device/deck.wml"))
      << "<?xml version=\"1.0\"?><wml><card id=\"c\" title=\"Handed\"><p>Handed over</p></card></wml>";
  // What the deck looks like when a browser opens it itself.
  const std::string reference = File("reference.png");
  ASSERT_EQ(RunCommand({kProgram, "--headless", "--input=settle;snapshot " + reference + ";quit", "file:///deck.wml"}),
            0);
  const std::string deck = ReadFileText(reference);
  ASSERT_FALSE(deck.empty());

  // The first instance writes its screen whenever it goes idle.
  PeerProcess first;
  const std::string screen = File("first.png");
  ASSERT_TRUE(first.Start({kProgram, "--headless", "--snapshot=" + screen, "--input=wait 30000;quit"}))
      << first.Error();
  ASSERT_TRUE(WaitForFile(screen, "", 20000));
  EXPECT_NE(ReadFileText(screen), deck);

  EXPECT_EQ(RunCommand({kProgram, "--headless", "--input=quit", "file:///deck.wml"}), 1);
  EXPECT_TRUE(WaitForFile(screen, deck, 10000));

  // Without an address the second brings the first to the front and ends
  // with 0 without showing anything: its snapshot is never written.
  const std::string second = File("second.png");
  EXPECT_EQ(RunCommand({kProgram, "--headless", "--input=settle;snapshot " + second + ";quit"}), 0);
  EXPECT_TRUE(ReadFileText(second).empty());
  EXPECT_TRUE(first.Running());
  first.Stop();
}

}  // namespace

namespace {

// With "logwps" set the stack's log is written on the device, below its
// root, never into the folder the program was started from.
TEST(ProgramStackLogTest, IsWrittenBelowTheDeviceRoot) {
  TempDevice device;
  RegistryStore registry;
  ASSERT_EQ(registry.WriteDword(kSettingsSubkey, u"logwps", 1, true), ERROR_SUCCESS);
  PeerProcess server;
  const std::string fixtures = std::string(MARLIX_SOURCE_DIR) + "/shell/settings_dialogs/tests/fixtures";
  ASSERT_TRUE(server.StartServer({Python(), PeerScript("tasks_peer.py"), fixtures, device.Root() + "/requests.log"}))
      << server.Error();
  const std::string work = MakeTempDir();
  ASSERT_FALSE(work.empty());
  BrowserProgram browser(kProgram, device);
  std::string output;
  EXPECT_EQ(browser.Run({"settle", "quit"}, {"http://127.0.0.1:" + std::to_string(server.Port()) + "/start.wml"},
                        &output, work),
            0)
      << output;
  EXPECT_FALSE(std::filesystem::exists(work + "/marlix.log")) << "the log went into the working folder";
  EXPECT_NE(device.ReadHost("\\marlix.log").find("WAP Stack version"), std::string::npos);
  RemoveTree(work);
}

}  // namespace
