// The "Online update" dialog end to end on the headless screen: the load
// query to the test server, the signed package, the installer process and
// the commit; Cancel and WM_QUIT in each wait; errors that keep the dialog
// and errors that end it; a second run after an installed update.
#include "shell/update/update_dialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "loading/settings/settings_store.h"
#include "platform/screen/virtual_keys.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/windows.h"
#include "shell/update/update_files.h"
#include "testing/peer_process.h"
#include "testing/scripted_screen.h"
#include "testing/temp_device.h"
#include "testing/update_packages.h"

namespace {

// Ends in a backslash, because paths are appended to it as they are.
constexpr char kProgram[] = "\\Program Files\\Marlix\\";
constexpr char kPublisher[] = "\\Program Files\\Marlix\\publisher.pem";
// The control that tells the update dialog from a message box, which has none with this number.
constexpr int kTextControl = 21501;

std::string InProgram(const std::string& path) { return kProgram + path; }

// Watches the active window on a timer: the update dialog is handed to the
// test's step with the text it shows; every message box is noted by its
// caption and answered with Enter.
class DialogDriver {
 public:
  using Step = std::function<void(HWND dialog, const std::string& text)>;
  // The run blocks in its own message loop, so a test can act only from a timer which that loop
  // serves. The timer callback carries no pointer to the driver; it finds it through Current,
  // which is set before the timer starts. One driver may exist at a time.
  explicit DialogDriver(Step step) : m_step(std::move(step)) {
    Current() = this;
    m_timer = SetTimer(nullptr, 0, 20, Tick);
  }
  ~DialogDriver() {
    // The timer stops before the pointer is cleared; a tick that still arrives finds null and does
    // nothing.
    KillTimer(nullptr, m_timer);
    Current() = nullptr;
  }
  const std::vector<std::string>& Boxes() const { return m_boxes; }
  const std::vector<std::string>& Texts() const { return m_texts; }

