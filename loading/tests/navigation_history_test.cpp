#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "loading/history/navigation_history.h"

namespace {

std::unique_ptr<PageRequest> Request(int n) {
  auto request = std::make_unique<PageRequest>();
  request->GetUrl().Set("http://h/" + std::to_string(n), false);
  return request;
}

std::string CurrentPath(NavigationHistory& history) {
  return history.Current() ? history.Current()->GetUrl().GetPart(UrlPart::Path) : "(none)";
}

TEST(NavigationHistory, EmptyListIsHarmless) {
  NavigationHistory history;
  EXPECT_EQ(history.Current(), nullptr);
  EXPECT_FALSE(history.CanGoBack());
  EXPECT_FALSE(history.CanGoForward());
  history.StepBack();
  history.StepForward();
  EXPECT_EQ(history.Move(0), 0);
}

TEST(NavigationHistory, KeepsTheLastThirty) {
  NavigationHistory history;
  for (int n = 1; n <= 31; ++n) history.Push(*Request(n));
  EXPECT_EQ(history.Size(), 30u);
  EXPECT_EQ(CurrentPath(history), "/31");
  EXPECT_TRUE(history.CanGoBack());
  EXPECT_FALSE(history.CanGoForward());
  EXPECT_EQ(history.Move(29), -29);
  EXPECT_EQ(CurrentPath(history), "/2");
  EXPECT_FALSE(history.CanGoBack());
}

TEST(NavigationHistory, PushDropsTheForwardPart) {
  NavigationHistory history;
  for (int n = 1; n <= 4; ++n) history.Push(*Request(n));
  history.StepBack();
  history.StepBack();
  EXPECT_EQ(CurrentPath(history), "/2");
  EXPECT_TRUE(history.CanGoForward());
  history.Push(*Request(5));
  EXPECT_EQ(history.Size(), 3u);
  EXPECT_EQ(CurrentPath(history), "/5");
  EXPECT_FALSE(history.CanGoForward());
  history.StepBack();
  EXPECT_EQ(CurrentPath(history), "/2");
}

TEST(NavigationHistory, SkipsRecordedAndFlaggedRequests) {
  NavigationHistory history;
  auto request = Request(1);
  history.Push(*request);
  EXPECT_TRUE(request->InHistory());
  history.Push(*request);
  EXPECT_EQ(history.Size(), 1u);
  auto hidden = Request(2);
  hidden->SetPageFlags(PageRequest::kPageFlagNoHistory);
  history.Push(*hidden);
  EXPECT_EQ(history.Size(), 1u);
  EXPECT_FALSE(hidden->InHistory());
}

// Going back repeats the request as it was made, POST body included.
TEST(NavigationHistory, EntriesAreFullCopies) {
  NavigationHistory history;
  auto post = Request(1);
  ASSERT_TRUE(post->SetBody("q=1", 3, "application/x-www-form-urlencoded"));
  history.Push(*post);
  post.reset();
  PageRequest* entry = history.Current();
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->IsPost());
  ASSERT_EQ(entry->BodyLength(), 3u);
  EXPECT_EQ(std::memcmp(entry->Body(), "q=1", 3), 0);
  EXPECT_TRUE(entry->InHistory());
  entry->SetScroll(0, 120);
  entry->SetFocusedElement(3);
  EXPECT_EQ(history.Current()->ScrollY(), 120);
}

struct MoveCase {
  int current;  // entries after the current one
  int index;
  int result;
  std::string path;
};

TEST(NavigationHistory, MoveTable) {
  const MoveCase cases[] = {
      {0, 0, 0, "/3"},  {0, 2, -2, "/1"}, {0, 1, -1, "/2"}, {2, 2, 0, "/1"},
      {2, 0, 2, "/3"},  {1, 0, 1, "/3"},  {1, 3, 0, "/2"},  {1, -1, 0, "/2"},
  };
  for (const MoveCase& c : cases) {
    NavigationHistory history;
    for (int n = 1; n <= 3; ++n) history.Push(*Request(n));
    for (int i = 0; i < c.current; ++i) history.StepBack();
    EXPECT_EQ(history.Move(c.index), c.result) << c.current << " " << c.index;
    EXPECT_EQ(CurrentPath(history), c.path) << c.current << " " << c.index;
  }
}

// Clearing keeps only the page on screen, wherever it stood in the list.
TEST(NavigationHistory, ClearExceptCurrentKeepsOnlyTheShownEntry) {
  for (int back = 0; back <= 2; ++back) {
    NavigationHistory history;
    for (int n = 1; n <= 3; ++n) history.Push(*Request(n));
    for (int i = 0; i < back; ++i) history.StepBack();
    history.ClearExceptCurrent();
    EXPECT_EQ(history.Size(), 1u) << back;
    EXPECT_EQ(CurrentPath(history), "/" + std::to_string(3 - back));
    EXPECT_FALSE(history.CanGoBack());
    EXPECT_FALSE(history.CanGoForward());
    EXPECT_EQ(history.Move(0), 0);
    history.Push(*Request(9));
    EXPECT_EQ(history.Size(), 2u);
    history.StepBack();
    EXPECT_EQ(CurrentPath(history), "/" + std::to_string(3 - back));
  }
  NavigationHistory empty;
  empty.ClearExceptCurrent();
  EXPECT_EQ(empty.Size(), 0u);
  EXPECT_EQ(empty.Current(), nullptr);
}

}  // namespace
