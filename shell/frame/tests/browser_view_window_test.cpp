// The view window in the main frame on the headless screen, with pages
// from the device's files: the keys and scroll requests that scroll a long
// page and the scroll bar that follows it, arrows that move the focus
// before they scroll, the rectangles focus items ask to see, the page's
// child controls (focus moves and reflected notifications), the painted
// offset and the view size kept equal to the client area.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "markup/document/document.h"
#include "markup/dom/focus_item.h"
#include "markup/dom/focus_manager.h"
#include "platform/screen/virtual_keys.h"
#include "platform/ui/commctrl/commctrl.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/edit/edit.h"
#include "platform/ui/windows.h"
#include "render/show_rect_message.h"
#include "render/window_view.h"
#include "shell/frame/browser_view_window.h"
#include "shell/frame/tests/frame_suite.h"
#include "testing/message_pump.h"

namespace {

// Two links at the top, a long text, and a third link far below them.
std::string LongDeck() {
  std::string deck = "<?xml version=\"1.0\"?><wml><card id=\"c\" title=\"Long\">"
                     "<p><a href=\"#one\">First</a></p><p><a href=\"#two\">Second</a></p>";
  for (int i = 0; i < 60; ++i) deck += "<p>Line " + std::to_string(i) + "</p>";
  deck += "<p><a href=\"#three\">Third</a></p>";
  for (int i = 0; i < 10; ++i) deck += "<p>Tail " + std::to_string(i) + "</p>";
  return deck + "</card></wml>";
}

const char kShortDeck[] = "<?xml version=\"1.0\"?><wml><card id=\"c\" title=\"Short\"><p>Short</p></card></wml>";

class BrowserViewWindowTest : public FrameSuite {
 protected:
  static void SetUpTestSuite() { StartFixtureServer(MARLIX_SOURCE_DIR "/shell/frame/tests/fixtures"); }

  // Opens the deck from the device's files and waits until it is painted.
  bool Open(const std::string& name, const std::string& deck) {
    m_device.WriteHost("\\" + name, deck);
    m_frame->Host().OpenUrl(u"file:///" + WideString(name.begin(), name.end()), false, 0);
    const bool done = PumpUntil([&] { return !m_frame->Host().IsLoading(); }, 10000);
    PumpFor(100);
    UpdateWindow(Window());
    return done;
  }
  BrowserViewWindow& View() { return m_frame->View(); }
  HWND Window() { return View().Window(); }
  POINT Offset() { return View().GetScrollOffset(); }
  SIZE Client() { return View().GetClientSize(); }
  std::int32_t PageHeight() { return View().View().GetContentHeight(); }
  std::int32_t MaxOffset() { return std::max(0, PageHeight() - Client().cy); }
  SCROLLINFO Bar(int bar) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(Window(), bar, &info);
    return info;
  }
  POINT EntryScroll() {
    std::int32_t x = -1, y = -1;
    m_frame->Host().GetEntryScroll(x, y);
    return POINT{x, y};
  }
  // Presses the key and runs what it posted; the arrow flag is read before
  // (a focus that moved asks for the focus keeper, which sets it again).
  LRESULT Key(UINT key) {
    const LRESULT used = SendMessageW(Window(), WM_KEYDOWN, key, 0);
    m_arrowNotConsumed = View().ArrowNotConsumed();
    PumpFor(30);
    UpdateWindow(Window());
    return used;
  }
  FocusRect Focused() {
    FocusItem* item = m_frame->Host().GetDocument()->GetFocusManager()->Current();
    return item != nullptr ? item->GetRect() : FocusRect{};
  }
  void ExpectOffsetEverywhere(std::int32_t y) {
    EXPECT_EQ(Offset().y, y);
    EXPECT_EQ(Bar(SB_VERT).nPos, y);
    EXPECT_EQ(EntryScroll().y, y);
  }

  bool m_arrowNotConsumed = true;
};

