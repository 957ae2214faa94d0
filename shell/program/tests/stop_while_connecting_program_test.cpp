// The browser started on an address through a connection-oriented WAP
// gateway that never answers: while the Connect is pending the left soft key
// is Stop, and Stop ends the attempt with an Abort to the gateway. Many
// browsers start at once, each on its own device root with its own gateway,
// so that every order in which the start page's end, the open of the start
// address and the question for the connection reach the frame is met.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/connection_manager.h"
#include "platform/ui/windows.h"
#include "shell/connection/connection_link.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/program/tests/test_site.h"
#include "shell/settings/registry_store.h"
#include "shell/settings/settings_persistence.h"
#include "testing/gateway_log.h"
#include "testing/message_pump.h"
#include "testing/peer_process.h"
#include "testing/scripted_screen.h"
#include "testing/snapshot_pixels.h"
#include "testing/temp_device.h"

namespace {

constexpr int kBrowsersAtOnce = 10;
constexpr int kRounds = 2;
constexpr DWORD kConnectionOriented = 4;
constexpr UINT kSoftKeyBarResource = 10010;

// The screen below the work area, where the soft-key bar is.
RECT SoftKeyArea() {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return RECT{0, work.bottom, work.right, 320};
}

// The frame's soft-key bar with `left` on its left key and "Menu" on its
// right one, as this process draws it on a headless screen of its own.
std::vector<std::uint32_t> SoftKeyBarShowing(const char16_t* left) {
  const std::string folder = MakeTempDir();
  const std::string path = folder + "/bar.png";
  RECT area{};
  {
    ScriptedScreen screen({"snapshot " + path});
    area = SoftKeyArea();
    EXPECT_TRUE(EnsureWindowClass(u"SoftKeyBarShot", DefWindowProcW));
    const HWND window = CreateWindowExW(0, u"SoftKeyBarShot", u"", WS_OVERLAPPED, 0, 0, 240, 320, nullptr, nullptr,
                                        nullptr, nullptr);
    ShowWindow(window, SW_SHOW);
    HWND bar = nullptr;
    HMENU menu = nullptr;
    EXPECT_TRUE(CreateSoftKeyBar(window, kSoftKeyBarResource, bar, &menu));
    SetSoftKey(bar, 1, left, 0);
    SetSoftKey(bar, static_cast<int>(reinterpret_cast<UINT_PTR>(menu)), u"Menu", 1);
    EXPECT_TRUE(PumpUntil([&] { return std::filesystem::exists(path); }, 20000));
    DestroyWindow(window);
  }
  platform::Picture picture;
  const bool read = ReadSnapshot(path, picture);
  RemoveTree(folder);
  return read ? SnapshotRegion(picture, area) : std::vector<std::uint32_t>();
}

std::vector<std::uint32_t> SoftKeyBarOf(const std::string& shot, const RECT& area) {
  platform::Picture picture;
  return ReadSnapshot(shot, picture) ? SnapshotRegion(picture, area) : std::vector<std::uint32_t>();
}

// One browser's own: the gateway that never answers, with its log, the
// device root whose network settings name it, and the runtime folder.
class SilentGatewayBrowser {
 public:
  SilentGatewayBrowser() : m_folder(MakeTempDir()) {
    EXPECT_EQ(mkdir(Root().c_str(), 0700), 0);
    EXPECT_EQ(mkdir(Runtime().c_str(), 0700), 0);
    EXPECT_TRUE(m_gateway.StartServer({Python(), PeerScript("hostile_gateway_peer.py"), "silent", Log()}))
        << m_gateway.Error();
  }
  ~SilentGatewayBrowser() {
    m_gateway.Stop();
    RemoveTree(m_folder);
  }
  SilentGatewayBrowser(const SilentGatewayBrowser&) = delete;
  SilentGatewayBrowser& operator=(const SilentGatewayBrowser&) = delete;

