/*
 * Covers a buffer that keeps short text in its own storage and moves to the heap when more places
 * are needed, up to a limit passed at construction. The tests fill buffers through the
 * constructors, Reserve and Assign, then read the outcome back through Data, Capacity, Limit and
 * IsInline. Growing, refusing and emptying are told apart by content and capacity together. Each
 * test builds its own buffers, so nothing carries over from one to the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/text/inline_buffer.h"

namespace {

using Text32 = InlineBuffer<char, 32>;

TEST(InlineBuffer, TextStaysInlineUpToItsSize) {
  // With the terminator, 31 characters fill the 32 inline places exactly, while 32 characters need
  // 33 and go to the heap. The heap capacity is then the exact need, 33, not a rounded size.
  std::string text31(31, 'a');
  std::string text32(32, 'b');
  Text32 inlineText(text31.c_str(), 0x100000);
  EXPECT_TRUE(inlineText.IsInline());
  EXPECT_EQ(inlineText.Capacity(), 32u);
  EXPECT_EQ(inlineText.Data(), text31);

  Text32 heapText(text32.c_str(), 0x100000);
  EXPECT_FALSE(heapText.IsInline());
  EXPECT_EQ(heapText.Capacity(), 33u);
  EXPECT_EQ(heapText.Data(), text32);
}

TEST(InlineBuffer, SizeConstructor) {
  Text32 small(0, 100);
  EXPECT_TRUE(small.IsInline());
  EXPECT_EQ(small.Capacity(), 32u);
  EXPECT_STREQ(small.Data(), "");
  Text32 large(64u, 100);
  EXPECT_FALSE(large.IsInline());
  EXPECT_EQ(large.Capacity(), 64u);
  EXPECT_STREQ(large.Data(), "");
  // The cast selects the text constructor; a null text must give an empty, terminated buffer.
  Text32 fromNull(static_cast<const char*>(nullptr), 100);
  EXPECT_STREQ(fromNull.Data(), "");
}

TEST(InlineBuffer, ReserveBeyondLimitFailsAndKeepsContent) {
  Text32 buffer("kept", 48);
  EXPECT_TRUE(buffer.Reserve(32));
  EXPECT_STREQ(buffer.Data(), "kept");
  // One past the limit of 48 is refused, and the refusal touches neither content nor capacity. The
  // limit itself, 48, is still allowed below.
  EXPECT_FALSE(buffer.Reserve(49));
  EXPECT_STREQ(buffer.Data(), "kept");
  EXPECT_EQ(buffer.Capacity(), 32u);
  EXPECT_TRUE(buffer.Reserve(48));
  EXPECT_EQ(buffer.Capacity(), 48u);
  EXPECT_STREQ(buffer.Data(), "");  // growing does not keep the content
}

TEST(InlineBuffer, AssignGrowsShrinksNeverAndEmptiesWhenTooLong) {
  Text32 buffer(0, 64);
  // Needs 41 places, so the buffer grows past its 32 inline ones. The capacity still being 41
  // after "short" shows that the larger block is kept.
  std::string text(40, 'x');
  buffer.Assign(text.c_str());
  EXPECT_EQ(buffer.Data(), text);
  buffer.Assign("short");
  EXPECT_STREQ(buffer.Data(), "short");
  EXPECT_EQ(buffer.Capacity(), 41u);

  std::string tooLong(64, 'y');  // needs 65 with its terminator
  buffer.Assign(tooLong.c_str());
  EXPECT_STREQ(buffer.Data(), "");
  buffer.Assign("again");
  buffer.Assign(static_cast<const char*>(nullptr));
  EXPECT_STREQ(buffer.Data(), "");
}

TEST(InlineBuffer, AssignOwnStorage) {
  Text32 buffer("self", 64);
  buffer.Assign(buffer.Data());
  EXPECT_STREQ(buffer.Data(), "self");
  // Source and destination overlap here, two places apart, so Assign must neither clear nor
  // release the storage before it has read the text.
  buffer.Assign(buffer.Data() + 2);
  EXPECT_STREQ(buffer.Data(), "lf");
}

TEST(InlineBuffer, AssignView) {
  InlineBuffer<char, 4> buffer(0, 8);
  EXPECT_TRUE(buffer.Assign(std::string_view("a\0b", 3)));
  // Compared as bytes because a string comparison would stop at the inner NUL; the fourth byte is
  // the terminator, which fills the last inline place.
  EXPECT_EQ(std::memcmp(buffer.Data(), "a\0b\0", 4), 0);
  // Nine characters need ten places against a limit of 8, so the old content goes and nothing is
  // cut to fit.
  EXPECT_FALSE(buffer.Assign(std::string_view("123456789")));
  EXPECT_STREQ(buffer.Data(), "");
}

TEST(InlineBuffer, WideText) {
  InlineBuffer<char16_t, 32> wide(u"wide text", 0x100000);
  EXPECT_EQ(std::u16string(wide.Data()), u"wide text");
  EXPECT_TRUE(wide.IsInline());
}

TEST(InlineBuffer, SwapHandsHeapStorageOverAndCopiesInlineContents) {
  const std::string longA(40, 'a');
  const std::string longB(50, 'b');
  struct Case {
    std::string first, second;
  };
  for (const Case& c : {Case{"one", "two"}, Case{"one", longB}, Case{longA, "two"}, Case{longA, longB}}) {
    Text32 first(c.first.c_str(), 64);
    Text32 second(c.second.c_str(), 128);
    // Addresses are noted before the swap, since afterwards they must turn up in the other buffer.
    // Null marks a side that was inline.
    const char* firstHeap = first.IsInline() ? nullptr : first.Data();
    const char* secondHeap = second.IsInline() ? nullptr : second.Data();
    first.Swap(second);
    EXPECT_EQ(first.Data(), c.second);
    EXPECT_EQ(second.Data(), c.first);
    // Each limit travels with its content.
    EXPECT_EQ(first.Limit(), 128u);
    EXPECT_EQ(second.Limit(), 64u);
    // A heap block changes hands unmoved; inline contents stay inline.
    if (secondHeap != nullptr) {
      EXPECT_EQ(first.Data(), secondHeap);
    }
    if (firstHeap != nullptr) {
      EXPECT_EQ(second.Data(), firstHeap);
    }
    EXPECT_EQ(first.IsInline(), secondHeap == nullptr);
    EXPECT_EQ(second.IsInline(), firstHeap == nullptr);
  }
  Text32 self("self", 64);
  self.Swap(self);
  EXPECT_STREQ(self.Data(), "self");
}

}  // namespace
