// The stores below a device root are shared by every program of the
// device: each saves what it changed into the store as the others left it.
// A tool that files a cookie and caches a page while the browser runs keeps
// both after the browser's own save, beside the browser's; a cookie the
// tool's server deletes then stays deleted, though the browser had it; and of two
// browsers on one device (two sessions of the user, each with its runtime
// folder), the one that read the registry and the history before the other
// deleted a favourite and aged a day out leaves both gone when it saves its
// own typed address and visit after. The passwords of the network values
// too: one mx-setting stores while the browser runs stays when the browser
// saves its settings.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "shell/dialogs/location_dialog.h"
#include "shell/favourites/favorite_list.h"
#include "shell/settings/registry_store.h"
#include "testing/browser_program.h"
#include "testing/peer_process.h"
#include "testing/program_folder.h"
#include "testing/temp_device.h"

namespace {

constexpr const char* kDataFolder = "/Documents and Settings/default/Veltrane/cache/";

// The local day stamp of the history list (years since 1900, month from 0,
// day) in the zone `hoursEast` of UTC.
std::int32_t DayStamp(int hoursEast) {
  const std::time_t when = std::time(nullptr) + hoursEast * 3600;
  std::tm day{};
  gmtime_r(&when, &day);
  return day.tm_year * 10000 + day.tm_mon * 100 + day.tm_mday;
}

class SharedStoresProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_peer.StartServer({Python(), PeerScript("http_peer.py")})) << m_peer.Error(); }

  std::string Address(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_peer.Port()) + path;
  }
  std::string Data(const std::string& name) const { return ReadFileText(m_device.Root() + kDataFolder + name); }
  // A persistent cookie set by the peer's page.
  static std::string Lasting(const std::string& name) { return "h=Set-Cookie:" + name + "%3D1%3B%20Max-Age%3D600"; }
  // Waits until `count` requests are held at the peer's gate, and opens it when asked.
  void Gate(const std::string& action, const std::string& gate, int count) const {
    ASSERT_EQ(RunCommand({Python(), "-c", "import sys, urllib.request; urllib.request.urlopen(sys.argv[1], timeout=90)",
                          Address("/" + action + "?gate=" + gate + "&count=" + std::to_string(count))}),
              0)
        << action << " " << gate;
  }
  // mx-setting on the device; what it printed in `output` when given.
  static int Setting(const std::vector<std::string>& arguments, std::string* output = nullptr) {
    std::vector<std::string> command{MX_SETTING};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunCommand(command, "", output);
  }
  // mx-load on the device; its output in `output` when given.
  static int Load(const std::string& url, std::string* output = nullptr) {
    return RunCommand({MX_LOAD, url}, "", output);
  }
  // The browser on the device, running while the test goes on, with the
  // environment's `settings` ("TZ=...", ...) besides the test's.
  static std::future<int> Browser(const std::vector<std::string>& steps, const std::string& url,
                                  const std::vector<std::string>& settings = {}) {
    std::vector<std::string> command{"env"};
    command.insert(command.end(), settings.begin(), settings.end());
    std::string input;
    for (const std::string& step : steps) input += (input.empty() ? "" : ";") + step;
    command.insert(command.end(), {MARLIX_PROGRAM, "--headless", "--input=" + input, url});
    return std::async(std::launch::async, [command] { return RunCommand(BrowserProgram::Bounded("120", command)); });
  }

  TempDevice m_device;
  ProgramFolder m_folder{m_device.Root()};
  PeerProcess m_peer;
};

TEST_F(SharedStoresProgramTest, WhatAToolStoresWhileTheBrowserRunsIsKept) {
  // The browser reads the cookie list and the cache index as it starts, then
  // waits for its page, which sets its cookie and leads to a cacheable page.
  std::future<int> browser = Browser({"settle 60000", "quit"},
                                     Address("/held?gate=browser&status=302&h=Location:/page.wml&" + Lasting("own")));
  Gate("wait", "browser", 1);
  EXPECT_EQ(Load(Address("/headers?" + Lasting("tool"))), 0);
  EXPECT_EQ(Load(Address("/page.wml")), 0);
  Gate("open", "browser", 1);
  EXPECT_EQ(browser.get(), 0);

  const std::string cookies = Data("Cookies.lst");
  EXPECT_NE(cookies.find("\ttool\t1\n"), std::string::npos) << cookies;
  EXPECT_NE(cookies.find("\town\t1\n"), std::string::npos) << cookies;
  std::string output;
  EXPECT_EQ(Load(Address("/page.wml"), &output), 0);
  EXPECT_NE(output.find("status 200 (from the cache)"), std::string::npos) << output;
}

TEST_F(SharedStoresProgramTest, ACookieAToolDeletesWhileTheBrowserRunsStaysDeleted) {
  // The browser's page sets two cookies and leads to a page that waits
  // until the tool, on the same site, has had the one deleted.
  std::future<int> browser = Browser(
      {"settle 60000", "quit"},
      Address("/headers?status=302&h=Location:/held%3Fgate%3Dbrowser&" + Lasting("sess") + "&" + Lasting("own")));
  Gate("wait", "browser", 1);
  EXPECT_EQ(Load(Address("/headers?h=Set-Cookie:sess%3D%3B%20Max-Age%3D-1")), 0);
  Gate("open", "browser", 1);
  EXPECT_EQ(browser.get(), 0);

  const std::string cookies = Data("Cookies.lst");
  EXPECT_EQ(cookies.find("\tsess\t"), std::string::npos) << cookies;
  EXPECT_NE(cookies.find("\town\t1\n"), std::string::npos) << cookies;
}

