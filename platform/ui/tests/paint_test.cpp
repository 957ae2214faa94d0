// The paint cycle: update areas, WM_ERASEBKGND, child windows drawing into
// their parent's surface clipped to their rectangle.
#include <gtest/gtest.h>

#include "testing/test_window.h"

using namespace ui_test;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

TEST(Paint, ChildDrawsIntoItsParentClippedToItsRectangle) {
  TestWindow parent(Painter(kRed));
  TestWindow child(Painter(kBlue), WS_CHILD | WS_VISIBLE, parent.hwnd, {10, 10, 30, 30});
  Drain();
  EXPECT_EQ(PixelOf(parent.hwnd, 5, 5), kRed);
  EXPECT_EQ(PixelOf(parent.hwnd, 15, 15), kBlue);
  EXPECT_EQ(PixelOf(parent.hwnd, 29, 29), kBlue);
  EXPECT_EQ(PixelOf(parent.hwnd, 30, 30), kRed);
  EXPECT_EQ(PixelOf(child.hwnd, 0, 0), kBlue);  // the child's DC starts at its own corner
  EXPECT_EQ(PixelOf(child.hwnd, 25, 25), CLR_INVALID);  // outside the child
}

TEST(Paint, ParentThatClipsChildrenLeavesThemAlone) {
  int childPaints = 0;
  TestWindow parent(Painter(kRed), WS_VISIBLE | WS_CLIPCHILDREN);
  TestWindow child(Painter(kBlue, &childPaints), WS_CHILD | WS_VISIBLE, parent.hwnd, {10, 10, 30, 30});
  Drain();
  childPaints = 0;
  InvalidateRect(parent.hwnd, nullptr, TRUE);
  Drain();
  EXPECT_EQ(childPaints, 0);
  EXPECT_EQ(PixelOf(parent.hwnd, 15, 15), kBlue);
  // Without the style the children are invalidated with their parent.
  SetWindowLongW(parent.hwnd, GWL_STYLE, WS_VISIBLE);
  InvalidateRect(parent.hwnd, nullptr, TRUE);
  Drain();
  EXPECT_EQ(childPaints, 1);
}

TEST(Paint, UpdateAreaIsTheUnionAndEraseComesFirst) {
  std::vector<UINT> seen;
  RECT painted{};
  TestWindow w([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_ERASEBKGND) seen.push_back(m);
    if (m == WM_PAINT) {
      seen.push_back(m);
      PAINTSTRUCT ps;
      BeginPaint(h, &ps);
      painted = ps.rcPaint;
      EXPECT_FALSE(ps.fErase);  // the default handling erased with the class brush
      EndPaint(h, &ps);
      return 0;
    }
    return DefWindowProcW(h, m, wp, lp);
  });
  Drain();
  seen.clear();
  RECT a{1, 2, 5, 6}, b{10, 3, 12, 8};
  InvalidateRect(w.hwnd, &a, FALSE);
  InvalidateRect(w.hwnd, &b, TRUE);
  EXPECT_TRUE(UpdateWindow(w.hwnd));  // paints at once, without the loop
  EXPECT_EQ(seen, (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
  EXPECT_EQ(painted.left, 1);
  EXPECT_EQ(painted.top, 2);
  EXPECT_EQ(painted.right, 12);
  EXPECT_EQ(painted.bottom, 8);
  RECT left;
  EXPECT_FALSE(GetUpdateRect(w.hwnd, &left, FALSE));
  seen.clear();
  Drain();
  EXPECT_TRUE(seen.empty());
}

TEST(Paint, HiddenWindowsGetNoPaint) {
  int paints = 0;
  TestWindow w(Painter(kRed, &paints), 0);
  InvalidateRect(w.hwnd, nullptr, TRUE);
  Drain();
  EXPECT_EQ(paints, 0);
  ShowWindow(w.hwnd, SW_SHOW);
  Drain();
  EXPECT_EQ(paints, 1);
}

TEST(Paint, MovingAChildRepaintsTheAreaItLeft) {
  RECT parentPaint{};
  int parentPaints = 0;
  TestWindow parent(Painter(kRed, &parentPaints, &parentPaint));
  TestWindow child(Painter(kBlue), WS_CHILD | WS_VISIBLE, parent.hwnd, {10, 10, 30, 30});
  Drain();
  parentPaints = 0;
  MoveWindow(child.hwnd, 50, 50, 20, 20, TRUE);
  Drain();
  EXPECT_EQ(parentPaints, 1);
  EXPECT_EQ(PixelOf(parent.hwnd, 15, 15), kRed);
  EXPECT_EQ(PixelOf(parent.hwnd, 55, 55), kBlue);
}

// What a window uncovers when it moves away or hides is drawn again,
// the siblings it lay over included (a picker over a dialog's labels).
TEST(Paint, MovingOrHidingAWindowRepaintsTheSiblingsItUncovers) {
  constexpr COLORREF kGreen = RGB(0, 255, 0);
  TestWindow parent(Painter(kRed));
  TestWindow label(Painter(kBlue), WS_CHILD | WS_VISIBLE, parent.hwnd, {10, 10, 30, 30});
  TestWindow cover(Painter(kGreen), WS_CHILD | WS_VISIBLE, parent.hwnd, {0, 0, 40, 40});
  Drain();
  ASSERT_EQ(PixelOf(parent.hwnd, 15, 15), kGreen);
  MoveWindow(cover.hwnd, 100, 100, 40, 40, TRUE);
  Drain();
  EXPECT_EQ(PixelOf(parent.hwnd, 15, 15), kBlue);
  EXPECT_EQ(PixelOf(parent.hwnd, 5, 5), kRed);
  EXPECT_EQ(PixelOf(parent.hwnd, 105, 105), kGreen);
  MoveWindow(cover.hwnd, 0, 0, 40, 40, TRUE);
  Drain();
  ASSERT_EQ(PixelOf(parent.hwnd, 15, 15), kGreen);
  ShowWindow(cover.hwnd, SW_HIDE);
  Drain();
  EXPECT_EQ(PixelOf(parent.hwnd, 15, 15), kBlue);
  EXPECT_EQ(PixelOf(parent.hwnd, 35, 35), kRed);
}

}  // namespace

