// mx-page lays a page out as the browser does: the box tree it prints is
// the one the main frame's view holds for the same page, for a page with
// pictures and a form that is long enough to take a scroll bar, upright and
// on the handset's side.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "loading/settings/settings_store.h"
#include "markup/document/document.h"
#include "markup/dom/node_tree.h"
#include "platform/screen/screen.h"
#include "platform/ui/windows.h"
#include "render/box_dump.h"
#include "shell/frame/main_frame.h"
#include "shell/settings/registry_store.h"
#include "testing/message_pump.h"
#include "testing/peer_process.h"
#include "testing/scoped_env.h"
#include "testing/temp_device.h"

namespace {

const char kPage[] =
    "<?xml version=\"1.0\"?><html><head><title>Form</title></head><body>"
    "<p><img src=\"green.png\" alt=\"green\"/> beside the picture</p>"
    "<form action=\"/send\"><p>Name <input type=\"text\" name=\"q\" value=\"query\"/></p>"
    "<p><textarea name=\"t\" rows=\"3\" cols=\"10\">text</textarea></p>"
    "<p><select name=\"s\"><option>one</option><option>two</option></select>"
    "<input type=\"checkbox\" name=\"c\"/><input type=\"submit\" value=\"Go\"/></p></form>"
    "<p>A long tail of text that needs more than one screen, so that the view takes a scroll bar "
    "and lays the page out again at the width it leaves. A long tail of text that needs more than "
    "one screen. A long tail of text that needs more than one screen. A long tail of text that "
    "needs more than one screen. A long tail of text that needs more than one screen.</p>"
    "<p>A long tail of text that needs more than one screen. A long tail of text that needs more "
    "than one screen. A long tail of text that needs more than one screen.</p></body></html>";

class BrowserGeometryTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    platform::ScreenOptions options;
    options.landscape = GetParam();
    std::string error;
    auto screen = platform::CreateHeadlessScreen(options, &error);
    ASSERT_NE(screen, nullptr) << error;
    platform::AttachScreen(std::move(screen));
    m_device.WriteHost("\\site\\page.xhtml", kPage);
    ASSERT_EQ(RunCommand({"sh", "-c", "ppmmake rgb:00/80/00 100 40 | pnmtopng > " +
                                          m_device.Host("\\site\\green.png").string()}),
              0)
        << "netpbm is missing";
    SettingsStore::Instance().LoadDefaults();
  }
  void TearDown() override { platform::DetachScreen(); }

  // The box tree of the page as the main frame shows it.
  std::string BrowserBoxes() {
    RegistryStore registry;
    MainFrame frame(registry);
    if (frame.Create() == nullptr) return "no frame";
    ShowWindow(frame.Window(), SW_SHOW);
    frame.Host().OpenUrl(u"file:///site/page.xhtml", false, 0);
    PumpUntil([&] { return !frame.Host().IsLoading(); }, 20000);
    PumpFor(200);
    NodeTree* tree = frame.Host().GetDocument()->GetNodeTree();
    std::string boxes = tree != nullptr && tree->GetRoot() != nullptr ? DumpBoxTree(*tree->GetRoot()) : "";
    DestroyWindow(frame.Window());
    PumpFor(50);
    return boxes;
  }

  TempDevice m_device;
};

TEST_P(BrowserGeometryTest, MxPageBoxesAreTheBrowsersBoxes) {
  const std::string browser = BrowserBoxes();
  ASSERT_NE(browser.find("ControlBox input"), std::string::npos) << browser;
  ASSERT_NE(browser.find("ImageBox img [0,0 100x40]"), std::string::npos) << browser;

  ScopedEnv env;
  env.Set("MARLIX_ROOT", m_device.Root());
  std::string output;
  ASSERT_EQ(RunCommand({MX_PAGE, "--no-times", "--boxes", "--width", GetParam() ? "320" : "240",
                        m_device.Host("\\site\\page.xhtml").string()},
                       "", &output),
            0)
      << output;
  const std::size_t boxes = output.find("RootBox ");
  ASSERT_NE(boxes, std::string::npos) << output;
  EXPECT_EQ(output.substr(boxes), browser);
}

INSTANTIATE_TEST_SUITE_P(Screens, BrowserGeometryTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Landscape" : "Upright");
                         });

}  // namespace
