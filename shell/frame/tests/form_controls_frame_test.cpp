// Forms in the running browser: the page's fields are native windows in the
// view window, the handset keys move between them and type into them, and
// what the user typed is what the server gets when the form is sent.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/text/text_conversion.h"
#include "forms/controls/select_control.h"
#include "forms/nodes/select_node.h"
#include "markup/document/document.h"
#include "markup/dom/node_tree.h"
#include "platform/ui/controls/listbox.h"
#include "platform/ui/shellbar/menu_bar.h"
#include "shell/frame/tests/frame_suite.h"
#include "testing/request_log.h"
#include "testing/snapshot_pixels.h"

namespace {

std::string LogPath() {
  return (std::filesystem::temp_directory_path() / ("marlix-form-controls-" + std::to_string(getpid()) + ".log"))
      .string();
}

class FormControlsFrameTest : public FrameSuite {
 protected:
  static void SetUpTestSuite() {
    StartSuitePeer([](PeerProcess& peer) {
      return peer.StartServer({Python(), PeerScript("tasks_peer.py"),
                               std::string(MARLIX_SOURCE_DIR) + "/controller/tests/fixtures", LogPath()});
    });
  }
  static void TearDownTestSuite() {
    FrameSuite::TearDownTestSuite();
    std::filesystem::remove(LogPath());
  }
  void SetUp() override {
    std::ofstream(LogPath(), std::ios::trunc).close();
    FrameSuite::SetUp();
  }
  bool Open(const std::string& path) {
    m_frame->Host().OpenUrl(platform::ToWide(Url(path)), false, 0);
    const bool done = PumpUntil([&] { return !m_frame->Host().IsLoading() && LoggedBodies().size() >= 1; }, 10000);
    PumpFor(200);
    return done;
  }
  // The shown page's first select, null before it has its control.
  SelectNode* ShownSelect() {
    Document* document = m_frame->Host().GetDocument();
    NodeTree* tree = document != nullptr ? document->GetNodeTree() : nullptr;
    SelectNode* found = nullptr;
    if (tree != nullptr) {
      ForEachNode(tree->GetRoot(), [&](Node* node) {
        if (found == nullptr) found = dynamic_cast<SelectNode*>(node);
      });
    }
    return found != nullptr && found->GetNativeControl() != nullptr ? found : nullptr;
  }
  static std::string Snapshot(const char* name) {
    return (std::filesystem::temp_directory_path() /
            ("marlix-select-" + std::string(name) + "-" + std::to_string(getpid()) + ".png"))
        .string();
  }
  // Plays the script and waits until it has written the snapshot.
  static bool PlayUntilSnapshot(const std::vector<std::string>& script, const std::string& snapshot) {
    platform::DetachScreen();
    return PlayScript(script, snapshot, 10000) && (PumpFor(50), true);
  }
  // Method, path and body of every request the server got.
  static std::vector<std::string> LoggedBodies() {
    std::vector<std::string> requests;
    for (const ServerRequest& request : ReadRequestLog(LogPath())) {
      requests.push_back(request.method + " " + request.path + " " + request.body);
    }
    return requests;
  }
};

TEST_F(FormControlsFrameTest, KeysTypeIntoAFieldAndTheSubmitButtonSendsIt) {
  ASSERT_TRUE(Open("tasks/form.xhtml"));
  // Down to the text field (the caret at its start) and type; Down past the
  // check box and the select to the submit button, which Enter pushes.
  platform::DetachScreen();
  ScriptedScreen keys({"key DOWN", "text typed", "key DOWN", "key DOWN", "key DOWN", "key ENTER"});
  ASSERT_TRUE(PumpUntil([] { return LoggedBodies().size() >= 2; }, 10000));
  const std::vector<std::string> requests = LoggedBodies();
  EXPECT_EQ(requests[1], "POST /tasks/two.wml name=typednew+val&c=on&s=2&go=Go");
}

RECT ScreenRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

void ExpectBeside(const RECT& list, const RECT& spinner) {
  EXPECT_EQ(spinner.left, list.right);
  EXPECT_EQ(spinner.top, list.top);
  EXPECT_EQ(spinner.bottom, list.bottom);
  EXPECT_GT(spinner.right, spinner.left);
}

TEST_F(FormControlsFrameTest, RightChoosesTheNextOptionAndTheFormSendsIt) {
  ASSERT_TRUE(Open("tasks/select.xhtml"));
  platform::DetachScreen();
  ScriptedScreen keys({"key DOWN", "key RIGHT", "key RIGHT", "key DOWN", "key ENTER"});
  ASSERT_TRUE(PumpUntil([] { return LoggedBodies().size() >= 2; }, 10000));
  EXPECT_EQ(LoggedBodies()[1], "POST /tasks/two.wml s=3&go=Go");
}

TEST_F(FormControlsFrameTest, ChoosingAnOptionRunsItsOnpickTask) {
  ASSERT_TRUE(Open("tasks/pick.wml"));
  platform::DetachScreen();
  ScriptedScreen keys({"key DOWN", "key RIGHT"});
  ASSERT_TRUE(PumpUntil([] { return LoggedBodies().size() >= 2; }, 10000));
  EXPECT_EQ(LoggedBodies()[1], "GET /tasks/two.wml ");
}

// The list and its spinner are drawn where the select's box is; a tap on the
// spinner's right arrow chooses the next option, and both windows scroll
// with the page, the spinner staying beside the list.
TEST_F(FormControlsFrameTest, TheSpinnerIsDrawnBesideTheListChoosesAndScrollsWithThePage) {
  ASSERT_TRUE(Open("tasks/select.xhtml"));
  SelectNode* select = ShownSelect();
  ASSERT_NE(select, nullptr);
  auto* control = dynamic_cast<SelectControl*>(select->GetNativeControl());
  ASSERT_NE(control, nullptr);
  HWND list = control->GetWindowHandle();
  HWND spinner = control->GetSpinner();
  HWND view = m_frame->View().Window();
  ASSERT_NE(spinner, nullptr);
  EXPECT_EQ(GetParent(list), view);
  EXPECT_EQ(GetParent(spinner), view);
  const RECT listRect = ScreenRect(list);
  const RECT spinnerRect = ScreenRect(spinner);
  ExpectBeside(listRect, spinnerRect);
  EXPECT_EQ(platform::ToUtf8(select->GetCurrentValue()), "1");

  const std::string shown = Snapshot("shown");
  const int tapX = spinnerRect.right - 3, tapY = (spinnerRect.top + spinnerRect.bottom) / 2;
  ASSERT_TRUE(PlayUntilSnapshot({"tap " + std::to_string(tapX) + " " + std::to_string(tapY)}, shown));
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(platform::ToUtf8(select->GetCurrentValue()), "2");
  const std::size_t area = std::size_t(spinnerRect.right - spinnerRect.left) * (spinnerRect.bottom - spinnerRect.top);
  EXPECT_GT(CountSnapshotPixelsIn(shown, GetSysColor(COLOR_HIGHLIGHT), listRect), 0u);
  EXPECT_GT(CountSnapshotPixelsIn(shown, GetSysColor(COLOR_3DFACE), spinnerRect), area / 3);

  // Scrolled by lines, both move up together.
  for (int i = 0; i < 2; ++i) {
    SendMessageW(view, WM_VSCROLL, SB_LINEDOWN, 0);
    PumpFor(30);
  }
  const LONG moved = m_frame->View().GetScrollOffset().y;
  ASSERT_GT(moved, 0);
  RECT listAfter = listRect, spinnerAfter = spinnerRect;
  OffsetRect(&listAfter, 0, -moved);
  OffsetRect(&spinnerAfter, 0, -moved);
  EXPECT_EQ(ScreenRect(list).top, listAfter.top);
  EXPECT_EQ(ScreenRect(spinner).top, spinnerAfter.top);
  ExpectBeside(ScreenRect(list), ScreenRect(spinner));
  const std::string scrolled = Snapshot("scrolled");
  ASSERT_TRUE(PlayUntilSnapshot({}, scrolled));
  RECT clipped = listAfter;
  clipped.top = std::max(clipped.top, ScreenRect(view).top);
  EXPECT_GT(CountSnapshotPixelsIn(scrolled, GetSysColor(COLOR_HIGHLIGHT), clipped), 0u);
  std::filesystem::remove(shown);
  std::filesystem::remove(scrolled);
}

TEST_F(FormControlsFrameTest, EnterOnADoButtonRunsItsTask) {
  ASSERT_TRUE(Open("tasks/soft-key.wml"));
  // Down into the field, type in front of its value, Down to the deck's
  // soft key and push it: its go task posts what the field holds.
  platform::DetachScreen();
  ScriptedScreen keys({"key DOWN", "text b", "key DOWN", "key ENTER"});
  ASSERT_TRUE(PumpUntil([] { return LoggedBodies().size() >= 2; }, 10000));
  EXPECT_EQ(LoggedBodies()[1], "POST /tasks/two.wml who=bann");
}

// The handset's Back key: while a field has the keyboard focus the field
// takes it over from the frame's soft-key bar and Back deletes a character;
// once the focus leaves, the bar has the key as before.
TEST_F(FormControlsFrameTest, BackDeletesInAFieldAndIsTheBarsAgainOutsideIt) {
  ASSERT_TRUE(Open("tasks/one.wml"));
  ASSERT_TRUE(Open("tasks/soft-key.wml"));
  const WideString fieldPage = m_frame->Host().GetCurrentUrl();
  HWND bar = SHFindMenuBar(m_frame->Window());
  ASSERT_NE(bar, nullptr);
  auto backKeyTaken = [bar] { return SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TBACK, MAKELPARAM(0, 0)) != 0; };
  EXPECT_FALSE(backKeyTaken());
  // In the field Back deletes the character before the caret, and the
  // page stays: the soft key then posts the field's text.
  platform::DetachScreen();
  {
    ScriptedScreen keys({"key DOWN", "text xy", "key BACK"});
    PumpFor(300);
  }
  EXPECT_TRUE(backKeyTaken());
  EXPECT_EQ(m_frame->Host().GetCurrentUrl(), fieldPage);
  {
    ScriptedScreen keys({"key DOWN", "key ENTER"});
    ASSERT_TRUE(PumpUntil([] { return LoggedBodies().size() >= 3; }, 10000));
  }
  EXPECT_EQ(LoggedBodies()[2], "POST /tasks/two.wml who=xann");
  EXPECT_FALSE(backKeyTaken());
}

