// The connectionless push mode listens on the fixed WAP push port.
#include <gtest/gtest.h>

#include "testing/wps_test_client.h"

namespace {

TEST(ClPush, PushModeSendsNothing) {
  WpsTestClient client(kWpsModePushCL);
  ASSERT_TRUE(client.Ready()) << "port 2948 on 127.0.0.1 is taken";
  EXPECT_EQ(client.LocalPort(), 2948);
  ASSERT_EQ(client.Connect(9200), 0u);
  unsigned code = 0;
  EXPECT_EQ(client.Get("/x", "", &code), nullptr);
  EXPECT_EQ(code, kWpsNotAvailable);
}

}  // namespace