 private:
  static DialogDriver*& Current() {
    static DialogDriver* current = nullptr;
    return current;
  }
  static void Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (Current() != nullptr) Current()->Look();
  }
  void Look() {
    HWND active = GetActiveWindow();
    if (active == nullptr) return;
    if (GetDlgItem(active, kTextControl) != nullptr) {
      char16_t text[512] = {};
      GetDlgItemTextW(active, kTextControl, text, 512);
      const std::string shown = platform::ToUtf8(text);
      // Notes a text only when it changes, which leaves the sequence of texts rather than one
      // entry per tick. A text that comes and goes between two ticks is not seen.
      if (m_texts.empty() || m_texts.back() != shown) m_texts.push_back(shown);
      // Once the dialog is active again the last box is forgotten, so a new box that happens to
      // get the same handle is still counted.
      m_box = nullptr;
      m_step(active, shown);
      return;
    }
    // A box can stay active for several ticks until it has handled Enter; it is noted and answered
    // once.
    if (active == m_box) return;
    m_box = active;
    char16_t caption[128] = {};
    GetWindowTextW(active, caption, 128);
    m_boxes.push_back(platform::ToUtf8(caption));
    // The keys are posted, so the box's own loop handles them after this callback has returned.
    PostMessageW(active, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageW(active, WM_KEYUP, VK_RETURN, 0xC0000001);
  }

  Step m_step;
  UINT_PTR m_timer = 0;
  HWND m_box = nullptr;
  std::vector<std::string> m_boxes;
  std::vector<std::string> m_texts;
};

// Posts the command a button would send. Sending it would run the dialog's handler inside the
// timer callback.
void Press(HWND dialog, int command) { PostMessageW(dialog, WM_COMMAND, static_cast<WPARAM>(command), 0); }

// Presses Update once, then `then` at every tick.
DialogDriver::Step PressUpdateThen(DialogDriver::Step then = [](HWND, const std::string&) {}) {
  // The flag is shared because std::function copies its callable; with a plain captured bool, each
  // copy would press again on its own account.
  auto pressed = std::make_shared<bool>(false);
  return [pressed, then](HWND dialog, const std::string& text) {
    if (!*pressed) {
      *pressed = true;
      Press(dialog, kCommandUpdateNow);
      return;
    }
    then(dialog, text);
  };
}

class UpdateDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TestPublishers::Get().Made());
    ASSERT_TRUE(m_server.StartServer({"/usr/bin/python3", std::string(MARLIX_SOURCE_DIR) + "/testing/peers/update_peer.py"}))
        << m_server.Error();
    // The certificate has to be on the device under the path named in the setting, since the
    // packages are checked against it.
    m_device.WriteHost(kPublisher, ReadFileText(TestPublishers::Get().Certificate("publisher")));
    SettingsStore::Instance().SetString(kSettingUpdatePublisher, kPublisher);
    // The content tells later whether the program was replaced, left alone or put back.
    m_device.WriteHost(InProgram("marlix.exe"), "old program");
  }
  void TearDown() override {
    // After an installed update, further runs end without a dialog; that state is dropped so the
    // next test starts afresh.
    ForgetInstalledUpdate();
    SettingsStore::Instance().LoadDefaults();
    // The environment belongs to the whole process, so a test's slow installer must not reach the
    // next one.
    unsetenv("MARLIX_INSTALLER");
  }

  // The server answers the load with these bytes (after `delayMs`).
  std::string ServeReply(const std::string& reply, int delayMs = 0) {
    // The reply lies in a file whose host path goes into the query; the server sends its bytes as
    // they are.
    const std::string path = m_device.Host("\\reply.bin").string();
    std::ofstream(path, std::ios::binary) << reply;
    std::string address = "http://127.0.0.1:" + std::to_string(m_server.Port()) + "/update.php?case=file&path=" + path;
    if (delayMs > 0) address += "&delay=" + std::to_string(delayMs);
    return address;
  }
  std::string GoodReply() {
    // The list in the reply and the package name the same two files, one that replaces an old file
    // and one that is new.
    return MakeLoadReply(0, {{3, "marlix.exe"}, {1, "data\\new.txt"}},
                     MakeUpdatePackage("4.1.8.228", {{"marlix.exe", "new program"}, {"data\\new.txt", "new data"}}));
  }
  // Returns when the dialog has ended, so the driver has to exist before the call.
  int Run(const std::string& address) { return RunOnlineUpdate(nullptr, nullptr, address, u"4.1.8.227"); }
  bool Exists(const std::string& devicePath) const { return std::filesystem::exists(m_device.Host(devicePath)); }
  // Holds after every run that did not install: neither working folder is left, and the program
  // has its old content, whether it was never touched or was restored.
  void ExpectNoUpdateFiles() const {
    EXPECT_FALSE(Exists(InProgram("UPDATE")));
    EXPECT_FALSE(Exists(InProgram("BACKUP")));
    EXPECT_EQ(m_device.ReadHost(InProgram("marlix.exe")), "old program");
  }

  ScriptedScreen m_screen{{}};
  TempDevice m_device;
  PeerProcess m_server;
};

TEST_F(UpdateDialogTest, InstallsThenASecondRunOnlySaysToRestart) {
  {
    // The block ends this driver before the second run creates its own, because Current can hold
    // only one.
    DialogDriver driver(PressUpdateThen());
    EXPECT_EQ(Run(ServeReply(GoodReply())), kUpdateInstalled);
    // The caption tells success from failure: a failed run shows "Could not update" instead.
    EXPECT_EQ(driver.Boxes(), std::vector<std::string>{"Online update"});
    EXPECT_EQ(driver.Texts().front(), "Press the 'Update' button to download and install updates.");
  }
  // Takes the report of the first run's request, so that the later wait for a report concerns the
  // second run alone.
  EXPECT_NE(m_server.WaitForLine("REQUEST", 3000).find(" load ok"), std::string::npos);
  EXPECT_EQ(m_device.ReadHost(InProgram("marlix.exe")), "new program");
  EXPECT_EQ(m_device.ReadHost(InProgram("data\\new.txt")), "new data");
  EXPECT_EQ(m_device.ReadHost(InProgram("BACKUP\\marlix.exe")), "old program");
  EXPECT_FALSE(Exists(InProgram("UPDATE")));
  {
    int dialogs = 0;
    // Counts the ticks that found the dialog; zero means that only the message box appeared.
    DialogDriver driver([&dialogs](HWND, const std::string&) { ++dialogs; });
    EXPECT_EQ(Run(ServeReply(GoodReply())), kUpdateClosed);
    EXPECT_EQ(driver.Boxes(), std::vector<std::string>{"Could not update"});
    EXPECT_EQ(dialogs, 0);
  }
  EXPECT_EQ(m_server.WaitForLine("REQUEST", 300), "");
  // A second install would have put the new program into the backup, and the old one would be
  // lost.
  EXPECT_EQ(m_device.ReadHost(InProgram("BACKUP\\marlix.exe")), "old program");
}

