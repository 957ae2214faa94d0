#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "markup/dom/focus_manager.h"
#include "markup/dom/tests/dom_fixture.h"
#include "testing/case_names.h"

namespace {

class FakeItem : public FocusItem {
 public:
  FakeItem(FocusRect rect, bool visible) : rect(rect), visible(visible) {}
  void Focus() override {}
  void Blur(bool) override { ++blurred; }
  bool IsFocusable() override { return visible; }
  FocusRect GetRect() override { return rect; }
  FocusRect rect;
  bool visible;
  int blurred = 0;
};

class FakeEntry : public FocusEntry {};

// Items stacked one per 20-pixel line unless a rectangle is given.
class Order : public ::testing::Test {
 protected:
  FakeItem* AddItem(bool visible = true, FocusRect rect = {}) {
    if (rect.IsAllZero() && !zeroRect) rect = FocusRect{0, line * 20, 50, line * 20 + 10};
    ++line;
    entries.push_back(std::make_unique<FakeEntry>());
    items.push_back(std::make_unique<FakeItem>(rect, visible));
    manager.Append(entries.back().get());
    manager.Add(entries.back().get(), items.back().get());
    return items.back().get();
  }
  FocusManager manager;
  std::vector<std::unique_ptr<FakeEntry>> entries;
  std::vector<std::unique_ptr<FakeItem>> items;
  int line = 1;
  bool zeroRect = false;
};

TEST_F(Order, DocumentOrderWithoutWrapWhileCurrentIsVisible) {
  FakeItem* a = AddItem();
  FakeItem* b = AddItem();
  EXPECT_EQ(manager.Next(false, true), a);
  EXPECT_EQ(manager.GetCurrentIndex(), -1);  // peek does not move
  EXPECT_EQ(manager.Next(false, false), a);
  EXPECT_EQ(manager.Next(false, false), b);
  EXPECT_EQ(manager.Next(false, false), nullptr);  // last one still on screen
  b->visible = false;  // scrolled out of sight: the order wraps
  EXPECT_EQ(manager.Next(false, false), a);
  EXPECT_EQ(manager.Previous(false, false), nullptr);
}

TEST_F(Order, SingleVisibleItemGivesNullBothWays) {
  AddItem();
  manager.Next(false, false);
  EXPECT_EQ(manager.Next(false, false), nullptr);
  EXPECT_EQ(manager.Previous(false, false), nullptr);
}

TEST_F(Order, SkipsUnplacedAndUnboundButNotZeroHeight) {
  AddItem();
  zeroRect = true;
  AddItem();  // all zeros: not laid out
  zeroRect = false;
  FakeItem* flat = AddItem(true, FocusRect{0, 100, 50, 100});
  entries.push_back(std::make_unique<FakeEntry>());
  manager.Append(entries.back().get());  // a key without item
  manager.Next(false, false);
  EXPECT_EQ(manager.Next(false, false), flat);
  EXPECT_EQ(manager.Previous(false, false), items[0].get());
}

TEST_F(Order, SameLineNeedsVerticalOverlap) {
  AddItem(true, FocusRect{0, 0, 10, 20});
  FakeItem* right = AddItem(true, FocusRect{20, 5, 30, 15});
  AddItem(true, FocusRect{0, 40, 10, 60});
  manager.Next(false, false);
  EXPECT_EQ(manager.Next(true, false), right);
  EXPECT_EQ(manager.Next(true, false), nullptr);
  EXPECT_EQ(manager.GetCurrentIndex(), 1);
}

TEST_F(Order, PreviousStartsFromTheEnd) {
  AddItem();
  FakeItem* last = AddItem();
  AddItem(false);
  EXPECT_EQ(manager.Previous(false, false), last);
}

struct TabCase {
  std::vector<int> tabIndexes;
  std::vector<int> expectedOrder;  // positions in document order
};

class TabIndex : public ::testing::TestWithParam<TabCase> {};

TEST_P(TabIndex, SortsStably) {
  std::string page = "<html><body><p>";
  for (std::size_t i = 0; i < GetParam().tabIndexes.size(); ++i) {
    page += "<a href=\"" + std::to_string(i) + "\" tabindex=\"" + std::to_string(GetParam().tabIndexes[i]) +
            "\">x</a>";
  }
  page += "</p></body></html>";
  LoadedDocument loaded(page);
  FocusManager* focus = loaded.document.GetFocusManager();
  std::vector<int> order;
  for (int i = 0; focus->GetKeyAt(i); ++i) {
    auto* node = dynamic_cast<Node*>(focus->GetKeyAt(i));
    order.push_back(std::stoi(std::string(node->GetElementAttribute(AttrHref))));
  }
  EXPECT_EQ(order, GetParam().expectedOrder);
}

INSTANTIATE_TEST_SUITE_P(Cases, TabIndex,
                         ::testing::Values(TabCase{{0, 0, 0}, {0, 1, 2}}, TabCase{{3, 0, 1, 0, 1}, {2, 4, 0, 1, 3}},
                                           TabCase{{-2, 2, 0}, {1, 0, 2}}),
                         [](const auto& info) { return CaseName("tabindex", info.param.tabIndexes); });

TEST(ViewLinkScrolling, PagesByFourFifths) {
  FakeView view;
  ViewLink link;
  link.PageDown();  // no view: nothing
  link.SetView(&view);
  view.position = ViewPoint{7, 100};
  link.PageDown();
  EXPECT_EQ(view.position.y, 180);  // 101 * 4 / 5 = 80
  EXPECT_EQ(view.position.x, 7);
  link.PageUp();
  link.PageUp();
  EXPECT_EQ(view.position.y, 20);
  link.ScrollToBottom();
  EXPECT_EQ(view.position.y, 1000);
  link.ScrollToTop();
  EXPECT_EQ(view.position.y, 0);
}

}  // namespace
