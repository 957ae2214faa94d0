// The push router stand-in: registrations by content type, one open
// application at a time, and the bounds on what a bearer can queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/push_router.h"
#include "platform/sys/threads.h"

namespace {

const BYTE kBody[] = {'<', 's', 'i', '/', '>'};

class PushRouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(router.Register(u"text/vnd.wap.si", 7, u"MX4", u"/p/marlix", u"-wappush"), 0);
    ASSERT_EQ(router.Register(u"application/vnd.wap.sic", 7, u"MX4", u"/p/marlix", u"-wappush"), 0);
    ASSERT_EQ(router.Register(u"text/plain", 7, u"OTHER", u"/p/other", u""), 0);
  }
  bool Deliver(const std::u16string& type, std::size_t length = sizeof kBody) {
    std::vector<BYTE> body(length, 'x');
    return router.Deliver(type, u"Content-Type: " + type + u"\r\n", body.data(), body.size());
  }
  LocalPushRouter router;
};

TEST_F(PushRouterTest, MessagesOfEveryTypeOfTheOpenApplicationArriveInOrder) {
  ASSERT_TRUE(router.Deliver(u"Application/VND.wap.sic; charset=utf-8", u"A: 1", kBody, sizeof kBody));
  ASSERT_TRUE(router.Deliver(u"text/plain", u"B: 2", kBody, 1));
  ASSERT_TRUE(router.Deliver(u"text/vnd.wap.si", u"C: 3", kBody, 2));
  HANDLE event = nullptr;
  ASSERT_EQ(router.Open(u"text/vnd.wap.si", 7, &event), 0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  std::vector<std::u16string> seen;
  PushMessage message{};
  message.cbSize = sizeof message;
  while (router.GetMessage(&message) == 0) {
    seen.push_back(message.szHeaders);
    EXPECT_EQ(message.dwSecurityRole, 0u);
    router.FreeMessage(&message);
    EXPECT_EQ(message.pbBody, nullptr);
  }
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"A: 1", u"C: 3"}));  // B is another application's
  EXPECT_EQ(router.GetMessage(&message), kPushRouterNoMessage);
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(router.Close(), 0);
}

TEST_F(PushRouterTest, RefusesWhatNoOneRegisteredAndWhatPassesItsBounds) {
  EXPECT_FALSE(Deliver(u""));
  EXPECT_FALSE(Deliver(u"text/vnd.wap.sl"));
  EXPECT_FALSE(Deliver(u"text/vnd.wap.si", LocalPushRouter::kMaxBody + 1));
  EXPECT_FALSE(router.Deliver(u"text/vnd.wap.si", std::u16string(LocalPushRouter::kMaxHeaders + 1, u'x'), kBody,
                              sizeof kBody));
  for (std::size_t i = 0; i < LocalPushRouter::kMaxQueued; ++i) ASSERT_TRUE(Deliver(u"text/vnd.wap.si"));
  EXPECT_FALSE(Deliver(u"text/vnd.wap.si"));
}

TEST_F(PushRouterTest, OpenNeedsARegistrationAndOneApplicationAtATime) {
  HANDLE event = nullptr;
  EXPECT_LT(router.Open(u"text/vnd.wap.sl", 7, &event), 0);
  ASSERT_EQ(router.Open(u"text/vnd.wap.si", 7, &event), 0);
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  HANDLE second = nullptr;
  EXPECT_LT(router.Open(u"text/plain", 7, &second), 0);
  ASSERT_TRUE(Deliver(u"application/vnd.wap.sic"));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  PushMessage small{};
  small.cbSize = 4;
  EXPECT_LT(router.GetMessage(&small), 0);
  EXPECT_EQ(router.Close(), 0);
  PushMessage message{};
  message.cbSize = sizeof message;
  EXPECT_LT(router.GetMessage(&message), 0);  // closed
}

TEST_F(PushRouterTest, UnregisterEndsTheRouting) {
  EXPECT_LT(router.Unregister(u"text/vnd.wap.si", 7, u"OTHER"), 0);
  EXPECT_EQ(router.Unregister(u"text/vnd.wap.si", 7, u"MX4"), 0);
  EXPECT_FALSE(Deliver(u"text/vnd.wap.si"));
  EXPECT_TRUE(Deliver(u"application/vnd.wap.sic"));
  EXPECT_LT(router.Register(u"", 7, u"MX4", u"", u""), 0);
  EXPECT_LT(router.Register(u"text/x", 7, u"", u"", u""), 0);
}

}  // namespace