namespace {

TEST(Scroll, PixelsAndChildrenMoveAndTheUncoveredBandIsInvalidated) {
  TestWindow parent([](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m != WM_PAINT) return DefWindowProcW(h, m, wp, lp);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    for (int y = ps.rcPaint.top; y < ps.rcPaint.bottom; ++y)
      for (int x = ps.rcPaint.left; x < ps.rcPaint.right; ++x) SetPixel(dc, x, y, RGB(x, y, 0));
    EndPaint(h, &ps);
    return 0;
  }, WS_VISIBLE | WS_CLIPCHILDREN, nullptr, {0, 24, 100, 124});
  TestWindow child([](HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(h, m, wp, lp); },
                   WS_CHILD | WS_VISIBLE, parent.hwnd, {40, 50, 60, 60});
  Drain();
  RECT update;
  EXPECT_EQ(ScrollWindowEx(parent.hwnd, 0, -10, nullptr, nullptr, nullptr, &update, SW_SCROLLCHILDREN), SIMPLEREGION);
  EXPECT_EQ(update.top, 90);
  EXPECT_EQ(update.bottom, 100);
  EXPECT_EQ(PixelOf(parent.hwnd, 5, 5), RGB(5, 15, 0));  // the row from 10 pixels lower
  RECT r;
  GetWindowRect(child.hwnd, &r);
  EXPECT_EQ(r.top, 24 + 40);
  RECT pending;
  ValidateRect(parent.hwnd, nullptr);  // the area the child left was invalidated by its move
  ScrollWindowEx(parent.hwnd, 0, 5, nullptr, nullptr, nullptr, nullptr, 0);
  EXPECT_FALSE(GetUpdateRect(parent.hwnd, &pending, FALSE));  // nothing without SW_INVALIDATE
  ScrollWindowEx(parent.hwnd, 3, 0, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
  EXPECT_TRUE(GetUpdateRect(parent.hwnd, &pending, FALSE));
  EXPECT_EQ(pending.left, 0);
  EXPECT_EQ(pending.right, 3);
}

// A child that keeps a sibling beside it whenever it moves (a list box and
// its spinner): after the scroll both stand where they stood, moved by the
// scroll once, whichever of them the scroll moves first.
TEST(Scroll, ChildrenThatMoveEachOtherAreEachMovedOnce) {
  for (const bool keeperOnTop : {true, false}) {
    SCOPED_TRACE(keeperOnTop ? "keeper moved first" : "kept one moved first");
    TestWindow parent([](HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(h, m, wp, lp); },
                      WS_VISIBLE, nullptr, {0, 24, 200, 224});
    HWND kept = nullptr;
    auto keepBeside = [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      if (m == WM_WINDOWPOSCHANGED && kept != nullptr) {
        RECT own{};
        GetWindowRect(h, &own);
        POINT at{own.right, own.top};
        ScreenToClient(GetParent(h), &at);
        SetWindowPos(kept, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return DefWindowProcW(h, m, wp, lp);
    };
    auto plain = [](HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(h, m, wp, lp); };
    std::unique_ptr<TestWindow> keeper, other;
    if (keeperOnTop) {
      other = std::make_unique<TestWindow>(plain, WS_CHILD | WS_VISIBLE, parent.hwnd, RECT{60, 50, 80, 60});
      keeper = std::make_unique<TestWindow>(keepBeside, WS_CHILD | WS_VISIBLE, parent.hwnd, RECT{20, 50, 60, 60});
    } else {
      keeper = std::make_unique<TestWindow>(keepBeside, WS_CHILD | WS_VISIBLE, parent.hwnd, RECT{20, 50, 60, 60});
      other = std::make_unique<TestWindow>(plain, WS_CHILD | WS_VISIBLE, parent.hwnd, RECT{60, 50, 80, 60});
    }
    kept = other->hwnd;
    ScrollWindowEx(parent.hwnd, 0, -30, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN);
    RECT moved{}, beside{};
    GetWindowRect(keeper->hwnd, &moved);
    GetWindowRect(other->hwnd, &beside);
    EXPECT_EQ(moved.top, 24 + 20);
    EXPECT_EQ(beside.top, 24 + 20);
    EXPECT_EQ(beside.left, moved.right);
  }
}

TEST(Scroll, AChildPartlyOutsideItsParentScrollsOnlyWhatIsOnTheSurface) {
  TestWindow parent(Painter(kRed), WS_VISIBLE, nullptr, {0, 24, 100, 124});
  // The child's top 20 rows lie above the parent, off the surface.
  TestWindow child(Painter(kBlue), WS_CHILD | WS_VISIBLE, parent.hwnd, {10, -20, 60, 40});
  Drain();
  ScrollWindowEx(child.hwnd, 0, 10, nullptr, nullptr, nullptr, nullptr, 0);
  // Rows whose source was off the surface keep what they showed; the others
  // come from 10 rows higher, all inside the child.
  for (int y = 0; y < 40; ++y) EXPECT_EQ(PixelOf(parent.hwnd, 30, y), kBlue) << "row " << y;
  EXPECT_EQ(PixelOf(parent.hwnd, 30, 40), kRed);
}

}  // namespace
