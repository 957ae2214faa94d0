// The document view: its key table, focus moving through links and
// surviving relayout, the tap on a link and its timer, scrolling a focused
// link into view, the screen resolution, and boxes that follow a restyle.
#include <gtest/gtest.h>

#include <chrono>

#include "markup/dom/anchor_node.h"
#include "markup/dom/focus_manager.h"
#include "platform/screen/screen.h"
#include "platform/screen/virtual_keys.h"
#include "platform/ui/windows.h"
#include "render/link_box.h"
#include "render/link_focus_item.h"
#include "render/render_box.h"
#include "render/show_rect_message.h"
#include "render/tests/render_fixture.h"
#include "style/css_parser.h"
#include "style/style_sheet.h"
#include "style/wide_input_stream.h"

namespace {

// Zero padding and margins stack the paragraphs from the top of the page without gaps, so a test
// can work out a position from the line height: paragraph 20 begins at 20 * 13.
std::string Page(const std::string& body) {
  return "<html><head><style>body{padding:0} p{margin:0}</style></head><body>" + body + "</body></html>";
}

// Each link has a paragraph, and so a line, to itself: Down and Up move between them while Left
// and Right find no neighbour.
const char kThreeLinks[] =
    "<p><a id=a href=\"/a\">first</a></p><p><a id=b href=\"/b\">second</a></p><p><a id=c href=\"/c\">third</a></p>";

// The focus manager files items under the anchor node's FocusEntry part, so the tests look them up
// by that pointer. An id that is missing or not on an anchor gives null.
FocusEntry* KeyOf(RenderedPage& page, const std::string& id) { return dynamic_cast<AnchorNode*>(page.Find(id)); }

// Runs the message loop for about `ms` milliseconds.
void PumpFor(int ms) {
  // A window timer fires while messages are dispatched, so a plain sleep would not show a link
  // opening. The deadline is checked between rounds, so the loop may run a little over `ms`.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    MsgWaitForMultipleObjectsEx(0, nullptr, 5, QS_ALLINPUT, 0);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
}

LPARAM At(int x, int y) { return MAKELPARAM(WORD(x), WORD(y)); }

// OnKey answers 0 for a key the view did not use, which leaves it to the host; 1 means the view
// took it.
TEST(ViewKeys, APageWithoutLinksLeavesEveryKeyToTheHost) {
  RenderedPage page(Page("<p>just text</p>"));
  for (UINT key : {VK_DOWN, VK_UP, VK_LEFT, VK_RIGHT, VK_RETURN, UINT('1'), UINT('9'), UINT('A')}) {
    EXPECT_EQ(page.view->OnKey(key, 0), 0) << key;
  }
}

TEST(ViewKeys, DownAndUpMoveThroughTheLinksAndEnterFollowsThem) {
  RenderedPage page(Page(kThreeLinks));
  EXPECT_EQ(page.view->OnKey(VK_DOWN, 0), 1);
  EXPECT_TRUE(page.Find("a")->IsFocused());
  EXPECT_EQ(page.view->OnKey(VK_DOWN, 0), 1);
  EXPECT_FALSE(page.Find("a")->IsFocused());
  EXPECT_TRUE(page.Find("b")->IsFocused());
  EXPECT_EQ(page.view->OnKey(VK_DOWN, 0), 1);
  // The last link still shows: the order does not wrap.
  EXPECT_EQ(page.view->OnKey(VK_DOWN, 0), 0);
  EXPECT_TRUE(page.Find("c")->IsFocused());
  EXPECT_EQ(page.view->OnKey(VK_UP, 0), 1);
  EXPECT_TRUE(page.Find("b")->IsFocused());
  // Nothing else stands on b's line.
  EXPECT_EQ(page.view->OnKey(VK_RIGHT, 0), 0);
  EXPECT_EQ(page.view->OnKey(VK_LEFT, 0), 0);
  EXPECT_TRUE(page.Find("b")->IsFocused());
  EXPECT_EQ(page.view->OnKey(VK_RETURN, 0), 1);
  ASSERT_EQ(page.controller.activated.size(), 1u);
  EXPECT_EQ(page.controller.activated[0], page.Find("b"));
}

TEST(ViewKeys, RightAndLeftMoveAlongALine) {
  RenderedPage page(Page("<p><a id=a href=\"/a\">one</a> <a id=b href=\"/b\">two</a></p>"));
  EXPECT_EQ(page.view->OnKey(VK_DOWN, 0), 1);
  EXPECT_EQ(page.view->OnKey(VK_RIGHT, 0), 1);
  EXPECT_TRUE(page.Find("b")->IsFocused());
  EXPECT_EQ(page.view->OnKey(VK_LEFT, 0), 1);
  EXPECT_TRUE(page.Find("a")->IsFocused());
}

// An access key works without focus: nothing is focused before the digit is sent, and a digit no
// link claims goes back to the host.
TEST(ViewKeys, DigitsActivateTheirAccessKeys) {
  RenderedPage page(Page("<p><a id=a href=\"/a\" accesskey=\"5\">five</a></p>"));
  EXPECT_EQ(page.view->OnKey('4', 0), 0);
  EXPECT_EQ(page.view->OnKey('5', 0), 1);
}

TEST(ViewFocus, TheFocusItemsSurviveRelayoutAndARestyleThatKeepsTheBoxes) {
  RenderedPage page(Page(kThreeLinks));
  FocusManager& focus = *page.document.GetFocusManager();
  // The item's address is kept to compare: equal pointers afterwards show that relayout and
  // restyle kept the same object rather than binding a new one under the same key.
  FocusItem* item = focus.Find(KeyOf(page, "b"));
  ASSERT_NE(item, nullptr);
  page.view->OnKey(VK_DOWN, 0);
  page.view->OnKey(VK_DOWN, 0);
  page.view->Relayout();
  EXPECT_EQ(focus.Find(KeyOf(page, "b")), item);
  EXPECT_EQ(focus.Current(), item);
  EXPECT_TRUE(page.Find("b")->IsFocused());
  page.view->RestyleAll();
  page.Show(true);
  EXPECT_EQ(focus.Find(KeyOf(page, "b")), item);
}

TEST(ViewFocus, ALinkBoxUnbindsOnlyTheItemItBound) {
  RenderedPage page(Page(kThreeLinks));
  FocusManager& focus = *page.document.GetFocusManager();
  FocusEntry* key = KeyOf(page, "a");
  ASSERT_NE(focus.Find(key), nullptr);
  // Dropping the node's box must also take its focus item out of the manager; otherwise the key
  // would still lead to an item whose box is gone.
  page.Find("a")->SetBox(nullptr);
  EXPECT_EQ(focus.Find(key), nullptr);

  // An image map's area may hold a link's key; the link box leaves it there.
  struct OtherItem : FocusItem {
    void Focus() override {}
    void Blur(bool) override {}
    bool IsFocusable() override { return true; }
    FocusRect GetRect() override { return {}; }
  } other;
  FocusEntry* keyB = KeyOf(page, "b");
  focus.Add(keyB, &other);
  page.Find("b")->SetBox(nullptr);
  EXPECT_EQ(focus.Find(keyB), &other);
  // `other` lives on the stack and goes before the page does, so its entry has to be taken out by
  // hand first.
  focus.Add(keyB, nullptr);
}

TEST(ViewFocus, TearingTheTreeDownDropsLinkBoxesWhileTheirNodesAreWhole) {
  RenderedPage page(Page("<div><p><span><a id=a href=\"/a\">deep</a></span></p></div>" + std::string(kThreeLinks)));
  page.view->OnKey(VK_DOWN, 0);
  page.document.Clear();
  EXPECT_EQ(page.document.GetFocusManager()->Current(), nullptr);
}

TEST(ViewFocus, FocusingALinkBelowTheViewScrollsItIntoView) {
  std::string body;
  for (int i = 0; i < 60; ++i) body += "<p>line</p>";
  body += "<p><a id=a href=\"/a\">far</a></p>";
  PageOptions options;
  options.height = 100;
  RenderedPage page(Page(body), options);
  // Down scrolls a line at a time until the link shows, then focuses it.
  int presses = 0;
  // The link starts at 60 * 13 = 780 in a view 100 high. The limit of 200 presses ends the loop if
  // focus never arrives, and the assertion after it then fails.
  while (!page.Find("a")->IsFocused() && presses < 200) {
    page.window->OnKeyDown(VK_DOWN);
    page.window->PaintNow();
    page.Pump();
    ++presses;
  }
  ASSERT_TRUE(page.Find("a")->IsFocused());
  const RECT rect = page.BoxOf("a")->GetRect();
  const POINT offset = page.window->GetScrollOffset();
  EXPECT_GE(rect.top, offset.y);
  EXPECT_LE(rect.bottom, offset.y + 100);
}

// A rectangle that fits is brought just inside the nearer edge: a bottom of 313 in a view 100 high
// gives 313 - 100 = 213. One 200 high cannot fit, so its top decides.
TEST(ViewFocus, TheShowRectMessageScrollsARectangleIntoView) {
  std::string body;
  for (int i = 0; i < 60; ++i) body += "<p>line</p>";
  PageOptions options;
  options.height = 100;
  RenderedPage page(Page(body), options);
  // Below the view: its bottom comes to the view's bottom.
  PostShowRect(page.window->GetWindow(), RECT{0, 300, 50, 313});
  page.Pump();
  EXPECT_EQ(page.window->GetScrollOffset().y, 213);
  // Above it: its top comes to the view's top.
  PostShowRect(page.window->GetWindow(), RECT{0, 40, 50, 53});
  page.Pump();
  EXPECT_EQ(page.window->GetScrollOffset().y, 40);
  // Taller than the view: its top comes to the top.
  PostShowRect(page.window->GetWindow(), RECT{0, 500, 50, 700});
  page.Pump();
  EXPECT_EQ(page.window->GetScrollOffset().y, 500);
}

TEST(ViewScroll, ScrollIntoViewPutsATopAtTheTopOrTheMiddle) {
  std::string body;
  for (int i = 0; i < 60; ++i) body += "<p id=p" + std::to_string(i) + ">line</p>";
  PageOptions options;
  options.height = 100;
  RenderedPage page(Page(body), options);
  page.view->ScrollIntoView(page.Find("p20"), true);
  EXPECT_EQ(page.window->GetScrollOffset().y, 20 * 13);
  page.window->PaintNow();
  page.view->ScrollTo(ViewPoint{0, 0});
  page.window->PaintNow();
  // Below the view, without toTop: the top goes to the middle (less half a bar).
  page.view->ScrollIntoView(page.Find("p30"), false);
  // With a bar 17 pixels high the expected offset is 390 - (100 - 17) / 2 = 390 - 41 = 349. The
  // bar's real size differs between systems, so the test asks for it.
  const int bar = GetSystemMetrics(SM_CYHSCROLL);
  EXPECT_EQ(page.window->GetScrollOffset().y, 30 * 13 - (100 - bar) / 2);
}

TEST(ViewTap, ATapFocusesALinkAtOnceAndOpensItHalfASecondLater) {
  RenderedPage page(Page(kThreeLinks));
  const RECT b = page.BoxOf("b")->GetRect();
  SendMessageW(page.window->GetWindow(), WM_LBUTTONDOWN, MK_LBUTTON, At(b.left + 2, b.top + 2));
  SendMessageW(page.window->GetWindow(), WM_LBUTTONUP, 0, At(b.left + 2, b.top + 2));
  EXPECT_TRUE(page.Find("b")->IsFocused());
  EXPECT_TRUE(page.controller.opened.empty());
  // The two waits stand on either side of the half second: after 300 milliseconds nothing may have
  // opened, after 700 in all the link must have.
  PumpFor(300);
  EXPECT_TRUE(page.controller.opened.empty());
  PumpFor(400);
  ASSERT_EQ(page.controller.opened.size(), 1u);
  EXPECT_EQ(page.controller.opened[0], "/b");
}

TEST(ViewTap, ASecondTapWithinTheDelayOpensOnlyTheSecondLink) {
  RenderedPage page(Page(kThreeLinks));
  for (const char* id : {"a", "c"}) {
    const RECT r = page.BoxOf(id)->GetRect();
    SendMessageW(page.window->GetWindow(), WM_LBUTTONDOWN, MK_LBUTTON, At(r.left + 1, r.top + 1));
    SendMessageW(page.window->GetWindow(), WM_LBUTTONUP, 0, At(r.left + 1, r.top + 1));
    // The second tap comes about 200 milliseconds after the first, before its delay is over, and
    // so replaces the waiting link.
    PumpFor(200);
  }
  PumpFor(500);
  ASSERT_EQ(page.controller.opened.size(), 1u);
  EXPECT_EQ(page.controller.opened[0], "/c");
}

// The button goes down on plain text and comes up on link b. That makes a selection, so the
// release must not count as a tap; the wait is long enough for a link timer to have run.
TEST(ViewTap, ADragThatSelectsTextDoesNotFollowTheLink) {
  RenderedPage page(Page("<p id=t>some plain text</p>" + std::string(kThreeLinks)));
  const RECT b = page.BoxOf("b")->GetRect();
  SendMessageW(page.window->GetWindow(), WM_LBUTTONDOWN, MK_LBUTTON, At(1, 1));
  SendMessageW(page.window->GetWindow(), WM_MOUSEMOVE, MK_LBUTTON, At(b.left + 2, b.top + 2));
  SendMessageW(page.window->GetWindow(), WM_LBUTTONUP, 0, At(b.left + 2, b.top + 2));
  EXPECT_TRUE(page.view->UpdateHasSelection());
  PumpFor(700);
  EXPECT_TRUE(page.controller.opened.empty());
}

TEST(ViewTap, TheLinkTimerDiesWithTheView) {
  auto page = std::make_unique<RenderedPage>(Page(kThreeLinks));
  const RECT a = page->BoxOf("a")->GetRect();
  HWND window = page->window->GetWindow();
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(a.left + 1, a.top + 1));
  SendMessageW(window, WM_LBUTTONUP, 0, At(a.left + 1, a.top + 1));
  // The view goes while the host window stays: its timer must go with it.
  page->document.SetView(nullptr);
  page->view.reset();
  // The window still dispatches messages past the half second, so a timer left behind would call
  // into the view that is gone.
  PumpFor(700);
  page->window.reset();
}