TEST_F(BrowserViewWindowTest, TheScrollBarFollowsThePageAndTheViewTheClientArea) {
  ASSERT_TRUE(Open("short.wml", kShortDeck));
  EXPECT_EQ(GetWindowLongW(Window(), GWL_STYLE) & WS_VSCROLL, 0);
  EXPECT_EQ(GetDlgCtrlID(Window()), BrowserViewWindow::kControlId);

  ASSERT_TRUE(Open("long.wml", LongDeck()));
  EXPECT_NE(GetWindowLongW(Window(), GWL_STYLE) & WS_VSCROLL, 0);
  const SCROLLINFO bar = Bar(SB_VERT);
  EXPECT_GT(PageHeight(), 2 * Client().cy);
  EXPECT_EQ(bar.nMax + 1, PageHeight());
  EXPECT_EQ(static_cast<std::int32_t>(bar.nPage), Client().cy);
  // The bar took its width from the view, which was laid out again for it;
  // the budget of size changes is whole again afterwards.
  EXPECT_EQ(View().View().GetViewWidth(), Client().cx);
  EXPECT_EQ(View().View().GetViewHeight(), Client().cy);
  EXPECT_EQ(View().ResizeBudget(), BrowserViewWindow::kResizeBudget);
  EXPECT_EQ(GetWindowLongW(Window(), GWL_STYLE) & WS_HSCROLL, 0);
  EXPECT_EQ(View().Scroller().LineStep().cy, BrowserViewWindow::kLineStep);
  EXPECT_EQ(View().Scroller().PageStep().cy, Client().cy);

  // Back to the short page: the bar goes and the view is as wide as the window.
  ASSERT_TRUE(Open("short.wml", kShortDeck));
  EXPECT_EQ(GetWindowLongW(Window(), GWL_STYLE) & WS_VSCROLL, 0);
  EXPECT_EQ(View().View().GetViewWidth(), Client().cx);
}

// A big page opened where the last one needed no bar: the bar takes its
// width before the page is laid out, not after a layout at the full width
// that the narrower view throws away.
TEST_F(BrowserViewWindowTest, ABigPageIsLaidOutOnceAtTheWidthTheScrollBarLeaves) {
  ASSERT_TRUE(Open("short.wml", kShortDeck));
  ASSERT_EQ(GetWindowLongW(Window(), GWL_STYLE) & WS_VSCROLL, 0);
  std::string deck = "<?xml version=\"1.0\"?><wml><card id=\"c\" title=\"Big\">";
  for (int i = 0; i < 1000; ++i) deck += "<p>Line <b>" + std::to_string(i) + "</b></p>";
  deck += "</card></wml>";
  const std::uint32_t before = View().View().GetLayoutCount();
  ASSERT_TRUE(Open("big.wml", deck));
  EXPECT_NE(GetWindowLongW(Window(), GWL_STYLE) & WS_VSCROLL, 0);
  EXPECT_EQ(View().View().GetViewWidth(), Client().cx);
  EXPECT_EQ(View().View().GetLayoutCount() - before, 1u);
  EXPECT_EQ(View().ResizeBudget(), BrowserViewWindow::kResizeBudget);
}

// Page Up and Down, Home and End, in one walk down and up the page; the
// view, the bar and the back/forward entry agree on each offset.
TEST_F(BrowserViewWindowTest, PageKeysScrollTheLongPage) {
  ASSERT_TRUE(Open("long.wml", LongDeck()));
  const std::int32_t page = Client().cy;
  const std::int32_t last = MaxOffset();
  ASSERT_GT(last, 2 * page);
  struct Step {
    UINT key;
    std::int32_t expected;
  };
  const Step steps[] = {{VK_NEXT, page}, {VK_NEXT, 2 * page}, {VK_END, last},     {VK_NEXT, last},
                        {VK_PRIOR, last - page}, {VK_HOME, 0}, {VK_PRIOR, 0}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.key);
    Key(step.key);
    ExpectOffsetEverywhere(step.expected);
    EXPECT_EQ(View().LastPaintedOffset().y, step.expected);
  }
}

