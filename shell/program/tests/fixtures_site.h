// A fixture whose tests share one tasks peer (peers/tasks_peer.py) serving
// the program tests' fixtures folder on 127.0.0.1; it logs every request it
// gets, and the log is emptied before each test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/peer_process.h"
#include "testing/peer_suite.h"
#include "testing/request_log.h"

template <typename Base = ::testing::Test>
class FixturesSite : public PeerSuite<PeerProcess, Base> {
 public:
  static void SetUpTestSuite() {
    s_log = std::filesystem::temp_directory_path() / ("marlix-fixtures-" + std::to_string(getpid()) + ".log");
    FixturesSite::StartSuitePeer([](PeerProcess& peer) {
      return peer.StartServer(
          {Python(), PeerScript("tasks_peer.py"), MARLIX_SOURCE_DIR "/shell/program/tests/fixtures", s_log.string()});
    });
  }
  static void TearDownTestSuite() {
    PeerSuite<PeerProcess, Base>::TearDownTestSuite();
    std::filesystem::remove(s_log);
  }

 protected:
  void SetUp() override {
    PeerSuite<PeerProcess, Base>::SetUp();
    ForgetRequests();
  }

  // The address of a path of the peer.
  static std::string Url(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(FixturesSite::SuitePeer().Port()) + path;
  }
  static std::vector<ServerRequest> Requests() { return ReadRequestLog(s_log.string()); }
  // "METHOD /path" of every request, in the order the peer got them.
  static std::vector<std::string> RequestLines() {
    std::vector<std::string> lines;
    for (const ServerRequest& request : Requests()) lines.push_back(request.method + " " + request.path);
    return lines;
  }
  static void ForgetRequests() { std::ofstream(s_log, std::ios::trunc).close(); }

 private:
  static inline std::filesystem::path s_log;
};