TEST_F(UpdateDialogTest, CancelBeforeUpdateRemovesTheFolder) {
  DialogDriver driver([](HWND dialog, const std::string&) { Press(dialog, IDCANCEL); });
  EXPECT_EQ(Run(ServeReply(GoodReply())), kUpdateClosed);
  EXPECT_TRUE(driver.Boxes().empty());
  ExpectNoUpdateFiles();
}

TEST_F(UpdateDialogTest, CancelDuringTheDownloadDropsIt) {
  // The reply is held back for 4 seconds, which keeps this text on the screen long enough for a
  // tick to see it.
  DialogDriver driver(PressUpdateThen([](HWND dialog, const std::string& text) {
    if (text == "Checking for updates...") Press(dialog, IDCANCEL);
  }));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Run(ServeReply(GoodReply(), 4000)), kUpdateClosed);
  // The limit lies below the 4 seconds of the delay, so the run cannot have waited for the reply.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_TRUE(driver.Boxes().empty());
  ExpectNoUpdateFiles();
}

TEST_F(UpdateDialogTest, CancelDuringTheInstallEndsTheInstaller) {
  const std::string script = m_device.Host("\\slow-installer.sh").string();
  const std::string marker = m_device.Host("\\installer-ran").string();
  // The marker shows that the script runs. With exec, sleep takes over the shell's own process, so
  // ending that process leaves no sleeping child behind.
  std::ofstream(script) << "#!/bin/sh\ntouch '" << marker << "'\nexec sleep 30\n";
  // Without the right to execute, the script could not be started and the marker would never
  // appear.
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  setenv("MARLIX_INSTALLER", script.c_str(), 1);
  // Cancelled once the installer has surely started.
  DialogDriver driver(PressUpdateThen([&marker](HWND dialog, const std::string& text) {
    // The text alone is not enough, as it may be shown before the process has begun; the marker
    // comes from the installer itself.
    if (text == "Installing updates..." && std::filesystem::exists(marker)) Press(dialog, IDCANCEL);
  }));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Run(ServeReply(GoodReply())), kUpdateClosed);
  // The installer sleeps for 30 seconds, so an end within 10 means it was not waited for.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(std::filesystem::exists(marker));
  ExpectNoUpdateFiles();
}

// WM_QUIT in each wait ends the run at once with 0, leaves nothing behind
// and is posted again for the outer loop.
TEST_F(UpdateDialogTest, QuitInEachWait) {
  const std::string script = m_device.Host("\\slow-installer.sh").string();
  std::ofstream(script) << "#!/bin/sh\nexec sleep 30\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  struct Case {
    const char* name;
    const char* quitAt;  // the text shown when the quit comes
    bool press;          // Update is pressed first
    int delayMs;         // of the server's reply
  };
  // The delay holds the download open and the sleeping script holds the install open, so each quit
  // meets the wait it is meant for. In the first case nothing is pressed.
  for (const Case& c : {Case{"update key", "Press the 'Update' button to download and install updates.", false, 0},
                        Case{"download", "Checking for updates...", true, 4000},
                        Case{"installer", "Installing updates...", true, 0}}) {
    setenv("MARLIX_INSTALLER", script.c_str(), 1);
    const std::string quitAt = c.quitAt;
    bool posted = false;
    auto quit = [&posted, quitAt](HWND, const std::string& text) {
      // Posted once per case: the text may last for several ticks, and a second quit could stay in
      // the queue and end the next case.
      if (!posted && text == quitAt) {
        posted = true;
        PostQuitMessage(5);
      }
    };
    DialogDriver driver(c.press ? PressUpdateThen(quit) : DialogDriver::Step(quit));
    EXPECT_EQ(Run(ServeReply(GoodReply(), c.delayMs)), kUpdateClosed) << c.name;
    MSG message{};
    // Taking the message off the queue is also what lets the next case start without a pending
    // quit.
    EXPECT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << c.name;
    EXPECT_EQ(message.wParam, 5u) << c.name;
    ExpectNoUpdateFiles();
  }
}