TEST_F(BrowserViewWindowTest, ScrollRequestsMoveThePage) {
  ASSERT_TRUE(Open("long.wml", LongDeck()));
  const std::int32_t page = Client().cy;
  const std::int32_t line = BrowserViewWindow::kLineStep;
  const std::int32_t last = MaxOffset();
  struct Step {
    WORD code;
    std::int32_t expected;
  };
  const Step steps[] = {{SB_LINEDOWN, line},       {SB_LINEDOWN, 2 * line}, {SB_PAGEDOWN, 2 * line + page},
                        {SB_LINEUP, line + page},  {SB_PAGEUP, line},      {SB_PAGEUP, 0},
                        {SB_LINEUP, 0},            {SB_BOTTOM, last},      {SB_LINEDOWN, last},
                        {SB_ENDSCROLL, last},      {SB_TOP, 0}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.code);
    SendMessageW(Window(), WM_VSCROLL, MAKEWPARAM(step.code, 0), 0);
    ExpectOffsetEverywhere(step.expected);
  }
  // The thumb's position is read from the bar, which stands where the
  // page is (no drag moved it).
  SendMessageW(Window(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 300), 0);
  ExpectOffsetEverywhere(0);
}

// Down moves the focus from link to link; past the last one in view it
// scrolls a line, until the next link comes into view and takes the focus.
TEST_F(BrowserViewWindowTest, ArrowsMoveTheFocusBeforeTheyScrollALine) {
  ASSERT_TRUE(Open("long.wml", LongDeck()));
  EXPECT_EQ(Key(VK_DOWN), 1);
  const FocusRect first = Focused();
  EXPECT_EQ(Key(VK_DOWN), 1);
  const FocusRect second = Focused();
  EXPECT_GT(second.top, first.top);
  EXPECT_EQ(Offset().y, 0);
  EXPECT_FALSE(m_arrowNotConsumed);

  EXPECT_EQ(Key(VK_DOWN), 1);
  EXPECT_EQ(Focused().top, second.top);
  ExpectOffsetEverywhere(BrowserViewWindow::kLineStep);
  EXPECT_TRUE(m_arrowNotConsumed);

  // Line by line until the third link shows; it takes the focus with the
  // key that brought it into view, and is then shown whole.
  std::int32_t before = Offset().y;
  int presses = 0;
  while (Focused().top == second.top && presses++ < 100) {
    before = Offset().y;
    EXPECT_EQ(Key(VK_DOWN), 1);
  }
  const FocusRect third = Focused();
  ASSERT_GT(third.top, second.top);
  EXPECT_FALSE(m_arrowNotConsumed);
  EXPECT_GE(Offset().y, before + BrowserViewWindow::kLineStep);
  EXPECT_LE(third.bottom, Offset().y + Client().cy);

  // Up: the second link is out of view above, so the page scrolls a line
  // and the focus stays.
  const std::int32_t shown = Offset().y;
  EXPECT_EQ(Key(VK_UP), 1);
  EXPECT_EQ(Focused().top, third.top);
  ExpectOffsetEverywhere(shown - BrowserViewWindow::kLineStep);
  EXPECT_TRUE(m_arrowNotConsumed);
}