TEST_F(SharedStoresProgramTest, APasswordAToolStoresWhileTheBrowserRunsIsKept) {
  ASSERT_EQ(Setting({"net/proxy-pwd", "first"}), 0);
  ASSERT_EQ(Setting({"net/gw-pwd", "first"}), 0);
  // The browser reads the passwords as it starts and waits for its page;
  // then it saves every setting (Options > General, OK).
  std::vector<std::string> steps{"settle 60000"};
  const std::vector<std::string> general = BrowserProgram::MenuSteps(6, 0);
  steps.insert(steps.end(), general.begin(), general.end());
  steps.insert(steps.end(), {"key SOFT1", "settle", "quit"});
  std::future<int> browser = Browser(steps, Address("/held?gate=browser"));
  Gate("wait", "browser", 1);
  EXPECT_EQ(Setting({"net/proxy-pwd", "second"}), 0);
  Gate("open", "browser", 1);
  EXPECT_EQ(browser.get(), 0);

  for (const auto& [name, value] : {std::pair{"net/proxy-pwd", "second\n"}, std::pair{"net/gw-pwd", "first\n"}}) {
    std::string output;
    EXPECT_EQ(Setting({name}, &output), 0) << name;
    EXPECT_EQ(output, value) << name;
  }
}

TEST_F(SharedStoresProgramTest, WhatAnotherBrowserDeletedStaysDeleted) {
  RegistryStore registry;
  for (const char* name : {"Doomed", "Kept"}) {
    Favorite favourite{platform::ToWide(name), platform::ToWide(Address("/" + std::string(name))), 0};
    ASSERT_EQ(registry.WriteString(FavoriteList::kSubkey, favourite.name, favourite.Format(), true), ERROR_SUCCESS);
  }
  ASSERT_EQ(registry.WriteString(LocationDialog::kHistorySubkey, u"0", u"http://typed.example/", true), ERROR_SUCCESS);
  // Five days of use, the newest today for the first browser, twelve hours
  // behind UTC; the second browser, fourteen hours ahead, is a day or two
  // later, and its visit ages the oldest day out.
  const std::int32_t today = DayStamp(-12);
  std::string history;
  for (int day = 1; day <= 4; ++day)
    history += std::to_string(1000100 + day) + "\thttp://old" + std::to_string(day) + ".example/\t\n";
  history += std::to_string(today) + "\thttp://today.example/\t\n";
  m_device.WriteHost(std::string(kDataFolder) + "History.lst", history);
  const std::string runtime = m_folder.File("other-runtime");
  ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);

  // The first browser reads the registry and the history, then waits for its
  // page; then it confirms an address in Enter Location.
  const std::string typed = Address("/page.wml?typed");
  std::vector<std::string> steps{"settle 60000"};
  const std::vector<std::string> location = BrowserProgram::MenuSteps(1);
  steps.insert(steps.end(), location.begin(), location.end());
  steps.insert(steps.end(), {"text " + typed, "key SOFT1", "settle", "quit"});
  std::future<int> first = Browser(steps, Address("/held?gate=first"), {"TZ=<-12>12"});
  Gate("wait", "first", 1);
  // The second visits a page and deletes the first favourite (Menu > Delete).
  std::future<int> second = Browser({"settle", "key SOFT1", "settle", "key SOFT2", "settle", "key DOWN", "key DOWN",
                                     "key ENTER", "settle", "key BACK", "settle", "quit"},
                                    Address("/page.wml"), {"TZ=<+14>-14", "XDG_RUNTIME_DIR=" + runtime});
  EXPECT_EQ(second.get(), 0);
  ASSERT_FALSE(registry.ValueExists(FavoriteList::kSubkey, WideStringView(u"Doomed"))) << "not deleted";
  Gate("open", "first", 1);
  EXPECT_EQ(first.get(), 0);

  EXPECT_FALSE(registry.ValueExists(FavoriteList::kSubkey, WideStringView(u"Doomed")));
  EXPECT_TRUE(registry.ValueExists(FavoriteList::kSubkey, WideStringView(u"Kept")));
  LocationDialog dialog;
  dialog.LoadTypedAddresses(registry);
  std::vector<std::string> addresses;
  for (const WideString& address : dialog.TypedAddresses()) addresses.push_back(platform::ToUtf8(address));
  EXPECT_EQ(addresses, (std::vector<std::string>{"http://typed.example/", typed}));
  const std::string visited = Data("History.lst");
  EXPECT_EQ(visited.find("old1.example"), std::string::npos) << visited;
  for (const std::string& kept : {std::string("old2.example"), std::string("today.example"), Address("/page.wml\t"),
                                  Address("/held?gate=first"), typed}) {
    EXPECT_NE(visited.find(kept), std::string::npos) << kept << " in " << visited;
  }
}

}  // namespace