// 12pt is 12 * 96 / 72 = 16 pixels when 192 counts as 96, and 12 * 120 / 72 = 20 at 120, which is
// taken as it is.
TEST(ViewDpi, TwoHundredDpiCountsAsNinetySix) {
  platform::SetScreenDpi(192);
  RenderedPage high(Page("<p id=p style=\"font-size:12pt\">x</p>"));
  EXPECT_EQ(high.view->GetDpi(), 96);
  EXPECT_EQ(high.BoxOf("p")->GetRect().bottom, 16);
  platform::SetScreenDpi(120);
  RenderedPage medium(Page("<p id=p style=\"font-size:12pt\">x</p>"));
  EXPECT_EQ(medium.view->GetDpi(), 120);
  EXPECT_EQ(medium.BoxOf("p")->GetRect().bottom, 20);
  platform::SetScreenDpi(0);
}

TEST(ViewDpi, AskedBeforeAttachTheAnswerIsNotKept) {
  FakeController controller;
  Document document(&controller);
  auto view = CreateWindowView(document, controller);
  // Asking before the window exists gives 96. If the view kept that answer, the new resolution of
  // 110 would not show once the window is there.
  EXPECT_EQ(view->GetDpi(), 96);
  platform::SetScreenDpi(110);
  PageWindow window(*view, RECT{0, 0, 240, 320}, nullptr, 0);
  EXPECT_EQ(view->GetDpi(), 110);
  platform::SetScreenDpi(0);
}

std::unique_ptr<StyleSheet> Sheet(const std::u16string& text) {
  CssParser parser;
  WideTextStream stream(text);
  return parser.ParseStyleSheet(kOriginAuthor, stream, Url(), 0x1ff, CascadeOrder(1, 1), nullptr);
}

TEST(ViewRestyle, ALinkedSheetsDisplayNoneDropsTheBoxesAtTheNextBuild) {
  RenderedPage page(Page("<p id=p>text</p><span id=s>inline</span>" + std::string(kThreeLinks)));
  // Kept to compare after the restyle: a link whose display does not change must keep the very
  // same box.
  RenderBox* link = page.BoxOf("a");
  ASSERT_NE(page.BoxOf("p"), nullptr);
  page.document.AddStyleSheet(Sheet(u"#p { display: none } #s { display: block }"));
  page.view->RestyleAll();
  page.Show(true);
  EXPECT_EQ(page.BoxOf("p"), nullptr);
  ASSERT_NE(page.BoxOf("s"), nullptr);
  EXPECT_EQ(page.BoxOf("s")->Kind(), BoxKind::kBlock);
  // A box that still fits stays, with its focus item.
  EXPECT_EQ(page.BoxOf("a"), link);
}

}  // namespace