// 0x8068 with 32-bit halves: the rectangle comes into view by the least
// movement; one taller than the view shows its top.
TEST_F(BrowserViewWindowTest, AskedRectanglesComeIntoView) {
  ASSERT_TRUE(Open("long.wml", LongDeck()));
  const std::int32_t page = Client().cy;
  const std::int32_t last = MaxOffset();
  struct ShowCase {
    const char* name;
    std::int32_t from;  // the offset before
    RECT rect;
    std::int32_t expected;
  };
  const ShowCase cases[] = {
      {"in_view_stays", 0, RECT{0, 10, 50, 30}, 0},
      {"below_comes_to_the_bottom", 0, RECT{0, page + 40, 50, page + 60}, 60},
      {"above_comes_to_the_top", 200, RECT{0, 150, 50, 170}, 150},
      {"taller_than_the_view_shows_its_top", 0, RECT{0, 100, 50, 100 + 2 * page}, 100},
      {"beyond_the_page_stops_at_its_end", 0, RECT{0, 1 << 20, 50, (1 << 20) + 20}, last},
  };
  for (const ShowCase& c : cases) {
    SCOPED_TRACE(c.name);
    SendMessageW(Window(), WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    for (std::int32_t i = 0; i < c.from; i += BrowserViewWindow::kLineStep)
      SendMessageW(Window(), WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    ASSERT_EQ(Offset().y, c.from);
    const ShowRectParams params = PackShowRect(c.rect);
    SendMessageW(Window(), kMessageShowRect, params.wParam, params.lParam);
    ExpectOffsetEverywhere(c.expected);
  }
}

// A window whose messages are recorded: the page's child controls.
struct Recorded {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

std::vector<Recorded>& Log() {
  static std::vector<Recorded> log;
  return log;
}

constexpr LRESULT kChildAnswer = 0x5A5A;

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= OCM__BASE || message == WM_COMMAND) {
    Log().push_back({message, wParam, lParam});
    return kChildAnswer;
  }
  auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return CallWindowProcW(old, window, message, wParam, lParam);
}

HWND RecordingChild(HWND parent, const char16_t* className, int id) {
  HWND child = CreateWindowExW(0, className, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 80, 20, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  const LONG_PTR old = SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordingProc));
  SetWindowLongPtrW(child, GWLP_USERDATA, old);
  return child;
}

TEST_F(BrowserViewWindowTest, ChildNotificationsReturnToTheirControl) {
  ASSERT_TRUE(Open("short.wml", kShortDeck));
  const int id = 501;
  HWND button = RecordingChild(Window(), u"BUTTON", id);
  const auto from = reinterpret_cast<LPARAM>(button);
  NMHDR header{button, UINT_PTR(id), 0};
  DRAWITEMSTRUCT draw{ODT_BUTTON, UINT(id), 0, 0, 0, button, nullptr, RECT{}, 0};
  MEASUREITEMSTRUCT measure{ODT_LISTBOX, UINT(id), 0, 0, 0, 0};
  DELETEITEMSTRUCT removed{ODT_LISTBOX, UINT(id), 0, button, 0};
  COMPAREITEMSTRUCT compare{ODT_LISTBOX, UINT(id), button, 0, 0, 1, 0, 0};
  struct ReflectCase {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  const ReflectCase cases[] = {
      {WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), from},
      {WM_COMMAND, MAKEWPARAM(id, 0x0300), from},
      {WM_NOTIFY, WPARAM(id), reinterpret_cast<LPARAM>(&header)},
      {WM_CTLCOLORBTN, 0, from},
      {WM_CTLCOLOREDIT, 0, from},
      {WM_CTLCOLORLISTBOX, 0, from},
      {WM_CTLCOLORSTATIC, 0, from},
      {WM_DRAWITEM, WPARAM(id), reinterpret_cast<LPARAM>(&draw)},
      {WM_MEASUREITEM, WPARAM(id), reinterpret_cast<LPARAM>(&measure)},
      {WM_DELETEITEM, WPARAM(id), reinterpret_cast<LPARAM>(&removed)},
      {WM_COMPAREITEM, WPARAM(id), reinterpret_cast<LPARAM>(&compare)},
      {WM_VKEYTOITEM, MAKEWPARAM(VK_DOWN, 0), from},
      {WM_CHARTOITEM, MAKEWPARAM('a', 0), from},
      {WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), from},
      {WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), from},
  };
  for (const ReflectCase& c : cases) {
    SCOPED_TRACE(c.message);
    Log().clear();
    const LRESULT answer = SendMessageW(Window(), c.message, c.wParam, c.lParam);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].message, c.message + 0x2000);
    EXPECT_EQ(Log()[0].wParam, c.wParam);
    EXPECT_EQ(Log()[0].lParam, c.lParam);
    // The control's answer is the parent's, where the message has one.
    if (c.message >= WM_CTLCOLORMSGBOX && c.message <= WM_CTLCOLORSTATIC) {
      EXPECT_EQ(answer, kChildAnswer);
    }
  }
  EXPECT_EQ(Offset().y, 0);  // a control's scroll request is not the page's

  // A click on the button: its own notification comes back to it.
  Log().clear();
  CallWindowProcW(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(button, GWLP_USERDATA)), button, BM_CLICK, 0, 0);
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ(Log()[0].message, OCM_COMMAND);
  EXPECT_EQ(Log()[0].wParam, MAKEWPARAM(id, BN_CLICKED));

  // A selection change is posted back as the plain command.
  Log().clear();
  SendMessageW(Window(), WM_COMMAND, MAKEWPARAM(id, 1), from);
  EXPECT_TRUE(Log().empty());
  PumpFor(30);
  const auto commands = std::count_if(Log().begin(), Log().end(), [](const Recorded& r) {
    return r.message == WM_COMMAND && r.wParam == MAKEWPARAM(501, 1);
  });
  EXPECT_EQ(commands, 1);

  // The button asks for its colours when it paints: the request comes
  // back to it.
  Log().clear();
  InvalidateRect(button, nullptr, TRUE);
  UpdateWindow(button);
  EXPECT_TRUE(std::any_of(Log().begin(), Log().end(), [&](const Recorded& r) {
    return r.message == OCM_CTLCOLORBTN && r.lParam == from;
  }));

  // Handles that are no child of the view, and menu commands, go nowhere.
  Log().clear();
  SendMessageW(Window(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(m_frame->Window()));
  SendMessageW(Window(), WM_COMMAND, MAKEWPARAM(id, 1), 0);
  DestroyWindow(button);
  SendMessageW(Window(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), from);
  PumpFor(30);
  EXPECT_TRUE(Log().empty());
}

