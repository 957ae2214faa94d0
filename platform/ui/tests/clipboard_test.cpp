// The clipboard and the movable memory it takes.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "platform/ui/clipboard.h"

namespace {

// Copies the text with its terminator into a movable block: "copied text" takes (11 + 1) * 2 = 24
// bytes. The pointer from GlobalLock is used only until the unlock; callers get the handle.
HGLOBAL Text(const char16_t* text) {
  const std::size_t bytes = (std::char_traits<char16_t>::length(text) + 1) * sizeof(char16_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  std::memcpy(GlobalLock(memory), text, bytes);
  GlobalUnlock(memory);
  return memory;
}

TEST(Clipboard, UnicodeTextRoundTripAndEmptying) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  HGLOBAL memory = Text(u"copied text");
  // Once this succeeds the clipboard owns the block, so the test must not free it; emptying the
  // clipboard does.
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, memory), memory);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(data))), u"copied text");
  GlobalUnlock(data);
  EmptyClipboard();
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_EQ(GlobalSize(memory), 0u);  // the clipboard freed what it owned
  CloseClipboard();
}

TEST(Clipboard, OneThreadAtATimeAndOnlyWhileOpen) {
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, Text(u"x")), nullptr);  // not open
  ASSERT_TRUE(OpenClipboard(nullptr));
  BOOL other = TRUE;
  // Joining at once makes the result ready to read. It starts as TRUE, so FALSE can only come from
  // the refused call.
  std::thread([&] { other = OpenClipboard(nullptr); }).join();
  EXPECT_FALSE(other);
  CloseClipboard();
  EXPECT_FALSE(CloseClipboard());
}

TEST(Clipboard, FormatsAndBlocks) {
  UINT html = RegisterClipboardFormatW(u"HTML Format");
  EXPECT_GE(html, 0xC000u);
  // Names are compared without regard to case, so both spellings give one format.
  EXPECT_EQ(RegisterClipboardFormatW(u"html format"), html);
  HGLOBAL block = GlobalAlloc(GHND, 16);
  EXPECT_EQ(GlobalSize(block), 16u);
  // GHND asks for zeroed memory; the last of the 16 bytes is checked.
  EXPECT_EQ(static_cast<BYTE*>(GlobalLock(block))[15], 0);
  EXPECT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(GlobalFree(block), block);  // a stale handle is refused
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, std::size_t(1) << 40), nullptr);
}

}  // namespace
