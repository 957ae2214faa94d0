// The connectionless push mode listens on the fixed WAP push port, here on
// a loopback address of the test's own while 127.0.0.1's is held.
#include <gtest/gtest.h>

#include "testing/loopback_ports.h"
#include "testing/wps_test_client.h"

namespace {

constexpr std::uint16_t kPushPort = 2948;

TEST(ClPush, PushModeSendsNothing) {
  const HeldLoopbackPorts held({kPushPort});
  const std::string address = OwnLoopbackAddress({kPushPort});
  ASSERT_FALSE(address.empty());
  WpsTestClient client(kWpsModePushCL, address.c_str());
  ASSERT_TRUE(client.Ready()) << "port 2948 on " << address << " is taken";
  EXPECT_EQ(client.LocalPort(), kPushPort);
  ASSERT_EQ(client.Connect(9200, nullptr, address.c_str()), 0u);
  unsigned code = 0;
  EXPECT_EQ(client.Get("http://127.0.0.1/x", "", &code), nullptr);
  EXPECT_EQ(code, kWpsNotAvailable);
}

}  // namespace
