// A site of one test's own for the program tests: pages the test writes
// into a folder, served by the tasks peer (peers/tasks_peer.py) on
// 127.0.0.1 or another loopback address, over https with the test
// certificate when asked, which logs every request it gets; and the marlix
// program run on one of them with a headless script, bounded in time and,
// where it matters, in memory.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/memory/address_sanitizer.h"
#include "testing/peer_process.h"
#include "testing/request_log.h"
#include "testing/test_certificates.h"

class TestSite {
 public:
  explicit TestSite(bool secure = false, const std::string& address = "127.0.0.1")
      : m_folder(MakeTempDir()), m_secure(secure), m_address(address) {
    std::vector<std::string> command{"env", "PEER_ADDRESS=" + address, Python(), PeerScript("tasks_peer.py"), Pages(),
                                     Log()};
    if (secure) {
      const TestCertificates& certificates = TestCertificates::Get();
      if (!certificates.Made()) {
        ADD_FAILURE() << certificates.Error();
        return;
      }
      command.insert(command.end(), {certificates.Path("leaf.pem"), certificates.Path("leaf.key")});
    }
    if (m_folder.empty() || mkdir(Pages().c_str(), 0700) != 0) {
      ADD_FAILURE() << "cannot make the site's folder";
      return;
    }
    if (!m_peer.StartServer(command)) ADD_FAILURE() << m_peer.Error();
  }
  ~TestSite() {
    m_peer.Stop();
    RemoveTree(m_folder);
  }
  TestSite(const TestSite&) = delete;
  TestSite& operator=(const TestSite&) = delete;

  bool Serving() const { return m_peer.Running(); }
  int Port() const { return m_peer.Port(); }
  // `name` may lead through folders, which are made.
  void Write(const std::string& name, const std::string& content) const {
    const std::filesystem::path path = Pages() + "/" + name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }
  // Serves as `name` (ending in .wmlsc) the unit Kannel's compiler wmlsc
  // makes of the WMLScript `source`; a failure is the test's when it has none.
  void WriteCompiledScript(const std::string& name, const std::string& source) const {
    const std::string script = File("unit.wmls");
    std::ofstream(script, std::ios::binary) << source;
    std::string output, errors;
    const int status = RunCommand({"/usr/bin/wmlsc", script}, m_folder, &output, &errors);
    const std::string unit = ReadFileText(File("unit.wmlsc"));
    if (status != 0 || unit.empty()) ADD_FAILURE() << "wmlsc ended with " << status << ": " << output << errors;
    Write(name, unit);
    std::remove(File("unit.wmlsc").c_str());
  }
  std::string Url(const std::string& path) const {
    return std::string(m_secure ? "https" : "http") + "://" + m_address + ":" + std::to_string(m_peer.Port()) + path;
  }
  std::vector<ServerRequest> Requests() const { return ReadRequestLog(Log()); }
  // "METHOD /path" of every request, in the order the peer got them.
  std::vector<std::string> RequestLines() const {
    std::vector<std::string> lines;
    for (const ServerRequest& request : Requests()) lines.push_back(request.method + " " + request.path);
    return lines;
  }
  // The requests from the `from`th on, each as "METHOD /path" followed by
  // its Authorization header and its body when it has them.
  std::vector<std::string> RequestsFrom(std::size_t from) const {
    const std::vector<ServerRequest> all = Requests();
    std::vector<std::string> lines;
    for (std::size_t i = from; i < all.size(); ++i) {
      std::string line = all[i].method + " " + all[i].path;
      for (const std::string* part : {&all[i].authorization, &all[i].body}) {
        if (!part->empty()) line += " " + *part;
      }
      lines.push_back(line);
    }
    return lines;
  }
  // A file of the test's own beside the site (a snapshot, say).
  std::string File(const std::string& name) const { return m_folder + "/" + name; }

 private:
  std::string Pages() const { return m_folder + "/site"; }
  std::string Log() const { return m_folder + "/requests.log"; }

  std::string m_folder;
  bool m_secure;
  std::string m_address;
  PeerProcess m_peer;
};

// A WML deck of one card: its title, and what its paragraph holds.
inline std::string WmlDeck(const std::string& title, const std::string& body) {
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" "
         "\"http://www.wapforum.org/DTD/wml_1.1.xml\">\n<wml><card id=\"c\" title=\"" +
         title + "\"><p>" + body + "</p></card></wml>\n";
}

// Seconds a run may take before it counts as hanging (it is then asked to
// end, and killed ten seconds later when it has not), and the address space
// it may take (in KB): a page that takes all the memory fails the run
// instead of the machine. The address sanitizer's shadow takes far more
// room than that: its runs have the time bound only.
constexpr const char* kBrowserRunLimit = "60";
constexpr long kBrowserMemoryLimitKb = 512 * 1024;

// Runs the program on `url` with the steps (the last should be "quit");
// its exit status (124 when it had to be ended, 137 when killed). `environment`
// ("NAME=value" each) is the program's alone: browsers run at once from several
// threads each get their own device root and runtime folder.
inline int RunBrowser(const std::string& url, const std::vector<std::string>& steps,
                      const std::vector<std::string>& environment = {}) {
  std::string input;
  for (const std::string& step : steps) input += (input.empty() ? "" : ";") + step;
  std::vector<std::string> command{"env"};
  command.insert(command.end(), environment.begin(), environment.end());
  command.insert(command.end(), {"timeout", "-k", "10", kBrowserRunLimit, "sh", "-c"});
  command.push_back(kAddressSanitized ? "exec \"$0\" \"$@\""
                                      : "ulimit -v " + std::to_string(kBrowserMemoryLimitKb) + " && exec \"$0\" \"$@\"");
  command.insert(command.end(), {MARLIX_PROGRAM, "--headless", "--input=" + input, url});
  return RunCommand(command);
}