// Two edit fields on the page: a request for the next control moves the
// focus between them, unless the arrow before it was left to scrolling,
// when it becomes a key for the page.
TEST_F(BrowserViewWindowTest, NextControlRequestsMoveTheFocusOrTheKeys) {
  ASSERT_TRUE(Open("long.wml", LongDeck()));
  HWND first = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 0, 80, 20,
                               Window(), reinterpret_cast<HMENU>(INT_PTR(501)), nullptr, nullptr);
  HWND second = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 30, 80, 20,
                                Window(), reinterpret_cast<HMENU>(INT_PTR(502)), nullptr, nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Focus order is the order of the children: after the view's own focus
  // keeper, the fields as they come on the page.
  for (HWND field : {first, second})
    SetWindowPos(field, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  auto postedKey = [&]() -> UINT {
    MSG msg;
    return PeekMessageW(&msg, Window(), WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE) ? UINT(msg.wParam) : 0;
  };
  struct NextCase {
    const char* name;
    bool afterUsedArrow;  // the page used the arrow before
    WPARAM wParam;
    LPARAM lParam;
    HWND focusBefore;
    HWND focusAfter;
    UINT key;  // posted to the page, or 0
  };
  const NextCase cases[] = {
      {"next_control", true, 0, 0, first, second, 0},
      {"previous_control", true, 1, 0, second, first, 0},
      {"named_control", true, reinterpret_cast<WPARAM>(second), 1, first, second, 0},
      {"next_after_scrolling_is_down", false, 0, 0, first, first, VK_DOWN},
      {"named_after_scrolling_is_up", false, 0, 1, first, first, VK_UP},
      {"named_control_after_scrolling", false, reinterpret_cast<WPARAM>(second), 1, first, second, 0},
  };
  for (const NextCase& c : cases) {
    SCOPED_TRACE(c.name);
    PumpFor(30);
    // At the top a link before the focused one takes Up (after two Downs
    // at the latest): the page used the arrow. At the end of the page, with
    // the links above out of view, Down is left to scrolling (the second
    // time at the latest).
    SendMessageW(Window(), WM_VSCROLL, MAKEWPARAM(c.afterUsedArrow ? SB_TOP : SB_BOTTOM, 0), 0);
    UpdateWindow(Window());
    SendMessageW(Window(), WM_KEYDOWN, VK_DOWN, 0);
    SendMessageW(Window(), WM_KEYDOWN, VK_DOWN, 0);
    if (c.afterUsedArrow) SendMessageW(Window(), WM_KEYDOWN, VK_UP, 0);
    ASSERT_EQ(View().ArrowNotConsumed(), !c.afterUsedArrow);
    // The focus moved by the arrow posts requests of its own: the one sent
    // here comes first.
    SetFocus(c.focusBefore);
    while (postedKey() != 0) {
    }
    SendMessageW(Window(), WM_NEXTDLGCTL, c.wParam, c.lParam);
    EXPECT_EQ(GetFocus(), c.focusAfter);
    EXPECT_EQ(postedKey(), c.key);
    EXPECT_TRUE(View().ArrowNotConsumed());
  }
}

