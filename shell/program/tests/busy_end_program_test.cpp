// SIGTERM and SIGINT end the browser within seconds even while its UI
// thread is busy past them (here styling a page whose every element meets
// every rule of its style sheet, which takes minutes within the browser's
// bounds): the browser then ends without its Exit, with 128 and the
// signal's number and a line on its error output, and what it saved
// before stays whole; the next start runs on the same device root.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "base/memory/address_sanitizer.h"
#include "shell/program/tests/test_site.h"
#include "testing/case_names.h"
#include "testing/peer_process.h"
#include "testing/program_folder.h"

namespace {

// Elements and rules of the busy page: its styling matches each span
// against every rule, billions of tests.
constexpr int kBusyElements = 60000;
constexpr int kBusyRules = 60000;
// The UI thread's processor time, in seconds, that shows it is styling the page.
constexpr long kBusySeconds = 2;
// How long the test waits for the browser to end after the signal.
constexpr int kEndLimitMs = 15000;

std::string BusyPage() {
  std::string page =
      "<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Busy</title>"
      "<style type=\"text/css\">\n";
  for (int i = 0; i < kBusyRules; ++i) page += ".r" + std::to_string(i) + " span{color:red}\n";
  page += "</style></head><body>\n";
  for (int i = 0; i < kBusyElements; ++i) page += "<p><span>" + std::to_string(i) + "</span></p>\n";
  return page + "</body></html>\n";
}

// Every file below the folder with its bytes.
std::map<std::string, std::string> FilesBelow(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files[entry.path().string()] = ReadFileText(entry.path().string());
  }
  return files;
}

// Seconds of processor time the program's first thread (its UI thread) has used.
long UiThreadSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  // After the name: state is field 3; user and system time are fields 14 and 15.
  for (int n = 3; n < 14 && fields >> field; ++n) {
  }
  long user = 0, system = 0;
  fields >> user >> system;
  return (user + system) / sysconf(_SC_CLK_TCK);
}

struct BusyEndCase {
  const char* name;
  int signal;
};

void PrintTo(const BusyEndCase& c, std::ostream* out) { *out << c.name; }

class BusyEndTest : public testing::TestWithParam<BusyEndCase> {
 protected:
  std::string Device() const { return m_folder.File("device"); }
  std::string Data(const std::string& name) const {
    return Device() + "/Documents and Settings/default/Veltrane/cache/" + name;
  }

  std::string Page(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_pages.Port()) + path;
  }

  ProgramFolder m_folder;
  PeerProcess m_pages;
};

INSTANTIATE_TEST_SUITE_P(Signals, BusyEndTest,
                         testing::Values(BusyEndCase{"term", SIGTERM}, BusyEndCase{"int", SIGINT}), NameField());

TEST_P(BusyEndTest, EndsWithinSecondsKeepingWhatWasSaved) {
  ASSERT_TRUE(m_pages.StartServer({Python(), PeerScript("http_peer.py")})) << m_pages.Error();
  std::ofstream(Device() + "/busy.xhtml") << BusyPage();
  // A first run files a lasting cookie, a visited page and a cache entry.
  const std::string start =
      Page("/headers?h=Cache-Control:max-age%3D600&h=Set-Cookie:taste%3Dsweet%3B%20Max-Age%3D86400");
  ASSERT_EQ(RunBrowser(start, {"settle", "quit"}), 0);
  ASSERT_NE(ReadFileText(Data("Cookies.lst")).find("taste\tsweet"), std::string::npos);
  const std::map<std::string, std::string> saved = FilesBelow(Device());

  const std::string errors = m_folder.File("errors.txt");
  std::vector<std::string> command{"sh", "-c"};
  const std::string bound = kAddressSanitized ? "" : "ulimit -v " + std::to_string(kBrowserMemoryLimitKb) + " && ";
  command.push_back(bound + "exec \"$0\" \"$@\" 2>" + errors);
  command.insert(command.end(), {MARLIX_PROGRAM, "--headless", "--input=settle 3600000;quit", "file:///busy.xhtml"});
  PeerProcess browser;
  ASSERT_TRUE(browser.Start(command)) << browser.Error();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (UiThreadSeconds(browser.Pid()) < kBusySeconds && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_GE(UiThreadSeconds(browser.Pid()), kBusySeconds) << "the browser never got busy with the page";

  EXPECT_EQ(browser.EndWith(GetParam().signal, kEndLimitMs), 128 + GetParam().signal);
  EXPECT_NE(ReadFileText(errors).find(GetParam().signal == SIGTERM ? "SIGTERM" : "SIGINT"), std::string::npos)
      << ReadFileText(errors);
  EXPECT_EQ(FilesBelow(Device()), saved);

  // The next start finds its lock, its stores and its hand-over as a start
  // after an Exit does.
  EXPECT_EQ(RunBrowser(Page("/headers"), {"settle", "quit"}), 0);
  EXPECT_NE(ReadFileText(Data("Cookies.lst")).find("taste\tsweet"), std::string::npos);
}

}  // namespace