  // The gateway's settings, as the user chose them in the Network settings,
  // written through this process's registry and copied to the device.
  void WriteSettings(const TempDevice& scratch, RegistryStore& registry) const {
    const std::u16string destination = std::u16string(kSettingsSubkey) + u"\\" + FormatGuidText(IID_DestNetInternet);
    EXPECT_EQ(registry.WriteDword(destination, u"net/mode", kConnectionOriented, true), ERROR_SUCCESS);
    EXPECT_EQ(registry.WriteString(destination, u"net/gw-host", u"127.0.0.1", true), ERROR_SUCCESS);
    EXPECT_EQ(registry.WriteDword(destination, u"net/gw-port", static_cast<DWORD>(m_gateway.Port()), true),
              ERROR_SUCCESS);
    std::filesystem::copy_file(scratch.Host("registry.dat"), Root() + "/registry.dat",
                               std::filesystem::copy_options::overwrite_existing);
  }
  int Run(const std::vector<std::string>& steps) const {
    return RunBrowser("http://wap.example/deck.wml", steps, {"MARLIX_ROOT=" + Root(), "XDG_RUNTIME_DIR=" + Runtime()});
  }
  std::vector<GatewayDatagram> Datagrams(const std::string& kind) const {
    return GatewayDatagramsOf(ReadGatewayLog(Log()), kind);
  }
  std::string File(const std::string& name) const { return m_folder + "/" + name; }

 private:
  std::string Root() const { return File("device"); }
  std::string Runtime() const { return File("runtime"); }
  std::string Log() const { return File("gateway.log"); }

  std::string m_folder;
  PeerProcess m_gateway;
};

TEST(StopWhileConnectingProgramTest, LeftKeyIsStopWhileTheConnectIsPendingAndStopAbortsIt) {
  const RECT area = SoftKeyArea();
  const std::vector<std::uint32_t> stopBar = SoftKeyBarShowing(u"Stop");
  const std::vector<std::uint32_t> stoppedBar = SoftKeyBarShowing(u"Favorites");
  ASSERT_FALSE(stopBar.empty());
  ASSERT_TRUE(stopBar != stoppedBar);

  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::unique_ptr<SilentGatewayBrowser>> browsers;
    {
      TempDevice scratch;
      RegistryStore registry;
      for (int i = 0; i < kBrowsersAtOnce; ++i) {
        browsers.push_back(std::make_unique<SilentGatewayBrowser>());
        browsers.back()->WriteSettings(scratch, registry);
      }
    }
    std::vector<int> codes(kBrowsersAtOnce, -1);
    std::vector<std::thread> runs;
    for (int i = 0; i < kBrowsersAtOnce; ++i) {
      const SilentGatewayBrowser& browser = *browsers[static_cast<std::size_t>(i)];
      runs.emplace_back([&browser, &code = codes[static_cast<std::size_t>(i)]] {
        code = browser.Run({"wait 1500", "snapshot " + browser.File("connecting.png"), "key SOFT1", "wait 500",
                            "snapshot " + browser.File("stopped.png"), "quit"});
      });
    }
    for (std::thread& run : runs) run.join();

    for (int i = 0; i < kBrowsersAtOnce; ++i) {
      const SilentGatewayBrowser& browser = *browsers[static_cast<std::size_t>(i)];
      SCOPED_TRACE("round " + std::to_string(round) + ", browser " + std::to_string(i));
      EXPECT_EQ(codes[static_cast<std::size_t>(i)], 0);
      EXPECT_FALSE(browser.Datagrams("connect").empty()) << "no Connect went out";
      EXPECT_TRUE(SoftKeyBarOf(browser.File("connecting.png"), area) == stopBar)
          << "the left key is not Stop while the Connect is pending";
      // Stop, not Favorites: the frame shows the page again, the attempt aborted.
      EXPECT_TRUE(SoftKeyBarOf(browser.File("stopped.png"), area) == stoppedBar)
          << "the left key did not stop the load";
      EXPECT_FALSE(browser.Datagrams("abort").empty()) << "no Abort went out";
    }
  }
}

}  // namespace
