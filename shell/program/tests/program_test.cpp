// The marlix program itself: its options, the headless screen's script and
// snapshots on a fresh device, the fonts it draws with, and one instance per
// device root: a second start on the same root with an address hands it to
// the first and ends with 1, without one it brings the first to the front
// and ends with 0, each saying so in a line; a start on another root runs
// beside them; a start that can do neither ends with 3 and says why; a
// runtime folder passed over is said. The system's requests to end it
// (SIGTERM, SIGINT) end it as Exit does. The stack's log, when asked for,
// lives on the device.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "shell/settings/registry_store.h"
#include "shell/settings/settings_persistence.h"
#include "platform/sys/registry.h"
#include "testing/browser_program.h"
#include "testing/case_names.h"
#include "testing/peer_process.h"
#include "testing/program_folder.h"
#include "testing/scoped_env.h"

namespace {

constexpr const char* kProgram = MARLIX_PROGRAM;
const std::string kPngSignature = "\x89PNG\r\n\x1a\n";
constexpr const char* kDeck =
    "<?xml version=\"1.0\"?><wml><card id=\"c\" title=\"Handed\"><p>Handed over</p></card></wml>";

class ProgramTest : public ::testing::Test {
 protected:
  std::string File(const std::string& name) const { return m_folder.File(name); }

  // A second device root beside the test's own, holding the deck.
  std::string OtherDevice() const {
    const std::string root = File("other");
    std::filesystem::create_directories(root);
    std::ofstream(root + "/deck.wml") << kDeck;
    return root;
  }

