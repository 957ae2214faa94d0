// MessageBoxW: the answer each key gives for each button set, the owner
// it disables, its default caption, and what it draws.
#include <png.h>

#include <cstring>
#include <filesystem>

#include "platform/ui/dialogs/tests/dialog_test_support.h"
#include "testing/case_names.h"
#include "testing/test_window.h"

using namespace dialog_test;

namespace {

// Ends a stuck box instead of hanging the test.
void StartWatchdog() {
  SetTimer(nullptr, 0, 4000, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (HWND box = GetActiveWindow()) EndDialog(box, -99);
  });
}

struct AnswerCase {
  UINT type;
  std::vector<std::string> keys;
  int answer;
};

class MessageBoxAnswers : public testing::TestWithParam<AnswerCase> {};

TEST_P(MessageBoxAnswers, FollowTheKeys) {
  ScriptedScreen screen(GetParam().keys);
  StartWatchdog();
  EXPECT_EQ(MessageBoxW(nullptr, u"Proceed?", u"Question", GetParam().type), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MessageBoxAnswers,
    testing::Values(AnswerCase{MB_OK, {"key ACTION"}, IDOK}, AnswerCase{MB_OK, {"key SOFT1"}, IDOK},
                    // The right soft key of a box with one answer is blank.
                    AnswerCase{MB_OK, {"key SOFT2", "key ACTION"}, IDOK},
                    AnswerCase{MB_OK | MB_ICONHAND, {"key BACK"}, IDOK},
                    AnswerCase{MB_OKCANCEL, {"key SOFT1"}, IDOK}, AnswerCase{MB_OKCANCEL, {"key SOFT2"}, IDCANCEL},
                    AnswerCase{MB_OKCANCEL, {"key BACK"}, IDCANCEL}, AnswerCase{MB_OKCANCEL, {"key ACTION"}, IDOK},
                    AnswerCase{MB_YESNO | MB_ICONQUESTION, {"key SOFT1"}, IDYES},
                    AnswerCase{MB_YESNO, {"key SOFT2"}, IDNO}, AnswerCase{MB_YESNO, {"key BACK"}, IDNO},
                    AnswerCase{MB_YESNO | MB_DEFBUTTON2, {"key ACTION"}, IDNO},
                    AnswerCase{MB_YESNO, {"key RIGHT", "key ACTION"}, IDNO},
                    AnswerCase{MB_YESNO | MB_DEFBUTTON2, {"key LEFT", "key ACTION"}, IDYES},
                    AnswerCase{MB_YESNOCANCEL | MB_ICONEXCLAMATION, {"key SOFT1"}, IDYES},
                    AnswerCase{MB_YESNOCANCEL, {"key SOFT2"}, IDNO},
                    AnswerCase{MB_YESNOCANCEL, {"key BACK"}, IDCANCEL},
                    AnswerCase{MB_YESNOCANCEL, {"key DOWN", "key DOWN", "key DOWN", "key ACTION"}, IDCANCEL},
                    AnswerCase{MB_RETRYCANCEL | MB_ICONASTERISK, {"key SOFT1"}, IDRETRY},
                    AnswerCase{MB_RETRYCANCEL, {"key BACK"}, IDCANCEL},
                    // No cancelling answer: Back does nothing.
                    AnswerCase{MB_ABORTRETRYIGNORE, {"key BACK", "key SOFT2"}, IDRETRY}),
    [](const auto& info) { return CaseName(info.index, info.param.keys); });

TEST(MessageBox, DisablesItsOwnerAndShowsTheDefaultCaption) {
  static HWND s_owner;
  static bool s_ownerEnabled;
  static std::u16string s_caption;
  ui_test::TestWindow owner([](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); });
  s_owner = owner.hwnd;
  s_ownerEnabled = true;
  // Looks at the box once it runs, then answers it.
  SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HWND box = GetActiveWindow();
    s_ownerEnabled = IsWindowEnabled(s_owner);
    WCHAR caption[32] = {};
    GetWindowTextW(box, caption, 32);
    s_caption = caption;
    PostMessageW(box, WM_KEYDOWN, VK_RETURN, 0);
  });
  EXPECT_EQ(MessageBoxW(owner.hwnd, u"Saved.", nullptr, MB_OK), IDOK);
  EXPECT_FALSE(s_ownerEnabled);
  EXPECT_EQ(s_caption, u"Error");
  EXPECT_TRUE(IsWindowEnabled(owner.hwnd));
  EXPECT_EQ(GetActiveWindow(), owner.hwnd);
}

