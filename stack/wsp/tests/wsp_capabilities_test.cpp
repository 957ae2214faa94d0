/*
 * Checks WspCapabilities against literal capability blocks: what Encode leaves out or writes,
 * which result codes the setters and getters return, and what Decode does with good and broken
 * blocks. Lists are also read back through GetList after SetList, including with an array that is
 * too small.
 */
#include "stack/wsp/wsp_capabilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/net/winsock.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(WspCapabilities, DefaultsEncodeToNothing) {
  WspCapabilities caps;
  EXPECT_TRUE(caps.Encode().empty());
}

TEST(WspCapabilities, EncodesWhatDiffersFromTheDefaults) {
  WspCapabilities caps;
  ASSERT_EQ(caps.SetNumber(kCapProtocolOptions, 0xF0), 0);
  ASSERT_EQ(caps.SetNumber(kCapClientSduSize, 4096), 0);
  ASSERT_EQ(caps.SetNumber(kCapMethodMor, 255), 0);
  // The block follows the index order, not the order of the SetNumber calls. Each length counts
  // the identifier too, so 4096 takes 3. Method-MOR 255 is one plain octet, 0xFF, not a uintvar.
  EXPECT_EQ(caps.Encode(), (Bytes{0x03, 0x80, 0xA0, 0x00, 0x02, 0x82, 0xF0, 0x02, 0x83, 0xFF}));
}

TEST(WspCapabilities, NumbersCheckIndexAndSign) {
  WspCapabilities caps;
  // A valid index with a negative value gives 4. A list index and the numbers just outside 1 to 10
  // give 1.
  const struct {
    int index;
    int32_t value;
    int code;
  } cases[] = {{kCapClientSduSize, 1, 0}, {kCapServerMessageSize, 9, 0}, {kCapPushMor, -1, 4},
               {kCapExtendedMethods, 1, 1}, {0, 1, 1}, {11, 1, 1}};
  for (const auto& c : cases) EXPECT_EQ(caps.SetNumber(c.index, c.value), c.code) << c.index;
  int32_t value;
  EXPECT_EQ(caps.GetNumber(kCapAliases, &value), 1);
  ASSERT_EQ(caps.GetNumber(kCapServerMessageSize, &value), 0);
  EXPECT_EQ(value, 9);
}

TEST(WspCapabilities, ListsRoundTripThroughTheirEncoding) {
  WspCapabilities caps;
  // The second name is empty but still takes its closing 0. The length is 1 + (1 + 8 + 1) + (1 +
  // 1) = 13, or 0x0D.
  const WspCapabilityEntry methods[] = {{0x50, "PROPFIND"}, {0x51, ""}};
  ASSERT_EQ(caps.SetList(kCapExtendedMethods, methods, sizeof methods), 0);
  const uint8_t address[] = {127, 0, 0, 1};
  // Bearer 0x00 is a real bearer and is written, while 255 means none. The first type octet is
  // therefore 0x80 + 0x40 + 4 = 0xC4, and the second is just its address length, 2.
  const WspAliasEntry aliases[] = {{0x00, htons(9201), address, 4}, {255, 0, address, 2}};
  ASSERT_EQ(caps.SetList(kCapAliases, aliases, sizeof aliases), 0);
  EXPECT_EQ(caps.Encode(), (Bytes{0x0D, 0x85, 0x50, 'P', 'R', 'O', 'P', 'F', 'I', 'N', 'D', 0x00, 0x51,
                                  0x00, 0x0C, 0x87, 0xC4, 0x00, 0x23, 0xF1, 127, 0, 0, 1, 0x02, 127, 0}));

  WspCapabilityEntry out[2];
  uint32_t size = sizeof out;
  ASSERT_EQ(caps.GetList(kCapExtendedMethods, out, &size), 0);
  EXPECT_EQ(size, sizeof out);
  EXPECT_EQ(out[0].code, 0x50);
  EXPECT_STREQ(out[0].name, "PROPFIND");
  EXPECT_STREQ(out[1].name, "");

  // With room for one of two entries, the call reports 18 but still fills the first.
  WspAliasEntry one[1];
  size = sizeof one;
  EXPECT_EQ(caps.GetList(kCapAliases, one, &size), 18);  // too small: the size needed comes back
  EXPECT_EQ(size, 2 * sizeof(WspAliasEntry));
  EXPECT_EQ(one[0].port, htons(9201));
  EXPECT_EQ(one[0].bearerType, 0x00);
  EXPECT_EQ(one[0].addressLength, 4u);
  EXPECT_EQ(one[0].address[3], 1);
  EXPECT_EQ(caps.GetList(kCapClientSduSize, one, &size), 1);
}

TEST(WspCapabilities, DecodesAConnectReplyBlock) {
  WspCapabilities caps;
  // Set beforehand so that the decode has something to clear, though the block does not mention
  // this list.
  const WspCapabilityEntry pages[] = {{0x02, "old"}};
  caps.SetList(kCapHeaderCodePages, pages, sizeof pages);
  // Client-SDU-Size 4096, Push-MOR 3, extended methods 0x50 0x51 (codes only),
  // an unknown capability, a zero length and Server-SDU-Size (id only).
  const Bytes block = {0x03, 0x80, 0xA0, 0x00, 0x02, 0x84, 0x03, 0x03, 0x85, 0x50,
                       0x51, 0x02, 0x9F, 0x07, 0x00, 0x01, 0x81};
  ASSERT_EQ(caps.Decode(block.data(), static_cast<uint32_t>(block.size())), 0);
  int32_t value;
  caps.GetNumber(kCapClientSduSize, &value);
  EXPECT_EQ(value, 4096);
  caps.GetNumber(kCapPushMor, &value);
  EXPECT_EQ(value, 3);
  caps.GetNumber(kCapServerSduSize, &value);
  // An identifier without a value sets 0; it does not keep the default of 1400.
  EXPECT_EQ(value, 0);
  WspCapabilityEntry methods[4];
  uint32_t size = sizeof methods;
  ASSERT_EQ(caps.GetList(kCapExtendedMethods, methods, &size), 0);
  // Codes without names take one octet each, so the two octets must come back as two entries.
  ASSERT_EQ(size, 2 * sizeof(WspCapabilityEntry));
  EXPECT_EQ(methods[1].code, 0x51);
  EXPECT_STREQ(methods[1].name, "");
  size = sizeof methods;
  caps.GetList(kCapHeaderCodePages, methods, &size);
  EXPECT_EQ(size, 0u);  // emptied by the decode
}

TEST(WspCapabilities, MalformedBlocksKeepWhatCameBefore) {
  const struct {
    Bytes block;
    int32_t sduSize;
  } cases[] = {
      {{0x03, 0x80, 0xA0, 0x00, 0x05, 0x81}, 4096},  // length past the end
      {{0x03, 0x80, 0xA0, 0x00, 0x02, 0x81, 0x81}, 4096},  // value not ended
      {{0x83}, 1400},                                // unended length
  };
  for (const auto& c : cases) {
    // A fresh object for each case, because Decode leaves numbers that a block does not mention as
    // they were.
    WspCapabilities caps;
    EXPECT_EQ(caps.Decode(c.block.data(), static_cast<uint32_t>(c.block.size())), 1);
    int32_t value;
    caps.GetNumber(kCapClientSduSize, &value);
    // 4096 was decoded before the fault; 1400 is the untouched default, as the third block fails
    // on its first length.
    EXPECT_EQ(value, c.sduSize);
  }
}

}  // namespace
