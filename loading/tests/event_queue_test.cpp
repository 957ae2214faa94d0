#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "loading/events/event_queue.h"

namespace {

TEST(EventQueue, EmptyPopAndClear) {
  EventQueue queue;
  EXPECT_EQ(queue.Pop(), nullptr);
  EXPECT_TRUE(queue.Post(kEventLoadingEnded));
  queue.Clear();
  EXPECT_EQ(queue.Pop(), nullptr);
  EXPECT_TRUE(queue.Post(kEventConnected));
  auto event = queue.Pop();
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->Code(), kEventConnected);
}

TEST(EventQueue, DataEventsCopyTheirBytes) {
  EventQueue queue;
  std::string fragment = "card2";
  std::string source(1000, 's');
  EXPECT_TRUE(queue.Post(kEventJumpToFragment, fragment.c_str(), fragment.size() + 1));
  EXPECT_TRUE(queue.Post(kEventPageSource, source.data(), static_cast<std::uint32_t>(source.size())));
  EXPECT_TRUE(queue.Post(kEventLoadingEnded, nullptr, 0));
  fragment[0] = 'X';
  source[0] = 'X';

  auto first = queue.Pop();
  auto* data = dynamic_cast<DataEvent*>(first.get());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->Code(), kEventJumpToFragment);
  EXPECT_EQ(data->Length(), 6u);
  EXPECT_STREQ(reinterpret_cast<const char*>(data->Bytes()), "card2");

  auto second = queue.Pop();
  data = dynamic_cast<DataEvent*>(second.get());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->Bytes()), data->Length()),
            std::string(1000, 's'));

  auto third = queue.Pop();
  data = dynamic_cast<DataEvent*>(third.get());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->Length(), 0u);
}

TEST(EventQueue, ADataEventHandsItsBlockOverWithoutACopy) {
  EventQueue queue;
  const std::string source(5000, 's');
  EXPECT_TRUE(queue.Post(kEventPageSource, source.data(), static_cast<std::uint32_t>(source.size())));
  auto event = queue.Pop();
  auto* data = dynamic_cast<DataEvent*>(event.get());
  ASSERT_NE(data, nullptr);
  const std::uint8_t* block = data->Bytes();

  EventBytes kept("old", 3);
  data->SwapBytes(kept);
  EXPECT_EQ(kept.Data(), block);
  EXPECT_EQ(kept.Text(), source);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->Bytes()), data->Length()), "old");
  event.reset();
  EXPECT_EQ(kept.Text(), source);
}

TEST(EventQueue, TextEventsHoldValueTextAndBytes) {
  EventQueue queue;
  std::string longText = "http://h/script.wmls#main(" + std::string(100, 'a') + ")";
  EXPECT_TRUE(queue.PostText(kEventSubResourceData, 42, "image/png", "\x89PNG", 4));
  EXPECT_TRUE(queue.PostText(kEventWmlScriptSource, 0, longText.c_str(), "x", 1));
  EXPECT_TRUE(queue.PostText(kEventStyleSheetText, 7, "", nullptr, 0));

  auto event = queue.Pop();
  auto* text = dynamic_cast<TextEvent*>(event.get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Value(), 42);
  EXPECT_STREQ(text->Text(), "image/png");
  EXPECT_EQ(std::memcmp(text->Bytes(), "\x89PNG", 4), 0);

  event = queue.Pop();
  text = dynamic_cast<TextEvent*>(event.get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text->Text()), longText);  // a long text is not cut

  event = queue.Pop();
  text = dynamic_cast<TextEvent*>(event.get());
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text->Text(), "");
  EXPECT_EQ(text->Length(), 0u);
}

// Counts its live instances, to see who destroys it.
struct Tracked {
  explicit Tracked(int* live) : live_(live) { ++*live_; }
  ~Tracked() { --*live_; }
  int* live_;
};