TEST(MessageBox, BadArgumentsFail) {
  EXPECT_EQ(MessageBoxW(nullptr, u"x", u"y", 0x0F), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(MessageBoxW(nullptr, u"x", u"y", 0x50), 0);
  EXPECT_EQ(MessageBoxW(reinterpret_cast<HWND>(std::uintptr_t{0x7777}), u"x", u"y", MB_OK), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

// A text longer than the box scrolls with Up and Down; Left and Right still move the highlight.
TEST(MessageBox, LongTextScrollsWithUpAndDown) {
  std::u16string text;
  for (int i = 0; i < 60; ++i) text += u"A line of the certificate warning\n";
  {
    // Up and Down scroll: the highlight stays on the first answer.
    ScriptedScreen screen({"key DOWN", "key UP", "key DOWN", "key ACTION"});
    StartWatchdog();
    EXPECT_EQ(MessageBoxW(nullptr, text.c_str(), u"Long", MB_YESNO), IDYES);
  }
  ScriptedScreen screen({"key DOWN", "key RIGHT", "key ACTION"});
  StartWatchdog();
  EXPECT_EQ(MessageBoxW(nullptr, text.c_str(), u"Long", MB_YESNO), IDNO);
}

// Down reads a long text to its end and then goes on through the answers;
// Up comes back through them. Once Down stopped at the end of the text.
TEST(MessageBox, DownPastTheEndOfALongTextReachesTheAnswers) {
  std::u16string text;
  for (int i = 0; i < 60; ++i) text += u"A line of the certificate warning\n";
  std::vector<std::string> keys(80, "key DOWN");
  keys.push_back("key ACTION");
  {
    ScriptedScreen screen(keys);
    StartWatchdog();
    EXPECT_EQ(MessageBoxW(nullptr, text.c_str(), u"Long", MB_YESNO), IDNO);
  }
  keys.insert(keys.end() - 1, "key UP");
  ScriptedScreen screen(keys);
  StartWatchdog();
  EXPECT_EQ(MessageBoxW(nullptr, text.c_str(), u"Long", MB_YESNO), IDYES);
}

// The pointer answers too: a tap on the second answer.
TEST(MessageBox, ATapOnAnAnswerChoosesIt) {
  // The box is 224 wide at x 8; Yes and No split its bottom row.
  ScriptedScreen screen({"tap 180 180"});
  StartWatchdog();
  const int answer = MessageBoxW(nullptr, u"Tap", u"Tap", MB_YESNO);
  EXPECT_EQ(answer, IDNO);
}

std::size_t CountPixels(const std::string& path, COLORREF colour) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return 0;
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return 0;
  std::size_t count = 0;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
    count += RGB(rgb[i], rgb[i + 1], rgb[i + 2]) == colour;
  return count;
}

// The picture: the stop icon and the highlighted first answer are drawn.
TEST(MessageBox, DrawsItsIconAndHighlightsTheDefaultAnswer) {
  const auto dir = std::filesystem::temp_directory_path() / ("marlix_msgbox_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string shot = (dir / "box.png").string();
  {
    ScriptedScreen screen({"snapshot " + shot, "key ACTION"});
    StartWatchdog();
    EXPECT_EQ(MessageBoxW(nullptr, u"Could not update.", u"Update", MB_OKCANCEL | MB_ICONSTOP), IDOK);
  }
  EXPECT_GT(CountPixels(shot, RGB(200, 0, 0)), 100u);  // the red disc
  EXPECT_GT(CountPixels(shot, GetSysColor(COLOR_HIGHLIGHT)), 500u);  // the OK answer
  std::filesystem::remove_all(dir);
}

}  // namespace