  ProgramFolder m_folder;
  // What a test changes beyond the folder's own device and runtime folder.
  ScopedEnv m_env;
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

// An option the program does not take ends the start with 2 and is named,
// before any screen comes up; the options it takes still start it.
TEST_F(ProgramTest, UnknownOptionsEndWithTwoAndAreNamed) {
  const std::string shot = File("shot.png");
  for (const std::string option : {"--bogus", "-x=1", "-x", "--scale", "--headless=yes", "-browse", "-wappush=1"}) {
    std::string said;
    EXPECT_EQ(RunCommand({kProgram, "--headless", "--input=settle;snapshot " + shot + ";quit", option, "file:///deck.wml"},
                         "", nullptr, &said),
              2)
        << option;
    EXPECT_EQ(said, "marlix: unknown option " + option + " (marlix --help lists the options)\n");
    EXPECT_FALSE(std::filesystem::exists(shot)) << option << " started the browser";
  }
  std::ofstream(File("device/deck.wml")) << kDeck;
  const std::string plain = File("plain.png");
  ASSERT_EQ(RunCommand({kProgram, "--headless", "--input=settle;snapshot " + plain + ";quit", "file:///deck.wml"}), 0);
  const std::string deck = ReadFileText(plain);
  ASSERT_FALSE(deck.empty());
  const std::vector<std::string> taken[] = {{"-browse=file:///deck.wml"}, {"-wappush", "file:///deck.wml"}};
  for (const std::vector<std::string>& options : taken) {
    std::vector<std::string> command{kProgram, "--headless", "--input=settle;snapshot " + shot + ";quit"};
    command.insert(command.end(), options.begin(), options.end());
    std::string said;
    EXPECT_EQ(RunCommand(command, "", nullptr, &said), 0) << options[0] << ": " << said;
    EXPECT_TRUE(ReadFileText(shot) == deck) << options[0] << " did not show the deck";
    std::filesystem::remove(shot);
  }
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

// Waits until `done` answers true.
bool WaitFor(const std::function<bool()>& done, int milliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Waits until the file holds `bytes` (or anything, when `bytes` is empty).
bool WaitForFile(const std::string& path, const std::string& bytes, int milliseconds) {
  return WaitFor(
      [&] {
        const std::string now = ReadFileText(path);
        return bytes.empty() ? !now.empty() : now == bytes;
      },
      milliseconds);
}

// A first browser that writes its screen whenever it goes idle, started
// with the environment of the moment; its screen is written once it runs.
bool StartFirst(PeerProcess& first, const std::string& screen) {
  return first.Start({kProgram, "--headless", "--snapshot=" + screen, "--input=wait 30000;quit"}) &&
         WaitForFile(screen, "", 20000);
}

TEST_F(ProgramTest, SecondStartHandsOverOrComesToTheFront) {
  std::ofstream(File("device/deck.wml")) << kDeck;
  // What the deck looks like when a browser opens it itself.
  const std::string reference = File("reference.png");
  ASSERT_EQ(RunCommand({kProgram, "--headless", "--input=settle;snapshot " + reference + ";quit", "file:///deck.wml"}),
            0);
  const std::string deck = ReadFileText(reference);
  ASSERT_FALSE(deck.empty());

  PeerProcess first;
  const std::string screen = File("first.png");
  ASSERT_TRUE(StartFirst(first, screen)) << first.Error();
  EXPECT_NE(ReadFileText(screen), deck);

  std::string said;
  EXPECT_EQ(RunCommand({kProgram, "--headless", "--input=quit", "file:///deck.wml"}, "", nullptr, &said), 1);
  EXPECT_TRUE(WaitForFile(screen, deck, 10000));
  EXPECT_EQ(said, "marlix: file:///deck.wml was handed to the browser already running for " + File("device") + "\n");

  // Without an address the second brings the first to the front and ends
  // with 0 without showing anything: its snapshot is never written.
  const std::string second = File("second.png");
  EXPECT_EQ(RunCommand({kProgram, "--headless", "--input=settle;snapshot " + second + ";quit"}, "", nullptr, &said), 0);
  EXPECT_TRUE(ReadFileText(second).empty());
  EXPECT_EQ(said, "marlix: the browser already running for " + File("device") + " was brought to the front\n");
  EXPECT_TRUE(first.Running());
  first.Stop();
}

// Browsers of two device roots run at once, each on its own files, and
// neither hands anything to the other.
TEST_F(ProgramTest, TwoDeviceRootsRunSideBySide) {
  PeerProcess first;
  const std::string screen = File("first.png");
  ASSERT_TRUE(StartFirst(first, screen)) << first.Error();
  const std::string firstScreen = ReadFileText(screen);

  m_env.Set("MARLIX_ROOT", OtherDevice());
  const std::string second = File("second.png");
  std::string said;
  EXPECT_EQ(RunCommand({kProgram, "--headless", "--input=settle;snapshot " + second + ";quit", "file:///deck.wml"},
                       "", nullptr, &said),
            0)
      << said;
  EXPECT_EQ(said, "");
  const std::string secondScreen = ReadFileText(second);
  EXPECT_EQ(secondScreen.substr(0, 8), kPngSignature);
  EXPECT_NE(secondScreen, firstScreen);
  // The first still shows its own start page.
  EXPECT_TRUE(first.Running());
  EXPECT_EQ(ReadFileText(screen), firstScreen);
  first.Stop();
}

// An address no browser could open, or a command line too long to hand
// over, is not dropped: the start ends with 3 and says why, and the running
// browser is left as it was.
TEST_F(ProgramTest, StartsThatCannotHandOverSayWhy) {
  PeerProcess first;
  const std::string screen = File("first.png");
  ASSERT_TRUE(StartFirst(first, screen)) << first.Error();
  const std::string before = ReadFileText(screen);
  const std::string longPath = "http://127.0.0.1:1/" + std::string(5000, 'a');
  // Each token as long as one argument of a command may be; the last bare
  // token is the address.
  const std::string bigToken = std::string(120 * 1024, 'n');
  struct Case {
    std::vector<std::string> arguments;
    std::string said;
  };
  const Case cases[] = {
      {{longPath}, "marlix: the address is 5019 characters long; the browser opens addresses of at most 4096\n"},
      {{bigToken, bigToken, "file:///deck.wml"},
       "marlix: the command line is too long to hand to the browser already running for " + File("device") +
           "; nothing was opened\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> command{kProgram, "--headless", "--input=quit"};
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    std::string said;
    EXPECT_EQ(RunCommand(command, "", nullptr, &said), 3) << c.said;
    EXPECT_EQ(said, c.said);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(ReadFileText(screen), before);
  EXPECT_TRUE(first.Running());
  first.Stop();
}

// Without $XDG_RUNTIME_DIR the browser keeps its instance lock in
// $TMPDIR/marlix-<uid>. When that is not the user's own private folder the
// start is refused with the reason, never ended in silence or run without
// its lock.
TEST_F(ProgramTest, ARuntimeFolderNotTheUsersOwnIsRefused) {
  const std::string temporary = File("tmp");
  ASSERT_EQ(mkdir(temporary.c_str(), 0700), 0);
  m_env.Set("XDG_RUNTIME_DIR", std::nullopt);
  m_env.Set("TMPDIR", temporary);
  const std::string folder = temporary + "/marlix-" + std::to_string(geteuid());
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string reason;
  };
  std::vector<Case> cases = {
      {"a link", [&] { std::filesystem::create_directory_symlink(File("runtime"), folder); },
       folder + " is a link, not a folder"},
      {"open to others",
       [&] {
         ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
         ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
       },
       folder + " is open to other users (mode 0755)"},
  };
  // Only root can give a folder to another user.
  if (geteuid() == 0) {
    cases.push_back({"another user's",
                     [&] {
                       ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
                       ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
                     },
                     folder + " belongs to another user (uid 65534)"});
  }
  for (const Case& c : cases) {
    RemoveTree(folder);
    c.make();
    const std::string shot = File("shot.png");
    std::string said;
    EXPECT_EQ(RunCommand({kProgram, "--headless", "--input=settle;snapshot " + shot + ";quit"}, "", nullptr, &said),
              3)
        << c.name;
    EXPECT_EQ(said, "marlix: cannot start: " + c.reason +
                        ". Set XDG_RUNTIME_DIR to a folder of your own that nobody else may open.\n")
        << c.name;
    EXPECT_FALSE(std::filesystem::exists(shot)) << c.name;
  }
  // Its own private folder is taken, made when it is missing.
  RemoveTree(folder);
  const std::string shot = File("shot.png");
  EXPECT_EQ(RunCommand({kProgram, "--headless", "--input=settle;snapshot " + shot + ";quit"}), 0);
  EXPECT_TRUE(std::filesystem::exists(shot));
}

// A $XDG_RUNTIME_DIR that cannot hold the lock safely is passed over for
// $TMPDIR/marlix-<uid>, and the browser says why and which folder it uses.
TEST_F(ProgramTest, ARuntimeFolderPassedOverIsSaid) {
  const std::string temporary = File("tmp");
  ASSERT_EQ(mkdir(temporary.c_str(), 0700), 0);
  m_env.Set("TMPDIR", temporary);
  const std::string fallback = temporary + "/marlix-" + std::to_string(geteuid());
  const std::string open = File("open");
  ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
  ASSERT_EQ(chmod(open.c_str(), 0755), 0);
  const std::string link = File("link");
  std::filesystem::create_directory_symlink(File("runtime"), link);
  struct Case {
    const char* name;
    std::string folder;
    std::string reason;
  };
  const Case cases[] = {
      {"open to others", open, open + " is open to other users (mode 0755)"},
      {"a link", link, link + " is a link, not a folder"},
      {"not absolute", "runtime", "runtime is not an absolute path"},
  };
  for (const Case& c : cases) {
    m_env.Set("XDG_RUNTIME_DIR", c.folder);
    const std::string shot = File("shot.png");
    std::filesystem::remove(shot);
    std::string said;
    EXPECT_EQ(RunCommand({kProgram, "--headless", "--input=settle;snapshot " + shot + ";quit"}, "", nullptr, &said),
              0)
        << c.name;
    EXPECT_EQ(said, "marlix: XDG_RUNTIME_DIR is passed over: " + c.reason +
                        "; the browser keeps its lock and hand-over in " + fallback + " instead\n")
        << c.name;
    EXPECT_TRUE(std::filesystem::exists(shot)) << c.name;
  }
}

// The browser's default face is Arial; it is drawn in DejaVu Sans even where
// fontconfig hands Arial to a look-alike of its own (as it hands it to
// Nimbus Sans where fonts-urw-base35 is installed), so the start page looks
// the same on every machine.
TEST_F(ProgramTest, TheDefaultFaceDoesNotDependOnTheMachinesAliases) {
  const char* fonts = std::getenv("FONTCONFIG_FILE");
  ASSERT_NE(fonts, nullptr);
  const std::string aliased = File("aliased-fonts.conf");
  std::ofstream(aliased) << "<?xml version=\"1.0\"?>\n<fontconfig><include>" << fonts
                         << "</include><alias binding=\"same\"><family>Arial</family>"
                            "<accept><family>DejaVu Serif</family></accept></alias></fontconfig>\n";
  std::string screens[2];
  const std::string configs[2] = {fonts, aliased};
  for (int i = 0; i < 2; ++i) {
    m_env.Set("FONTCONFIG_FILE", configs[i]);
    const std::string shot = File("start" + std::to_string(i) + ".png");
    ASSERT_EQ(RunCommand({kProgram, "--headless", "--input=settle;snapshot " + shot + ";quit"}), 0);
    screens[i] = ReadFileText(shot);
  }
  EXPECT_FALSE(screens[0].empty());
  EXPECT_TRUE(screens[0] == screens[1]) << "the start page changed with Arial's alias";
}

// SIGTERM and SIGINT end the browser as Exit does, whatever it is doing:
// promptly, with 0, and with what it keeps saved (the cookie list, the
// history, the typed addresses and the cache index).
struct EndCase {
  const char* name;
  int signal;
  const char* state;  // "idle", "dialog" or "loading"
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class TerminationSignalTest : public testing::TestWithParam<EndCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_pages.StartServer({Python(), PeerScript("http_peer.py")})) << m_pages.Error();
    ASSERT_TRUE(m_tasks.StartServer({Python(), PeerScript("tasks_peer.py"),
                                     MARLIX_SOURCE_DIR "/shell/program/tests/fixtures", Log()}))
        << m_tasks.Error();
  }
  std::string Log() const { return m_folder.File("requests.log"); }
  std::string Tasks(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_tasks.Port()) + path;
  }
  std::string Data(const std::string& name) const {
    return m_device.Root() + "/Documents and Settings/default/Veltrane/cache/" + name;
  }
  std::vector<std::string> TypedAddresses() const {
    platform::ReloadRegistry();
    std::vector<std::string> typed;
    RegistryStore().EnumStringValues(u"History", 10, 4096,
                                     [&](WideStringView, WideStringView text) { typed.push_back(platform::ToUtf8(text)); });
    return typed;
  }

  TempDevice m_device;
  ProgramFolder m_folder{m_device.Root()};
  PeerProcess m_pages, m_tasks;
};

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalTest,
                         testing::Values(EndCase{"term_idle", SIGTERM, "idle"}, EndCase{"term_dialog", SIGTERM, "dialog"},
                                         EndCase{"term_loading", SIGTERM, "loading"},
                                         EndCase{"int_idle", SIGINT, "idle"}, EndCase{"int_dialog", SIGINT, "dialog"},
                                         EndCase{"int_loading", SIGINT, "loading"}),
                         NameField());

TEST_P(TerminationSignalTest, EndsTheBrowserAsExitDoes) {
  // A cacheable page that files a lasting cookie, then an address typed in
  // Enter Location.
  const std::string start = "http://127.0.0.1:" + std::to_string(m_pages.Port()) +
                            "/headers?h=Cache-Control:max-age%3D600&h=Set-Cookie:taste%3Dsweet%3B%20Max-Age%3D86400";
  const std::string typed = Tasks("/answer.wml");
  std::vector<std::string> steps{"settle"};
  const std::vector<std::string> location = BrowserProgram::MenuSteps(1);
  steps.insert(steps.end(), location.begin(), location.end());
  steps.insert(steps.end(), {"text " + typed, "key SOFT1", "settle"});
  const std::string state = GetParam().state;
  if (state == "dialog") {
    const std::vector<std::string> favourites = BrowserProgram::MenuSteps(0);
    steps.insert(steps.end(), favourites.begin(), favourites.end());
  } else if (state == "loading") {
    steps.insert(steps.end(), location.begin(), location.end());
    steps.insert(steps.end(), {"text " + Tasks("/slow?ms=60000&path=answer.wml"), "key SOFT1"});
  }
  const std::string ready = m_folder.File("ready.png");
  steps.insert(steps.end(), {"snapshot " + ready, "wait 3600000", "quit"});
  std::string input;
  for (const std::string& step : steps) input += (input.empty() ? "" : ";") + step;

  PeerProcess browser;
  ASSERT_TRUE(browser.Start({MARLIX_PROGRAM, "--headless", "--input=" + input, start})) << browser.Error();
  ASSERT_TRUE(WaitForFile(ready, "", 30000)) << "the browser did not reach the state";
  if (state == "loading") {
    ASSERT_TRUE(WaitFor([&] { return ReadFileText(Log()).find("/slow") != std::string::npos; }, 10000));
  }
  EXPECT_EQ(browser.EndWith(GetParam().signal, 10000), 0);

  EXPECT_NE(ReadFileText(Data("Cookies.lst")).find("taste\tsweet"), std::string::npos);
  EXPECT_NE(ReadFileText(Data("History.lst")).find(typed), std::string::npos);
  EXPECT_NE(ReadFileText(Data("cache.idx")).find("/headers?"), std::string::npos);
  const std::vector<std::string> addresses = TypedAddresses();
  EXPECT_NE(std::find(addresses.begin(), addresses.end(), typed), addresses.end());
}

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
