#include "loading/fetching/visited/visited_store.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "testing/temp_device.h"

namespace {

std::int32_t g_day = 1261113;
std::int32_t TestDay() { return g_day; }

class VisitedStoreTest : public testing::Test {
 protected:
  void SetUp() override { g_day = 1261113; }
  TempDevice device_;
  WideString file_ = TempDevice::Device("\\History.lst");
};

TEST_F(VisitedStoreTest, UrlStaysVisitedForFiveDaysOfUse) {
  VisitedStore store(&TestDay);
  store.Add("http://h.com/old", "");
  store.Add("http://h.com/kept", "");
  for (int day = 1; day <= 4; ++day) {
    g_day = 1261113 + day;
    store.Add(("http://h.com/o" + std::to_string(day)).c_str(), "");
    if (day == 3) store.Add("http://h.com/kept", "");
  }
  EXPECT_TRUE(store.Contains("http://h.com/old"));
  g_day = 1261118;  // the sixth day of use
  store.Add("http://h.com/new", "");
  EXPECT_FALSE(store.Contains("http://h.com/old"));
  EXPECT_TRUE(store.Contains("http://h.com/kept"));
  EXPECT_TRUE(store.Contains("http://h.com/new"));
}

// What the store says of a link's last piece follows what it holds: URLs
// added, loaded, dropped with their day, cleared.
TEST_F(VisitedStoreTest, LastPiecesFollowWhatIsHeld) {
  VisitedStore store(&TestDay);
  store.Add("http://h.com/dir/a b?x=1#f", "");
  store.Add("mailto:someone", "");
  EXPECT_TRUE(store.MayHoldUrlEndingIn("a b?x=1"));
  EXPECT_TRUE(store.MayHoldUrlEndingIn("mailto:someone"));
  EXPECT_FALSE(store.MayHoldUrlEndingIn("a b?x=2"));
  EXPECT_FALSE(store.MayHoldUrlEndingIn("dir/a b?x=1"));
  ASSERT_TRUE(store.Save(file_));

  VisitedStore loaded(&TestDay);
  ASSERT_TRUE(loaded.Load(file_));
  EXPECT_TRUE(loaded.MayHoldUrlEndingIn("a b?x=1"));
  for (int day = 1; day <= 5; ++day) {
    g_day = 1261113 + day;
    loaded.Add(("http://h.com/d" + std::to_string(day)).c_str(), "");
  }
  EXPECT_FALSE(loaded.MayHoldUrlEndingIn("a b?x=1"));
  EXPECT_TRUE(loaded.MayHoldUrlEndingIn("d1"));
  loaded.Clear();
  EXPECT_FALSE(loaded.MayHoldUrlEndingIn("d5"));
}

TEST_F(VisitedStoreTest, UnknownDateNeverRotates) {
  VisitedStore store(&TestDay);
  store.Add("http://h.com/a", "");
  g_day = 0;
  for (int i = 0; i < 6; ++i) store.Add(("http://h.com/x" + std::to_string(i)).c_str(), "");
  EXPECT_TRUE(store.Contains("http://h.com/a"));
}

TEST_F(VisitedStoreTest, FiledAndFoundUnderOneNormalisedForm) {
  VisitedStore store(&TestDay);
  store.Add("http://h.com/a b#frag", "");
  EXPECT_TRUE(store.Contains("http://h.com/a%20b"));
  EXPECT_TRUE(store.Contains("http://h.com/a b#other"));
  EXPECT_FALSE(store.Contains("http://h.com/A%20b"));
}

TEST_F(VisitedStoreTest, SaveThenLoadKeepsGenerationsAndStamps) {
  VisitedStore store(&TestDay);
  for (int day = 0; day < 5; ++day) {
    g_day = 1261113 + day;
    store.Add(("http://h.com/d" + std::to_string(day)).c_str(), "");
  }
  ASSERT_TRUE(store.Save(file_));
  const std::string saved = device_.ReadHost("\\History.lst");
  EXPECT_EQ(saved.substr(0, saved.find('\n')), "1261113\thttp://h.com/d0\t");

  VisitedStore loaded(&TestDay);
  ASSERT_TRUE(loaded.Load(file_));
  // The generations came back with their stamps: one more day drops
  // exactly the oldest, in the store and in the list saved again.
  g_day = 1261118;
  loaded.Add("http://h.com/new", "");
  EXPECT_FALSE(loaded.Contains("http://h.com/d0"));
  EXPECT_TRUE(loaded.Contains("http://h.com/d1"));
  ASSERT_TRUE(loaded.Save(file_));
  EXPECT_EQ(device_.ReadHost("\\History.lst"), saved.substr(saved.find('\n') + 1) + "1261118\thttp://h.com/new\t\n");
}

TEST_F(VisitedStoreTest, MalformedLineEndsLoadingAndKeepsEarlierLines) {
  device_.WriteHost("\\History.lst", "1261113\thttp://h.com/a\t\r\n1261113 http://h.com/b\t\n1261114\thttp://h.com/c\t\n");
  VisitedStore store(&TestDay);
  EXPECT_FALSE(store.Load(file_));
  EXPECT_TRUE(store.Contains("http://h.com/a"));
  EXPECT_FALSE(store.Contains("http://h.com/b"));
  EXPECT_FALSE(store.Contains("http://h.com/c"));
}

TEST_F(VisitedStoreTest, MissingFileKeepsTheStore) {
  VisitedStore store(&TestDay);
  store.Add("http://h.com/a", "");
  EXPECT_FALSE(store.Load(TempDevice::Device("\\none.lst")));
  EXPECT_TRUE(store.Contains("http://h.com/a"));
}

TEST_F(VisitedStoreTest, ClearForgetsEveryDayAndTheNextSaveIsEmpty) {
  device_.WriteHost("\\History.lst", "1261111\thttp://h.com/a\t\n1261112\thttp://h.com/b\t\n");
  VisitedStore store(&TestDay);
  ASSERT_TRUE(store.Load(file_));
  store.Add("http://h.com/today", "");
  store.Clear();
  for (const char* url : {"http://h.com/a", "http://h.com/b", "http://h.com/today"}) EXPECT_FALSE(store.Contains(url));
  ASSERT_TRUE(store.Save(file_));
  EXPECT_EQ(device_.ReadHost("\\History.lst"), "");
  // The store works on as before: what is added after the clear is kept.
  store.Add("http://h.com/after", "");
  EXPECT_TRUE(store.Contains("http://h.com/after"));
  ASSERT_TRUE(store.Save(file_));
  EXPECT_EQ(device_.ReadHost("\\History.lst"), "1261113\thttp://h.com/after\t\n");
}

TEST_F(VisitedStoreTest, AddAndContainsFromTwoThreads) {
  VisitedStore store(&TestDay);
  std::thread writer([&store] {
    for (int i = 0; i < 2000; ++i) store.Add(("http://h.com/" + std::to_string(i)).c_str(), "");
  });
  int seen = 0;
  for (int i = 0; i < 2000; ++i) seen += store.Contains(("http://h.com/" + std::to_string(i)).c_str()) ? 1 : 0;
  writer.join();
  EXPECT_LE(seen, 2000);
  EXPECT_TRUE(store.Contains("http://h.com/1999"));
}

}  // namespace
