// Copying the selected page text to the clipboard as Unicode text: line
// breaks between blocks but none at either end, a selection of breaks only,
// tabs and spaces at the start, a 2x2 table, and a clipboard that another
// thread holds open.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/ui/clipboard.h"
#include "render/clipboard_collector.h"
#include "render/tests/render_fixture.h"
#include "testing/clipboard_text.h"

namespace {

std::string Page(const std::string& body) {
  return "<html><head><style>body{padding:0;margin:0} p{margin:0}</style></head><body>" + body + "</body></html>";
}

// Replaces the clipboard's content with a known text. ASSERT_TRUE needs a void function, and its
// failure ends only this helper, not the calling test.
void PutOnClipboard(const std::u16string& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * 2);
  std::copy(text.begin(), text.end(), static_cast<char16_t*>(GlobalLock(memory)));
  GlobalUnlock(memory);
  // Once this succeeds the system owns the memory, so it is not freed here.
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
}

struct CopyCase {
  const char* body;
  const char* expected;
};

TEST(CopyToClipboard, SelectedTextWithBreaksBetweenBlocks) {
  // An empty last paragraph or a closing br adds no break at the end. In the pre case the leading
  // tabs go but the spaces after them stay.
  const CopyCase cases[] = {
      {"<p>one</p><p>two</p>", "one\r\ntwo"},
      {"<p>one</p><p>two</p><p></p>", "one\r\ntwo"},
      {"<p>one<br>two</p>", "one\r\ntwo"},
      {"<p>one<br></p>", "one"},
      {"<pre>\t\t  x y</pre>", "  x y"},
  };
  for (const CopyCase& c : cases) {
    RenderedPage page(Page(c.body));
    page.view->SelectAll();
    EXPECT_EQ(page.view->CopyPageText(), 1) << c.body;
    EXPECT_EQ(ClipboardText(), c.expected) << c.body;
  }
}

// A tab follows the last cell of the first row too, before the line break; after the final cell
// there is neither.
TEST(CopyToClipboard, ATableGivesItsCellsByRowWithTabs) {
  RenderedPage page(
      "<?xml version=\"1.0\"?><!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" "
      "\"http://www.wapforum.org/DTD/wml_1.1.xml\"><wml><card><p><table columns=\"2\"><tr><td>a</td><td>b</td></tr>"
      "<tr><td>c</td><td>d</td></tr></table></p></card></wml>");
  page.view->SelectAll();
  EXPECT_EQ(page.view->CopyPageText(), 1);
  EXPECT_EQ(ClipboardText(), "a\tb\t\r\nc\td");
}

TEST(CopyToClipboard, OnlyLineBreaksLeaveTheClipboardEmpty) {
  // The old text shows that Finish empties the clipboard even with nothing to put there; left
  // untouched, it would read "old".
  PutOnClipboard(u"old");
  ClipboardCollector& collector = ClipboardCollector::Instance();
  collector.Begin(POINT{0, 0}, POINT{0, 0});
  collector.LineBreak();
  collector.LineBreak();
  collector.LineBreak();
  EXPECT_TRUE(collector.Finish());
  EXPECT_EQ(ClipboardText(), "(none)");
}

TEST(CopyToClipboard, AClipboardHeldByAnotherThreadIsReportedAndKeepsItsText) {
  PutOnClipboard(u"kept");
  RenderedPage page(Page("<p>one</p>"));
  page.view->SelectAll();
  // 0 while the holder has not tried yet, 1 while it has the clipboard open, 2 if opening failed,
  // 3 to let it go.
  std::atomic<int> stage{0};
  std::thread holder([&] {
    if (OpenClipboard(nullptr)) stage = 1;
    else stage = 2;
    while (stage == 1) std::this_thread::yield();
    // The thread that opened the clipboard has to close it, so the holder does this itself.
    CloseClipboard();
  });
  while (stage == 0) std::this_thread::yield();
  ASSERT_EQ(stage, 1);
  EXPECT_EQ(page.view->CopyPageText(), 0);
  ClipboardCollector& collector = ClipboardCollector::Instance();
  // The failed copy must not leave its text behind in the shared collector.
  EXPECT_FALSE(collector.HasText());
  stage = 3;
  // Joining first makes sure the clipboard is closed again before it is read.
  holder.join();
  EXPECT_EQ(ClipboardText(), "kept");
}

}  // namespace
