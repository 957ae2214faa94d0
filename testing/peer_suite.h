// A fixture whose tests share one peer (a server program, the test gateway)
// started before the suite's first test and stopped after its last.
//
//   class PageTest : public PeerSuite<> {
//    protected:
//     static void SetUpTestSuite() {
//       StartSuitePeer([](PeerProcess& peer) { return peer.StartServer({Python(), PeerScript("page_peer.py")}); });
//     }
//     void SetUp() override {
//       PeerSuite::SetUp();
//       ...
//
// SetUp fails each test, with the peer's reason, when the peer did not come
// up (the test body then does not run). `Peer` has Error() and stops when it
// goes; `Base` is the fixture's base (testing::TestWithParam<...>, say).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "testing/peer_process.h"

template <typename Peer = PeerProcess, typename Base = ::testing::Test>
class PeerSuite : public Base {
 public:
  static void TearDownTestSuite() {
    s_peer.reset();
    s_started = false;
  }

 protected:
  // Makes the suite's peer and brings it up with `start(peer)`, which answers
  // whether it came up.
  template <typename Start>
  static void StartSuitePeer(Start start) {
    s_peer = std::make_unique<Peer>();
    s_started = start(*s_peer);
    s_error = s_started ? "" : s_peer->Error();
  }
  // For a peer that needs nothing but its Start() (the test gateway).
  static void StartSuitePeer() {
    StartSuitePeer([](Peer& peer) { return peer.Start(); });
  }
  static Peer& SuitePeer() { return *s_peer; }

  void SetUp() override { ASSERT_TRUE(s_started) << "the suite's peer did not start: " << s_error; }

 private:
  static inline std::unique_ptr<Peer> s_peer;
  static inline bool s_started = false;
  static inline std::string s_error;
};