TEST_F(UpdateDialogTest, NetworkErrorKeepsTheDialogForAnotherTry) {
  // Update, and Update again after the first failure; Cancel after the second.
  const DialogDriver* self = nullptr;
  std::size_t pressedAfter = 0;
  DialogDriver driver([&self, &pressedAfter](HWND dialog, const std::string&) {
    const std::size_t boxes = self->Boxes().size();
    // One press for each number of boxes: with 0 and 1 Update is pressed, with 2 Cancel. Ticks in
    // between find the number unchanged and do nothing.
    if (boxes == pressedAfter) return;
    pressedAfter = boxes;
    Press(dialog, boxes < 2 ? kCommandUpdateNow : IDCANCEL);
  });
  self = &driver;
  // A value no count of boxes can equal, so that the first tick, with no box yet, already presses.
  pressedAfter = static_cast<std::size_t>(-1);
  const std::string refused = "http://127.0.0.1:" + std::to_string(m_server.Port()) + "/update.php?case=status&code=500";
  EXPECT_EQ(Run(refused), kUpdateClosed);
  EXPECT_EQ(driver.Boxes(), (std::vector<std::string>{"Could not update", "Could not update"}));
  // rfind with position 0 looks at the beginning only, so the rest of the text is left open.
  EXPECT_EQ(driver.Texts().back().rfind("The attempt to check for updates failed", 0), 0u);
  ExpectNoUpdateFiles();
}

TEST_F(UpdateDialogTest, RepliesThatEndTheDialog) {
  struct Case {
    const char* name;
    std::string reply;
    int result;
  };
  // Shared by the cases whose fault lies in the reply around it, so the package itself cannot be
  // the reason they fail.
  const std::string package = MakeUpdatePackage("4.1.8.228", {{"marlix.exe", "new program"}});
  // Having nothing to load closes the dialog as a normal end, while the other replies count as a
  // failed run. The path outside would climb from the program folder with "..", and the last
  // package is signed by a publisher other than the one in the settings.
  const Case cases[] = {
      {"nothing to load", "\x5E\xFC\x74\x01", kUpdateClosed},
      {"malformed", "\x5E\xFC\x75\x00" + std::string(20, 'x'), kUpdateRunFailed},
      {"path outside", MakeLoadReply(0, {{3, "..\\marlix.exe"}}, package), kUpdateRunFailed},
      {"exit code", MakeLoadReply(9, {{3, "marlix.exe"}}, package), kUpdateRunFailed},
      {"other publisher", MakeLoadReply(0, {{3, "marlix.exe"}}, MakeUpdatePackage("4.1.8.228", {{"marlix.exe", "x"}}, "other")),
       kUpdateRunFailed},
  };
  for (const Case& c : cases) {
    // Update is pressed once and Cancel is not, so the run returns only if the reply itself ends
    // the dialog.
    DialogDriver driver(PressUpdateThen());
    EXPECT_EQ(Run(ServeReply(c.reply)), c.result) << c.name;
    EXPECT_EQ(driver.Boxes(), std::vector<std::string>{"Could not update"}) << c.name;
    // Also guards the next case, which runs on the same device and needs the program folder as it
    // was.
    ExpectNoUpdateFiles();
  }
}

}  // namespace
