// The attribute block: order, duplicates, empty values and the zero byte
// after every value, through the growth of the block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "markup/tree/attribute_list.h"

namespace {

TEST(AttributeList, KeepsEveryAttributeInOrderWithItsValueZeroTerminated) {
  AttributeList list;
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.begin(), list.end());

  std::vector<std::pair<AttributeId, std::string>> added = {
      {AttrClass, "item"}, {AttrHref, ""}, {AttrClass, "second"}, {AttrTitle, std::string(300, 't')}};
  for (int i = 0; i < 2000; ++i) added.emplace_back(AttrId, "n" + std::to_string(i));
  for (const auto& [id, value] : added) list.Append(id, value);

  ASSERT_EQ(list.size(), added.size());
  std::size_t at = 0;
  for (const ElementAttribute attribute : list) {
    ASSERT_LT(at, added.size());
    EXPECT_EQ(attribute.id, added[at].first) << at;
    EXPECT_EQ(attribute.value, added[at].second) << at;
    EXPECT_EQ(attribute.value.data()[attribute.value.size()], '\0') << at;
    ++at;
  }
  EXPECT_EQ(at, added.size());
}

}  // namespace