TEST(EventQueue, ObjectEventsOwnTheirObject) {
  int live = 0;
  EventQueue queue;
  auto object = std::make_unique<Tracked>(&live);
  EXPECT_TRUE(queue.PostObject(kEventResponseInformation, object));
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(live, 1);

  auto event = queue.Pop();
  auto* holder = dynamic_cast<ObjectEvent*>(event.get());
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->Get<int>(), nullptr);  // asked for by the wrong class
  ASSERT_NE(holder->Get<Tracked>(), nullptr);
  event.reset();  // not taken: destroyed with the event
  EXPECT_EQ(live, 0);

  auto taken = std::make_unique<Tracked>(&live);
  EXPECT_TRUE(queue.PostObject(kEventLoadFailed, taken));
  event = queue.Pop();
  std::unique_ptr<Tracked> mine = static_cast<ObjectEvent&>(*event).Take<Tracked>();
  event.reset();
  EXPECT_EQ(live, 1);
  mine.reset();
  EXPECT_EQ(live, 0);

  std::unique_ptr<Tracked> none;
  EXPECT_TRUE(queue.PostObject(kEventLoaderNotice, none));
  event = queue.Pop();
  EXPECT_EQ(static_cast<ObjectEvent&>(*event).Get<Tracked>(), nullptr);
}

TEST(EventQueue, ClearAndDestructionDestroyQueuedObjects) {
  int live = 0;
  {
    EventQueue queue;
    for (int i = 0; i < 3; ++i) {
      auto object = std::make_unique<Tracked>(&live);
      queue.PostObject(kEventParsedDocument, object);
    }
    EXPECT_EQ(live, 3);
    queue.Clear();
    EXPECT_EQ(live, 0);
    auto object = std::make_unique<Tracked>(&live);
    queue.PostObject(kEventParsedDocument, object);
  }
  EXPECT_EQ(live, 0);
}

// Several threads post at once while this thread pops: every event arrives
// exactly once, and each poster's events in the order it posted them.
TEST(EventQueueStress, ManyPostersOneConsumer) {
  constexpr int kPosters = 4;
  constexpr std::uint32_t kPerPoster = 20000;
  EventQueue queue;
  std::atomic<bool> go{false};
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&queue, &go, p] {
      while (!go.load()) std::this_thread::yield();
      for (std::uint32_t n = 0; n < kPerPoster; ++n) {
        std::uint32_t payload[2] = {static_cast<std::uint32_t>(p), n};
        switch (n % 3) {
          case 0: queue.Post(p, payload, sizeof payload); break;
          case 1: queue.PostText(p, n, "t", payload, sizeof payload); break;
          default: {
            auto object = std::make_unique<std::array<std::uint32_t, 2>>(
                std::array<std::uint32_t, 2>{payload[0], payload[1]});
            queue.PostObject(p, object);
          }
        }
      }
    });
  }

  std::array<std::uint32_t, kPosters> next{};
  std::uint32_t received = 0;
  bool ordered = true;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  go = true;
  while (received < kPosters * kPerPoster && std::chrono::steady_clock::now() < deadline) {
    std::unique_ptr<LoaderEvent> event = queue.Pop();
    if (!event) {
      std::this_thread::yield();
      continue;
    }
    std::uint32_t poster = 0;
    std::uint32_t number = 0;
    // A data or text event carries the pair as bytes, copied out before they
    // are read: an event's bytes are a one-byte stand-in when it has none, a
    // case the compiler cannot rule out.
    auto* data = dynamic_cast<DataEvent*>(event.get());
    auto* text = dynamic_cast<TextEvent*>(event.get());
    if (data != nullptr || text != nullptr) {
      const std::string bytes = data != nullptr
                                    ? std::string(reinterpret_cast<const char*>(data->Bytes()), data->Length())
                                    : std::string(reinterpret_cast<const char*>(text->Bytes()), text->Length());
      ASSERT_EQ(bytes.size(), 8u);
      std::memcpy(&poster, bytes.data(), 4);
      std::memcpy(&number, bytes.data() + 4, 4);
      if (text != nullptr) {
        EXPECT_EQ(text->Value(), number);
      }
    } else {
      auto* array = static_cast<ObjectEvent&>(*event).Get<std::array<std::uint32_t, 2>>();
      ASSERT_NE(array, nullptr);
      poster = (*array)[0];
      number = (*array)[1];
    }
    ASSERT_LT(poster, static_cast<std::uint32_t>(kPosters));
    EXPECT_EQ(event->Code(), static_cast<std::int32_t>(poster));
    if (number != next[poster]) ordered = false;
    next[poster] = number + 1;
    ++received;
  }
  for (std::thread& t : posters) t.join();
  EXPECT_TRUE(ordered);
  EXPECT_EQ(received, kPosters * kPerPoster);
  EXPECT_EQ(queue.Pop(), nullptr);  // nothing duplicated
}

}  // namespace
