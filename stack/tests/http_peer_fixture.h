// A test with a server of testing/peers started for it and a direct HTTP
// client connected: the fixture of the HTTP transport's peer tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "stack/tests/stack_client.h"
#include "testing/peer_process.h"

class HttpPeerFixture : public ::testing::Test {
 protected:
  explicit HttpPeerFixture(const char* script = "http_peer.py") : m_script(script) {}

  void SetUp() override {
    ASSERT_TRUE(m_server.StartServer({Python(), PeerScript(m_script)})) << m_server.Error();
    m_base = "http://127.0.0.1:" + std::to_string(m_server.Port());
    ASSERT_EQ(m_client.Connect(), 0u);
  }

  ResultRecord Fetch(const std::string& path, int timeoutMs = 10000) {
    hreq request = m_client.Get(m_base + path);
    EXPECT_NE(request, nullptr);
    ResultRecord result;
    EXPECT_TRUE(m_client.WaitResult(request, &result, timeoutMs)) << path;
    return result;
  }

  std::string m_script;
  PeerProcess m_server;
  StackClient m_client{kWpsModeHttp};
  std::string m_base;
};
