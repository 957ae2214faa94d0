// Pages whose style sheets and pictures arrive after the first layout, in
// the real window view: a restyle that drops a box takes its subtree with
// it, nothing is painted before the new tree is laid out, find in page
// sees only what is laid out, control windows follow their boxes (or hide)
// after every layout, and fields keep their text through it all.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "controller/tests/hosted_view_test.h"
#include "controller/tests/test_host.h"
#include "forms/controls/native_control_base.h"
#include "forms/nodes/form_control_node.h"
#include "markup/dom/node_tree.h"
#include "platform/screen/virtual_keys.h"
#include "platform/ui/edit/edit.h"
#include "render/inline_box.h"
#include "render/replaced_box.h"
#include "render/view_snapshot.h"
#include "testing/scripted_screen.h"
#include "testing/snapshot_pixels.h"

namespace {

class LateResourcesTest : public HostedViewTest {
 protected:
  Node* Find(const char* id) { return FindNode(id); }
  NativeControlBase* ControlOf(const char* id) {
    auto* node = dynamic_cast<FormControlNode*>(Find(id));
    return node != nullptr ? dynamic_cast<NativeControlBase*>(node->GetNativeControl()) : nullptr;
  }
  HWND WindowOf(const char* id) {
    NativeControlBase* control = ControlOf(id);
    return control != nullptr ? control->GetWindowHandle() : nullptr;
  }
  static std::string TextOf(HWND window) {
    char16_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return platform::ToUtf8(text);
  }
  // The window's rectangle in its host's client area.
  static RECT InHost(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }
  std::string Folder() {
    const std::string folder = device_.Root() + "/shots";
    std::filesystem::create_directories(folder);
    return folder;
  }
};

// A sheet that comes after the first layout hides a paragraph with a link
// and a field: their boxes go with the paragraph's, the field's window
// leaves the screen, and the keys and find in page pass over them.
TEST_F(LateResourcesTest, ALateSheetThatHidesAParagraphTakesItsLinkAndFieldAlong) {
  host_->OpenUrl(Wide(UrlOf("/late_hide.xhtml")), false, 0);
  ASSERT_TRUE(PumpUntil([&] { return WindowOf("field") != nullptr; }));
  HWND field = WindowOf("field");
  ASSERT_TRUE(PumpUntil([&] { return Find("doomed") != nullptr && BoxOf(Find("doomed")) == nullptr; }));
  View().Window().PaintNow();
  EXPECT_FALSE(IsWindow(field) && IsWindowVisible(field)) << "the hidden field's window stays over the page";

  EXPECT_EQ(View().Window().OnKeyDown(VK_DOWN), 1);
  EXPECT_FALSE(Find("inner")->IsFocused());
  EXPECT_TRUE(Find("after")->IsFocused());

  EXPECT_EQ(View().FindText(u"inner link", false, false, false), 0);
  EXPECT_EQ(View().FindText(u"Still here", false, false, false), 1);
}

// A page read from a file takes its local sheet before anything is shown:
// every paragraph becomes inline, one disappears, and what is painted is
// the new tree laid out, never the boxes of the old one.
TEST_F(LateResourcesTest, ALocalSheetThatChangesEveryParagraphIsLaidOutBeforeItIsPainted) {
  device_.WriteHost("\\pages\\inline.xhtml",
                    "<?xml version=\"1.0\"?><html><head>"
                    "<link rel=\"stylesheet\" type=\"text/css\" href=\"inline.css\"/></head>"
                    "<body><p class=\"gone\">Hidden words</p><p id=\"first\">First words</p>"
                    "<p id=\"second\">Second <a id=\"link\" href=\"x.xhtml\">link</a></p></body></html>");
  device_.WriteHost("\\pages\\inline.css", "p { display: inline } .gone { display: none }\n");
  host_->OpenUrl(u"file:///pages/inline.xhtml", false, 0);
  ASSERT_TRUE(PumpUntil([&] { return host_->Count("DocumentReady") == 1 && Find("second") != nullptr; }));
  View().Window().PaintNow();

  for (const char* id : {"first", "second"}) {
    SCOPED_TRACE(id);
    auto* box = dynamic_cast<InlineBox*>(BoxOf(Find(id)));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Kind(), BoxKind::kInline);
    RECT bounds{};
    ASSERT_TRUE(box->GetPiecesBounds(bounds)) << "the inline paragraph was never laid out";
    EXPECT_GT(bounds.right - bounds.left, 0);
  }
  EXPECT_EQ(View().FindText(u"Hidden", false, false, false), 0);
  EXPECT_EQ(View().FindText(u"Second", false, false, false), 1);
  EXPECT_EQ(View().Window().OnKeyDown(VK_DOWN), 1);
  EXPECT_TRUE(Find("link")->IsFocused());
}

