#include "style/style_sheet_set.h"

#include <gtest/gtest.h>

#include "style/tests/fake_tree.h"

namespace {

TEST(StyleSheetSet, DefaultSheetIsSharedAndReloadedAfterTheLastSet) {
  ASSERT_EQ(StyleSheetSet::DefaultSheet(), nullptr);
  const StyleSheet* first = nullptr;
  {
    auto one = std::make_unique<StyleSheetSet>();
    first = StyleSheetSet::DefaultSheet();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Origin(), kOriginUserAgent);
    EXPECT_EQ(first->Rules().size(), 30u);
    auto two = std::make_unique<StyleSheetSet>();
    EXPECT_EQ(StyleSheetSet::DefaultSheet(), first);
    one.reset();
    EXPECT_EQ(StyleSheetSet::DefaultSheet(), first);
  }
  EXPECT_EQ(StyleSheetSet::DefaultSheet(), nullptr);
  StyleSheetSet third;
  EXPECT_NE(StyleSheetSet::DefaultSheet(), nullptr);
}

TEST(StyleSheetSet, EqualOrdersGoBeforeEarlierSheets) {
  StyleSheetSet set;
  auto a = ParseSheet("p { color: red }", kOriginAuthor, 5);
  auto b = ParseSheet("p { color: red }", kOriginAuthor, 3);
  auto c = ParseSheet("p { color: red }", kOriginAuthor, 5);
  const StyleSheet* pa = a.get();
  const StyleSheet* pb = b.get();
  const StyleSheet* pc = c.get();
  set.Add(std::move(a));
  set.Add(std::move(b));
  set.Add(std::move(c));
  std::vector<const StyleSheet*> order;
  for (const auto& sheet : set.Sheets()) order.push_back(sheet.get());
  EXPECT_EQ(order, (std::vector<const StyleSheet*>{pb, pc, pa}));
  auto top = ParseSheet("p { color: red }", kOriginAuthor, 0xFFFFFFFF);
  const StyleSheet* ptop = top.get();
  set.Add(std::move(top));
  EXPECT_EQ(set.Sheets().back().get(), ptop);
}

TEST(StyleSheetSet, ClearKeepsTheUserSheet) {
  StyleSheetSet set;
  set.SetUserSheet(ParseSheet("p { color: green }", kOriginUser));
  set.Add(ParseSheet("p { color: red }"));
  set.Clear();
  EXPECT_TRUE(set.Sheets().empty());
  ASSERT_NE(set.UserSheet(), nullptr);
  FakeTree tree("<body><p/></body>");
  tree.StyleAll(set);
  EXPECT_EQ(Dump(tree.Element(1).m_style->GetValue(kColor)), "color:008000");
  set.SetUserSheet(ParseSheet("p { color: navy }", kOriginUser));
  tree.StyleAll(set);
  EXPECT_EQ(Dump(tree.Element(1).m_style->GetValue(kColor)), "color:000080");
  set.SetUserSheet(nullptr);
  tree.StyleAll(set);
  EXPECT_EQ(Dump(tree.Element(1).m_style->GetValue(kColor)), "color:000000");
}

TEST(StyleSheetSet, LaterSheetWinsATieAndAuthorRulesFollowTheSetOrder) {
  StyleSheetSet set;
  set.Add(ParseSheet("p { color: red }", kOriginAuthor, 2));
  set.Add(ParseSheet("p { color: blue }", kOriginAuthor, 1));
  FakeTree tree("<body><p/></body>");
  tree.StyleAll(set);
  EXPECT_EQ(Dump(tree.Element(1).m_style->GetValue(kColor)), "color:ff0000");
}

}  // namespace