// The window grows narrower and wider again over a short page: the view,
// the back buffer and the scroll range follow, and no bar shows.
TEST_F(BrowserViewWindowTest, ResizingAShortPageKeepsTheViewAtTheClientSize) {
  ASSERT_TRUE(Open("short.wml", kShortDeck));
  RECT rect{};
  GetClientRect(m_frame->Window(), &rect);
  for (const int width : {static_cast<int>(rect.right) - 40, static_cast<int>(rect.right)}) {
    SCOPED_TRACE(width);
    SetWindowPos(Window(), nullptr, 0, 0, width, rect.bottom, SWP_NOZORDER | SWP_NOMOVE);
    PumpFor(30);
    EXPECT_EQ(Client().cx, width);
    EXPECT_EQ(View().View().GetViewWidth(), width);
    EXPECT_EQ(View().Scroller().PageSize().cx, width);
    EXPECT_EQ(GetWindowLongW(Window(), GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0);
  }
}

// Page sizes that make scroll bars come or go change the client area; the
// view follows it through a bounded number of layouts (each layout of this
// long page sets its page size again), and the budget is whole afterwards.
// A page that grows past the window settles with the view at the client
// size; one that shrinks inside it spends a layout on the bars going, and
// the bound leaves the view's height one bar short of the client.
TEST_F(BrowserViewWindowTest, PageSizesThatMoveTheBarsAreFollowedABoundedNumberOfTimes) {
  ASSERT_TRUE(Open("long.wml", LongDeck()));
  RECT frame{};
  GetClientRect(m_frame->Window(), &frame);
  const std::int32_t bar = GetSystemMetrics(SM_CXVSCROLL);
  struct SizeCase {
    const char* name;
    SIZE page;
    bool settles;
  };
  const SizeCase cases[] = {
      {"wider_and_taller", SIZE{frame.right + 50, 4000}, true},
      {"as_wide_as_the_window_without_a_bar", SIZE{frame.right, 4000}, true},
      {"within_the_window", SIZE{10, 10}, false},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    View().SetPageSize(c.page.cx, c.page.cy);
    PumpFor(20);
    EXPECT_EQ(View().ResizeBudget(), BrowserViewWindow::kResizeBudget);
    EXPECT_EQ(View().View().GetViewWidth(), Client().cx);
    EXPECT_EQ(View().View().GetViewHeight(), Client().cy - (c.settles ? 0 : bar));
    // The page's own layout has the last word on the scroll range.
    EXPECT_EQ(View().Scroller().PageSize().cy, PageHeight());
  }
}

// The back buffer is painted again only when the offset moved or all was
// invalidated; the window shows the page at its offset.
TEST_F(BrowserViewWindowTest, PaintingFollowsTheOffset) {
  ASSERT_TRUE(Open("long.wml", LongDeck()));
  EXPECT_EQ(View().LastPaintedOffset().y, 0);
  View().InvalidateAll();
  EXPECT_EQ(View().LastPaintedOffset().y, -1);
  UpdateWindow(Window());
  EXPECT_EQ(View().LastPaintedOffset().y, 0);
  Key(VK_NEXT);
  EXPECT_EQ(View().LastPaintedOffset().y, Client().cy);
  // What the window shows is the back buffer.
  HDC window = GetDC(Window());
  HDC buffer = View().View().GetMemoryDC();
  int differing = 0;
  for (int y = 0; y < Client().cy; y += 7)
    for (int x = 0; x < Client().cx; x += 5) differing += GetPixel(window, x, y) != GetPixel(buffer, x, y);
  ReleaseDC(Window(), window);
  EXPECT_EQ(differing, 0);
}

}  // namespace
