#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "base/bytes/byte_reader.h"
#include "base/bytes/byte_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct UintvarCase {
  Bytes bytes;
  std::size_t width;
  std::optional<std::uint64_t> value;
  std::size_t position;  // after the read; 0 when it failed
};

// A uintvar is taken whole or not at all, within its width and its span.
TEST(ByteReader, UintvarWithinWidthAndSpan) {
  const UintvarCase cases[] = {
      {{0x00}, 5, 0, 1},
      {{0x7F, 0x01}, 5, 0x7F, 1},
      {{0x81, 0x00}, 5, 128, 2},
      {{0x8F, 0xFF, 0xFF, 0xFF, 0x7F}, 5, 0xFFFFFFFFu, 5},
      {{0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, 8, 1ull << 49, 8},
      // One octet more than the width.
      {{0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, 8, std::nullopt, 0},
      {{0x81, 0x80, 0x80, 0x00}, 3, std::nullopt, 0},
      // The data ends inside the value, or before it.
      {{0x81}, 5, std::nullopt, 0},
      {{}, 5, std::nullopt, 0},
      // Any width: as long as the span goes, the value kept modulo 2^64.
      {{0x82, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, ByteReader::kAnyWidth, 1, 11},
  };
  for (const UintvarCase& c : cases) {
    ByteReader in(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(in.Uintvar(c.width), c.value);
    EXPECT_EQ(in.Position(), c.position);
  }
}

TEST(ByteReader, ReadsStopAtTheEndAndLeaveThePositionWhereItWas) {
  const std::uint8_t data[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0x00, 'x'};
  ByteReader in(data, 5);  // the reader sees only five of them
  EXPECT_EQ(in.Uint16(), 0x1234);
  EXPECT_EQ(in.Uint32(), std::nullopt);
  EXPECT_EQ(in.Bytes(4), std::nullopt);
  EXPECT_EQ(in.UpTo(0x00), std::nullopt);  // the terminator lies outside
  EXPECT_EQ(in.Position(), 2u);
  EXPECT_EQ(in.Peek(), 0x56);
  const auto three = in.Bytes(3);
  ASSERT_TRUE(three);
  EXPECT_EQ(three->size(), 3u);
  EXPECT_EQ(in.Byte(), std::nullopt);
  EXPECT_EQ(in.Peek(), std::nullopt);
  EXPECT_FALSE(in.Skip(1));
  EXPECT_TRUE(in.AtEnd());
  EXPECT_TRUE(in.TakeRest().empty());

  ByteReader none(nullptr, 10);
  EXPECT_EQ(none.Remaining(), 0u);
  EXPECT_EQ(none.Byte(), std::nullopt);
}

TEST(ByteReader, UpToTakesTheTerminator) {
  const std::uint8_t data[] = {'a', 'b', 0x00, 'c'};
  ByteReader in(data, sizeof data);
  const auto text = in.UpTo(0x00);
  ASSERT_TRUE(text);
  EXPECT_EQ(Bytes(text->begin(), text->end()), (Bytes{'a', 'b'}));
  EXPECT_EQ(in.Byte(), 'c');
}

// What the writer writes within a width, a reader of that width reads back.
TEST(ByteWriter, UintvarRoundTripsWithinItsWidth) {
  for (const std::uint64_t value : {std::uint64_t{0}, std::uint64_t{127}, std::uint64_t{128}, std::uint64_t{1} << 32,
                                    (std::uint64_t{1} << 56) - 1}) {
    std::uint8_t room[ByteWriter::kMaxUintvarOctets];
    ByteWriter out(room);
    ASSERT_TRUE(out.Uintvar(value, 8)) << value;
    EXPECT_EQ(out.Written(), ByteWriter::UintvarSize(value));
    ByteReader in(out.Result());
    EXPECT_EQ(in.Uintvar(8), value);
  }
  std::uint8_t room[ByteWriter::kMaxUintvarOctets];
  ByteWriter out(room);
  EXPECT_FALSE(out.Uintvar(std::uint64_t{1} << 56, 8));
  EXPECT_TRUE(out.Uintvar(UINT64_MAX, ByteWriter::kMaxUintvarOctets));
  EXPECT_EQ(Bytes(out.Result().begin(), out.Result().end()),
            (Bytes{0x81, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}));
}

TEST(ByteWriter, NothingIsWrittenPastTheSpan) {
  std::uint8_t room[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  ByteWriter out(std::span<std::uint8_t>(room, 3));
  EXPECT_TRUE(out.Uint16(0x0102));
  EXPECT_FALSE(out.Uint16(0x0304));  // one octet of room left: nothing written
  EXPECT_FALSE(out.Uintvar(300, 8));
  EXPECT_TRUE(out.Byte(0x05));
  EXPECT_FALSE(out.Byte(0x06));
  EXPECT_EQ(out.Written(), 3u);
  EXPECT_EQ(Bytes(room, room + 4), (Bytes{0x01, 0x02, 0x05, 0xEE}));
}

}  // namespace
