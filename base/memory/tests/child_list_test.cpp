// The child list against the operations a tree makes on it: appending past
// its room, putting a child first, taking one out of the middle, moving the
// whole list away, and destroying each child once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/memory/child_list.h"

namespace {

// Logs its value on destruction, so a test sees both the order and the number of destructions. The
// log must outlive the children, so each test declares it before the list.
struct Child {
  Child(int value, std::vector<int>* destroyed) : value(value), destroyed(destroyed) {}
  ~Child() { destroyed->push_back(value); }
  int value;
  std::vector<int>* destroyed;
};

std::string Values(const ChildList<Child>& list) {
  std::string out;
  for (const auto& child : list) out += std::to_string(child->value) + ' ';
  return out;
}

TEST(ChildList, KeepsOrderThroughGrowthInsertsAndErasesAndDestroysEachChildOnce) {
  std::vector<int> destroyed;
  {
    ChildList<Child> list;
    for (int i = 1; i <= 5; ++i) list.push_back(std::make_unique<Child>(i, &destroyed));
    EXPECT_EQ(Values(list), "1 2 3 4 5 ");
    // Five appends grew the room through 1, 2 and 4 to 8, so this sixth item fits without
    // reallocating and `begin()` is the same before and after the insert.
    EXPECT_EQ(list.insert(list.begin(), std::make_unique<Child>(0, &destroyed)), list.begin());
    EXPECT_EQ(Values(list), "0 1 2 3 4 5 ");

    // Moving 3 into the slot of 2 destroys child 2 at once; the returned position now holds 3.
    auto next = list.erase(list.begin() + 2);
    EXPECT_EQ((*next)->value, 3);
    EXPECT_EQ(destroyed, std::vector<int>{2});
    const auto afterLast = list.erase(list.end() - 1);
    EXPECT_EQ(afterLast, list.end());
    EXPECT_EQ(Values(list), "0 1 3 4 ");
    EXPECT_EQ(list.front()->value, 0);
    EXPECT_EQ(list.back()->value, 4);

    std::string backwards;
    for (auto it = list.rbegin(); it != list.rend(); ++it) backwards += std::to_string((*it)->value);
    EXPECT_EQ(backwards, "4310");

    ChildList<Child> moved = std::move(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(Values(moved), "0 1 3 4 ");
    // The move hands over the array itself, so no child is destroyed by it.
    EXPECT_EQ(destroyed, (std::vector<int>{2, 5}));
  }
  // `moved` goes first and destroys its children from last to first; the emptied `list` adds
  // nothing.
  EXPECT_EQ(destroyed, (std::vector<int>{2, 5, 4, 3, 1, 0}));
}

TEST(ChildList, RoomReservedAheadKeepsTheChildrenWhereTheyAre) {
  std::vector<int> destroyed;
  ChildList<Child> list;
  list.reserve(3);
  list.push_back(std::make_unique<Child>(1, &destroyed));
  const Child* first = list.front().get();
  const auto* slot = &list.front();
  list.push_back(std::make_unique<Child>(2, &destroyed));
  list.push_back(std::make_unique<Child>(3, &destroyed));
  EXPECT_EQ(&list.front(), slot);
  // The fourth item exceeds the room of three, so the slots move to a new array while the children
  // stay put. `slot` dangles from here on.
  list.push_back(std::make_unique<Child>(4, &destroyed));
  EXPECT_EQ(list.front().get(), first);
  EXPECT_EQ(list.size(), 4u);
  list.clear();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(destroyed.size(), 4u);
}

// A tree tears itself down by taking its children out into a list of its own.
TEST(ChildList, MovingAllOutKeepsTheOrderAndLeavesTheListEmpty) {
  std::vector<int> destroyed;
  ChildList<Child> list;
  for (int i = 1; i <= 3; ++i) list.push_back(std::make_unique<Child>(i, &destroyed));
  std::vector<std::unique_ptr<Child>> out;
  // An item already in `out` shows that the children are appended after it.
  out.push_back(std::make_unique<Child>(0, &destroyed));
  list.MoveAllTo(out);
  EXPECT_TRUE(list.empty());
  ASSERT_EQ(out.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i]->value, i);
  // Only emptied pointers were cleared from the list; `out` owns the children now.
  EXPECT_TRUE(destroyed.empty());
}

}  // namespace