TEST_F(FormControlsFrameTest, AFieldThatGoesWithThePageGivesTheBackKeyBack) {
  ASSERT_TRUE(Open("tasks/soft-key.wml"));
  HWND bar = SHFindMenuBar(m_frame->Window());
  ASSERT_NE(bar, nullptr);
  platform::DetachScreen();
  {
    ScriptedScreen keys({"key DOWN", "text z"});
    PumpFor(300);
  }
  ASSERT_NE(SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TBACK, MAKELPARAM(0, 0)), 0);
  // The next page replaces the field while it still has the keyboard focus.
  m_frame->Host().OpenUrl(platform::ToWide(Url("tasks/one.wml")), false, 0);
  ASSERT_TRUE(PumpUntil([&] { return !m_frame->Host().IsLoading() && LoggedBodies().size() >= 2; }, 10000));
  PumpFor(200);
  EXPECT_EQ(SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TBACK, MAKELPARAM(0, 0)), 0);
}

// The page's upload form names /etc/passwd in a hidden field and the file
// input's value; what the server gets is the file the user chose with
// Browse in the device's open-file dialog, worked with the handset keys.
TEST_F(FormControlsFrameTest, BrowseChoosesTheFileTheFormUploads) {
  m_device.WriteHost("My Documents/chosen.txt", "chosen\r\n--line\r\n");
  ASSERT_TRUE(Open("tasks/form.xhtml"));
  platform::DetachScreen();
  // Down over the first form's field, check box, select and button and the
  // second form's button to the file input, and on to its Browse button;
  // Enter opens the dialog, whose first row the left soft key takes; Down
  // to the upload button, which Enter pushes.
  ScriptedScreen keys({"key DOWN", "key DOWN", "key DOWN", "key DOWN", "key DOWN", "key DOWN", "key DOWN", "key ENTER",
                       "key SOFT1", "key DOWN", "key ENTER"});
  ASSERT_TRUE(PumpUntil([] { return LoggedBodies().size() >= 2; }, 15000));
  const std::vector<ServerRequest> requests = ReadRequestLog(LogPath());
  ASSERT_EQ(requests.size(), 2u);
  const std::string& body = requests[1].body;
  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_NE(body.find("name=\"f\"; filename=\"chosen.txt\""), std::string::npos) << body;
  EXPECT_NE(body.find("chosen\r\n--line\r\n"), std::string::npos) << body;
  EXPECT_EQ(body.find("root:"), std::string::npos) << body;
}

}  // namespace
