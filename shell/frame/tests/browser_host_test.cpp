// The host's event queue as the main frame finds it on each wake-up: the
// loader's notifications in their order with their payloads, a cookie's
// text with its terminator, and Stop ending a load with the page-done event
// alone. The test takes the wake-ups meant for the frame and drains the
// queue itself, so it sees every event the frame would drop.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "loading/events/event_queue.h"
#include "loading/events/loader_event.h"
#include "shell/frame/browser_host.h"
#include "shell/frame/tests/frame_suite.h"

namespace {

struct QueuedEvent {
  std::int32_t code;
  std::string text;          // a data event's bytes as they are
  std::uint32_t length = 0;  // a data event's byte count
};

class BrowserHostTest : public FrameSuite {
 protected:
  static void SetUpTestSuite() { StartFixtureServer(std::string(MARLIX_SOURCE_DIR) + "/shell/frame/tests/fixtures"); }

  // Runs the UI thread's messages until `done` holds (false when
  // `milliseconds` pass first), then a little longer for what the last
  // notifications still post; the frame's wake-ups drain the host queue
  // into m_events instead of reaching the frame.
  bool PumpTakingEvents(const std::function<bool()>& done, int milliseconds = 10000) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    std::optional<Clock::time_point> end;
    bool reached = false;
    for (;;) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.hwnd == m_frame->Window() && msg.message == kMessageEngineEvents) {
          ++m_wakeUps;
          Drain();
        } else {
          TranslateMessage(&msg);
          DispatchMessageW(&msg);
        }
      }
      if (!end && (done() || Clock::now() >= deadline)) {
        reached = done();
        end = Clock::now() + std::chrono::milliseconds(150);
      }
      if (end && Clock::now() >= *end) return reached;
      MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, 0);
    }
  }
  void Drain() {
    while (std::unique_ptr<LoaderEvent> event = m_frame->Host().GetEventQueue().Pop()) {
      QueuedEvent queued{event->Code(), {}, 0};
      if (auto* data = dynamic_cast<DataEvent*>(event.get())) {
        queued.length = data->Length();
        queued.text.assign(reinterpret_cast<const char*>(data->Bytes()), data->Length());
      }
      m_events.push_back(queued);
    }
  }
  std::vector<std::int32_t> Codes() const {
    std::vector<std::int32_t> codes;
    for (const QueuedEvent& event : m_events) codes.push_back(event.code);
    return codes;
  }

  std::vector<QueuedEvent> m_events;
  int m_wakeUps = 0;
};

TEST_F(BrowserHostTest, LoadRaisesItsEventsWithTheirPayloadsAndWakesTheFrame) {
  BrowserHost& host = m_frame->Host();
  host.OpenUrl(platform::ToWide(Url("cookie?name=flavour&value=oat&path=a.wml")), false, 0);
  ASSERT_TRUE(PumpTakingEvents([&] { return !host.IsLoading(); }));
  const std::vector<std::int32_t> codes = Codes();
  ASSERT_FALSE(codes.empty());
  EXPECT_GT(m_wakeUps, 0);
  // No event waits in the queue without a wake-up that would find it.
  EXPECT_EQ(host.GetEventQueue().Pop(), nullptr);

  // The request starts before the page is done; a finished load (not a
  // stop) is page done followed by idle.
  const auto started = std::find(codes.begin(), codes.end(), kHostRequestStarted);
  const auto done = std::find(codes.begin(), codes.end(), kHostPageDone);
  ASSERT_NE(started, codes.end());
  ASSERT_NE(done, codes.end());
  EXPECT_LT(started, done);
  ASSERT_NE(done + 1, codes.end());
  EXPECT_EQ(*(done + 1), kHostIdle);

  // The cookie's text comes with its terminator: n + 1 bytes.
  const auto cookie = std::find_if(m_events.begin(), m_events.end(),
                                   [](const QueuedEvent& event) { return event.code == kHostCookie; });
  ASSERT_NE(cookie, m_events.end());
  ASSERT_GT(cookie->length, 0u);
  EXPECT_EQ(cookie->text.back(), '\0');
  EXPECT_EQ(std::strlen(cookie->text.c_str()) + 1, cookie->length);
  EXPECT_NE(cookie->text.find("flavour=oat"), std::string::npos) << cookie->text;
}

TEST_F(BrowserHostTest, StopRaisesPageDoneAlone) {
  BrowserHost& host = m_frame->Host();
  host.OpenUrl(platform::ToWide(Url("a.wml")), false, 0);
  ASSERT_TRUE(PumpTakingEvents([&] { return !host.IsLoading(); }));
  m_events.clear();
  m_wakeUps = 0;

  host.Stop();
  PumpTakingEvents([] { return true; }, 0);
  EXPECT_EQ(Codes(), std::vector<std::int32_t>{kHostPageDone});
  EXPECT_EQ(m_wakeUps, 1);
}

}  // namespace
