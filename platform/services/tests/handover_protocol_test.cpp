// Hand-over frames: what is written is read back; anything short, long,
// foreign or above its limit is refused.
#include <gtest/gtest.h>

#include "platform/services/handover_protocol.h"

using namespace platform::handover;

namespace {

// Encodes hand-over frames, splits them into header and body, and checks that the parsers return
// the same values or refuse damaged input. HeaderOf and BodyOf cut at kHeaderSize, so a frame must
// be at least that long. The refusal tests start from valid frames and alter single fields or the
// length, which ties each refusal to one change.
std::optional<Header> HeaderOf(const std::vector<std::uint8_t>& frame) {
  return ParseHeader(std::span<const std::uint8_t, kHeaderSize>(frame.data(), kHeaderSize));
}

// The span borrows the frame's storage. A temporary frame is fine only if it is parsed within the
// same expression, as in RoundTrip.
std::span<const std::uint8_t> BodyOf(const std::vector<std::uint8_t>& frame) {
  return std::span<const std::uint8_t>(frame).subspan(kHeaderSize);
}

TEST(HandOverFrames, RoundTrip) {
  FindRequest find{u"Class", std::nullopt};
  auto frame = EncodeFind(find);
  ASSERT_EQ(HeaderOf(frame)->kind, Kind::Find);
  EXPECT_EQ(HeaderOf(frame)->length, frame.size() - kHeaderSize);
  auto parsed = ParseFind(BodyOf(frame));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->className, u"Class");
  EXPECT_FALSE(parsed->windowName);
  // An empty title is a title, not "any".
  parsed = ParseFind(BodyOf(EncodeFind({std::nullopt, u""})));
  ASSERT_TRUE(parsed);
  EXPECT_FALSE(parsed->className);
  EXPECT_EQ(parsed->windowName, u"");

  // The instance needs all 64 bits and the window has bit 31 set, so cutting or sign-extending
  // either would show.
  CopyDataRequest copy{{0x1122334455667788, 0xA0000002}, 32980, {1, 2, 0, 255}};
  auto copied = ParseCopyData(BodyOf(EncodeCopyData(copy)));
  ASSERT_TRUE(copied);
  EXPECT_EQ(copied->target.instance, copy.target.instance);
  EXPECT_EQ(copied->target.window, copy.target.window);
  EXPECT_EQ(copied->tag, 32980u);
  EXPECT_EQ(copied->data, copy.data);

  auto foreground = ParseForeground(BodyOf(EncodeForeground({{5, 6}})));
  ASSERT_TRUE(foreground);
  EXPECT_EQ(foreground->target.window, 6u);

  auto reply = ParseReply(BodyOf(EncodeReply({{1, 2}, -3, 1460})));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->value, -3);
  EXPECT_EQ(reply->error, 1460u);
}

TEST(HandOverFrames, HeadersOutsideTheProtocolAreRefused) {
  const auto good = EncodeForeground({{5, 6}});
  struct Case {
    const char* what;
    std::size_t offset;
    std::uint8_t value;
  };
  // Each case overwrites one byte of a valid foreground frame, at an offset counted from the
  // frame's start.
  const Case cases[] = {
      {"magic", 0, 0x00}, {"version", 4, 2}, {"kind", 6, 0x7F}, {"length above the kind's limit", 8, 17},
  };
  for (const Case& c : cases) {
    auto frame = good;
    frame[c.offset] = c.value;
    EXPECT_FALSE(HeaderOf(frame)) << c.what;
  }
  auto big = EncodeCopyData({{}, 0, std::vector<std::uint8_t>(kMaxCopyDataBytes, 1)});
  EXPECT_TRUE(HeaderOf(big));
  // Only the announced length changes, not the body, since ParseHeader sees nothing but the
  // header.
  big[8] += 1;  // one byte more than the largest payload
  EXPECT_FALSE(HeaderOf(big));
}

TEST(HandOverFrames, BodiesThatAreShortLongOrOverLimitAreRefused) {
  const auto find = EncodeFind({u"Class", u"Title"});
  auto body = BodyOf(find);
  EXPECT_FALSE(ParseFind(body.first(body.size() - 1)));
  std::vector<std::uint8_t> longer(body.begin(), body.end());
  // Two bytes make one whole UTF-16 unit, so an odd size cannot be the reason for the refusal.
  longer.push_back(0);
  longer.push_back(0);
  EXPECT_FALSE(ParseFind(longer));
  // A name length above the limit, and one that runs past the body.
  for (std::uint32_t length : {std::uint32_t(kMaxNameChars + 1), std::uint32_t(6)}) {
    std::vector<std::uint8_t> bad(body.begin(), body.end());
    // Writes the length low byte first: 6 becomes 06 00 00 00, one more than the five characters
    // of "Class".
    for (int i = 0; i < 4; ++i) bad[i] = std::uint8_t(length >> (8 * i));
    EXPECT_FALSE(ParseFind(bad)) << length;
  }
  // A well-formed body of another kind must not pass as copy data.
  EXPECT_FALSE(ParseCopyData(BodyOf(EncodeForeground({{5, 6}}))));
  auto foreground = EncodeForeground({{5, 6}});
  foreground.push_back(0);
  EXPECT_FALSE(ParseForeground(BodyOf(foreground)));
  auto reply = EncodeReply({});
  EXPECT_FALSE(ParseReply(BodyOf(reply).first(BodyOf(reply).size() - 1)));
}

}  // namespace
