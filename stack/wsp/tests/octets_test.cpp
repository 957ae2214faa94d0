#include "stack/wsp/octets.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Contents(const octets& o) { return Bytes(o.Data(), o.Data() + o.Size()); }

TEST(Octets, PutUintvarWritesTheMinimalForm) {
  const struct {
    uint64_t value;
    Bytes bytes;
  } cases[] = {
      {0, {0x00}},
      {127, {0x7F}},
      {128, {0x81, 0x00}},
      {4096, {0xA0, 0x00}},
      {1ull << 32, {0x90, 0x80, 0x80, 0x80, 0x00}},
      {(1ull << 56) - 1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const auto& c : cases) {
    octets o;
    ASSERT_TRUE(o.PutUintvar(c.value));
    EXPECT_EQ(Contents(o), c.bytes) << c.value;
    o.Seek(0);
    uint64_t back = 0;
    ASSERT_TRUE(o.GetUintvar(&back)) << c.value;
    EXPECT_EQ(back, c.value);
  }
}

// A value that would take a ninth octet is refused: it could not be read back.
TEST(Octets, PutUintvarRefusesWhatGetUintvarCannotRead) {
  for (const uint64_t value : {uint64_t{1} << 56, uint64_t{UINT64_MAX}}) {
    octets o;
    ASSERT_TRUE(o.PutByte(0x42));
    EXPECT_FALSE(o.PutUintvar(value)) << value;
    EXPECT_EQ(Contents(o), Bytes{0x42});
  }
}

TEST(Octets, GetUintvarAcceptsAtMostEightOctets) {
  const struct {
    Bytes bytes;
    bool ok;
    uint64_t value;
    size_t cursor;
  } cases[] = {
      {{0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, true, 1ull << 49, 8},
      {{0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, false, 0, 0},
      {{0x81}, false, 0, 0},
      {{}, false, 0, 0},
      {{0x90, 0x80, 0x80, 0x80, 0x00, 0x55}, true, 1ull << 32, 5},
  };
  for (const auto& c : cases) {
    octets o(c.bytes.data(), c.bytes.size());
    uint64_t value = 12345;
    EXPECT_EQ(o.GetUintvar(&value), c.ok);
    EXPECT_EQ(o.Cursor(), c.cursor);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(Octets, ReadersStopAtTheEnd) {
  const uint8_t data[] = {0x12, 0x34, 0x56, 0x78, 0x9A};
  octets o(data, sizeof data);
  uint16_t u16;
  uint32_t u32;
  uint8_t byte;
  ASSERT_TRUE(o.GetUint16(&u16));
  EXPECT_EQ(u16, 0x1234);
  EXPECT_FALSE(o.GetUint32(&u32));  // only three left
  EXPECT_EQ(o.Remaining(), 3u);
  uint8_t three[3];
  EXPECT_FALSE(o.GetBytes(three, 4));
  ASSERT_TRUE(o.GetBytes(three, 3));
  EXPECT_EQ(three[2], 0x9A);
  EXPECT_FALSE(o.GetByte(&byte));
  EXPECT_FALSE(o.Skip(1));
  ASSERT_TRUE(o.Seek(1));
  ASSERT_TRUE(o.GetUint32(&u32));
  EXPECT_EQ(u32, 0x3456789Au);
}

TEST(Octets, CopiesTakePartsOfAnother) {
  const uint8_t data[] = {1, 2, 3, 4, 5};
  octets source(data, sizeof data);
  source.Skip(1);
  octets two(source, 2);
  EXPECT_EQ(Contents(two), (Bytes{2, 3}));
  EXPECT_EQ(source.Cursor(), 3u);
  octets rest = octets::Rest(source);
  EXPECT_EQ(Contents(rest), (Bytes{4, 5}));
  EXPECT_EQ(source.Remaining(), 0u);
  octets more(source, 7);  // nothing left: an empty copy
  EXPECT_EQ(more.Size(), 0u);
  octets copy = two;
  copy.PutByte(9);
  EXPECT_EQ(Contents(two), (Bytes{2, 3}));
  EXPECT_EQ(octets(4).Size(), 4u);
}

TEST(Octets, WritersAreBigEndianAndGrow) {
  octets o;
  ASSERT_TRUE(o.PutUint16(0x0102));
  ASSERT_TRUE(o.PutUint32(0x03040506));
  ASSERT_TRUE(o.PutString("ab"));
  octets tail(reinterpret_cast<const uint8_t*>("xyz"), 3);
  ASSERT_TRUE(o.PutOctets(tail));
  EXPECT_EQ(Contents(o), (Bytes{1, 2, 3, 4, 5, 6, 'a', 'b', 'x', 'y', 'z'}));
}

}  // namespace
