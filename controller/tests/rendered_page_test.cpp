// Real pages from the local server through the controller into the real
// window view: laid out, painted and shown, restyled when a linked sheet
// arrives, and navigated by the keys and by a tap.
#include <gtest/gtest.h>

#include "controller/tests/hosted_view_test.h"
#include "controller/tests/test_host.h"
#include "markup/dom/node_tree.h"
#include "platform/screen/virtual_keys.h"
#include "render/render_box.h"
#include "render/view_snapshot.h"

namespace {

class RenderedPageTest : public HostedViewTest {
 protected:
  Node* Find(const char* id) {
    NodeTree* tree = host_->GetDocument()->GetNodeTree();
    return tree != nullptr ? tree->FindById(Wide(id)) : nullptr;
  }
  // Pumps until the page's linked sheet has been applied.
  bool WaitForBoxes() {
    return PumpUntil([&] { return Find("later") != nullptr && BoxOf(Find("later")) != nullptr &&
                                  BoxOf(Find("later"))->Kind() == BoxKind::kBlock; });
  }
};

TEST_F(RenderedPageTest, APageIsLaidOutPaintedAndRestyledByItsLinkedSheet) {
  ASSERT_TRUE(Load("/rendered.xhtml"));
  ASSERT_TRUE(WaitForBoxes());
  // The sheet came after the first layout: the restyle that keeps boxes
  // still drops the box whose display became none.
  EXPECT_EQ(BoxOf(Find("gone")), nullptr);
  ASSERT_NE(BoxOf(Find("text")), nullptr);
  EXPECT_GT(View().GetContentHeight(), 0);
  View().Window().PaintNow();
  const ViewPixels pixels = CaptureView(View());
  ASSERT_FALSE(pixels.pixels.empty());
  bool blue = false;
  for (std::uint32_t p : pixels.pixels) blue = blue || p == 0x0000FF;
  EXPECT_TRUE(blue) << "the text the sheet made blue is painted";
}

TEST_F(RenderedPageTest, TheKeysFocusALinkAndEnterFollowsIt) {
  ASSERT_TRUE(Load("/rendered.xhtml"));
  ASSERT_TRUE(WaitForBoxes());
  View().Window().PaintNow();
  EXPECT_EQ(View().Window().OnKeyDown(VK_DOWN), 1);
  EXPECT_TRUE(Find("next")->IsFocused());
  const int ended = host_->Count("LoadEnded");
  EXPECT_EQ(View().Window().OnKeyDown(VK_RETURN), 1);
  ASSERT_TRUE(WaitForLoadEnded(ended));
  EXPECT_EQ(CurrentUrl(), UrlOf("/next.xhtml"));
  ASSERT_NE(Find("head"), nullptr);
  EXPECT_NE(BoxOf(Find("head")), nullptr);
}

TEST_F(RenderedPageTest, ATappedLinkOpensAfterItsDelay) {
  ASSERT_TRUE(Load("/rendered.xhtml"));
  ASSERT_TRUE(WaitForBoxes());
  View().Window().PaintNow();
  const RECT link = BoxOf(Find("next"))->GetRect();
  HWND window = View().GetHostWindow();
  const LPARAM at = MAKELPARAM(WORD(link.left + 2), WORD(link.top + 2));
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(window, WM_LBUTTONUP, 0, at);
  EXPECT_TRUE(Find("next")->IsFocused());
  ASSERT_TRUE(PumpUntil([&] { return CurrentUrl() == UrlOf("/next.xhtml") && Find("head") != nullptr; }));
}

}  // namespace