// Four pictures of 200 x 80 arrive after the first layout and push the form
// below the part in view: the controls follow their boxes there instead of
// staying over the pictures, and the fields keep the text typed before.
TEST_F(LateResourcesTest, ControlsFollowTheirBoxesWhenLatePicturesPushThemDown) {
  host_->OpenUrl(Wide(UrlOf("/late_pictures.xhtml")), false, 0);
  ASSERT_TRUE(PumpUntil([&] { return WindowOf("loose") != nullptr && WindowOf("send") != nullptr; }));
  HWND loose = WindowOf("loose");
  // A field without a name or form shows its initial value and keeps what
  // the user adds to it.
  EXPECT_EQ(TextOf(loose), "start");
  SendMessageW(loose, EM_SETSEL, 5, 5);
  for (char16_t c : u"ed") {
    if (c != 0) SendMessageW(loose, WM_CHAR, c, 0);
  }
  EXPECT_EQ(TextOf(loose), "started");

  // A picture laid out at its own size, no longer as its alternative text.
  auto loaded = [&](const char* id) {
    auto* box = dynamic_cast<ReplacedBox*>(BoxOf(Find(id)));
    if (box == nullptr) return false;
    const RECT placed = box->GetPlacedRect();
    return placed.right - placed.left == 200 && placed.bottom - placed.top == 80;
  };
  ASSERT_TRUE(PumpUntil([&] { return loaded("p1") && loaded("p2") && loaded("p3") && loaded("p4"); }, 10000));
  ASSERT_TRUE(PumpUntil([&] { return host_->Count("LoadEnded") > 0; }));
  View().Window().PaintNow();
  EXPECT_EQ(TextOf(WindowOf("loose")), "started");

  const char* const controls[] = {"loose", "name", "area", "send"};
  // Each control window stands where its box is, or is hidden when the box
  // lies outside the part in view; the screen differs from the page's own
  // painting only inside the windows shown.
  auto check = [&](const std::string& shot) {
    const RECT& visible = View().GetVisibleRect();
    std::vector<RECT> shown;
    for (const char* id : controls) {
      SCOPED_TRACE(id);
      auto* box = dynamic_cast<ReplacedBox*>(BoxOf(Find(id)));
      ASSERT_NE(box, nullptr);
      const RECT placed = box->GetPlacedRect();
      RECT inView{};
      const bool visibleBox = IntersectRect(&inView, &placed, &visible) != 0;
      HWND window = WindowOf(id);
      ASSERT_NE(window, nullptr);
      EXPECT_EQ(IsWindowVisible(window) != 0, visibleBox);
      if (!visibleBox) continue;
      const RECT at = InHost(window);
      EXPECT_EQ(at.left, placed.left - visible.left);
      EXPECT_EQ(at.top, placed.top - visible.top);
      shown.push_back(at);
    }
    ASSERT_TRUE(PlayScript({}, shot));
    platform::Picture screen;
    ASSERT_TRUE(ReadSnapshot(shot, screen));
    const ViewPixels page = CaptureView(View());
    ASSERT_EQ(page.width, screen.width);
    std::set<std::size_t> drawn;
    for (int y = 0; y < page.height && y < screen.height; ++y) {
      for (int x = 0; x < page.width; ++x) {
        const std::size_t at = std::size_t(y) * std::size_t(page.width) + std::size_t(x);
        if ((screen.pixels[at] & 0xFFFFFF) == page.pixels[at]) continue;
        bool inside = false;
        for (std::size_t i = 0; i < shown.size(); ++i) {
          const RECT& r = shown[i];
          if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
            inside = true;
            drawn.insert(i);
          }
        }
        ASSERT_TRUE(inside) << "something is drawn over the page at " << x << "," << y;
      }
    }
    EXPECT_EQ(drawn.size(), shown.size()) << "a control shown is not on the screen";
  };
  check(Folder() + "/top.png");
  // The form lies below the pictures, out of view until the page scrolls.
  ASSERT_FALSE(IsWindowVisible(WindowOf("send")));
  View().Window().OnKeyDown(VK_END);
  View().Window().PaintNow();
  ASSERT_TRUE(IsWindowVisible(WindowOf("send")));
  check(Folder() + "/bottom.png");
}

}  // namespace
