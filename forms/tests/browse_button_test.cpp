// The Browse button of a file input: Enter on it opens the device's
// open-file dialog, which the user works with the keys; the chosen file's
// full path fills the edit and the input, and the form then sends that file.
#include <gtest/gtest.h>

#include <vector>

#include "forms/nodes/input_node.h"
#include "forms/tests/shown_form.h"
#include "testing/scripted_screen.h"
#include "testing/temp_device.h"

namespace {

const char kUploadForm[] =
    "<form action=\"http://example.test/up\" method=\"post\" enctype=\"multipart/form-data\"><p>"
    "<input id=\"f\" type=\"file\" name=\"up\"/><input id=\"s\" type=\"submit\" name=\"go\" value=\"send\"/>"
    "</p></form>";

const char kBinary[] = "\x89PNG\r\n--\r\n\0\xff";

class BrowseButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_device.WriteHost("My Documents/a.txt", "alpha\r\n");
    m_device.WriteHost("My Documents/b.bin", std::string(kBinary, sizeof kBinary - 1));
    m_device.WriteHost("My Documents/c", "no extension");
  }

  // With the keyboard focus in the file input's edit, the user types, goes
  // Down to the Browse button, pushes it with Enter and works the dialog
  // with the keys.
  void Browse(ShownForm& page, const std::vector<std::string>& dialogKeys) {
    page.FocusOn("f");
    ASSERT_EQ(GetFocus(), page.WindowOf("f"));
    std::vector<std::string> lines{"text typed", "key DOWN", "key ENTER"};
    lines.insert(lines.end(), dialogKeys.begin(), dialogKeys.end());
    ASSERT_TRUE(PlayScript(lines, m_device.Root() + "/done.png"));
  }

  TempDevice m_device;
};

// The dialog starts in the documents folder and lists every file ("*.*"),
// one without an extension too. A name that is not there is refused with
// a notice (closed with Enter) and the dialog stays: the file must exist.
// Cancelling leaves what the user had typed.
TEST_F(BrowseButtonTest, TheChosenFilesFullPathFillsTheInput) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    const char* value;
  } cases[] = {
      {"first_row", {"key ENTER"}, "\\My Documents\\a.txt"},
      {"second_row", {"key DOWN", "key ENTER"}, "\\My Documents\\b.bin"},
      {"left_soft_key", {"key DOWN", "key DOWN", "key SOFT1"}, "\\My Documents\\c"},
      {"typed_name", {"key DOWN", "key DOWN", "key DOWN", "text b.bin", "key ENTER"}, "\\My Documents\\b.bin"},
      {"right_soft_key", {"key DOWN", "key SOFT2"}, "typed"},
      {"missing_file",
       {"key DOWN", "key DOWN", "key DOWN", "text gone.txt", "key ENTER", "key ENTER", "key SOFT2"},
       "typed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShownForm page(XhtmlPage(kUploadForm));
    Browse(page, c.keys);
    EXPECT_EQ(page.Value("f"), c.value);
    EXPECT_EQ(page.Text(page.WindowOf("f")), c.value);
  }
}

// What Browse chose is what the form sends: the file's base name and its
// bytes, unchanged.
TEST_F(BrowseButtonTest, TheFormSendsTheChosenFile) {
  ShownForm page(XhtmlPage(kUploadForm));
  Browse(page, {"key DOWN", "key ENTER", "key DOWN", "key ENTER"});
  ASSERT_EQ(page.Value("f"), "\\My Documents\\b.bin");
  ASSERT_EQ(page.controller.submissions.size(), 1u);
  const std::string& body = page.controller.submissions[0].body;
  EXPECT_NE(body.find("name=\"up\"; filename=\"b.bin\""), std::string::npos) << body;
  EXPECT_NE(body.find(std::string(kBinary, sizeof kBinary - 1)), std::string::npos) << body;
  EXPECT_EQ(body.find("My Documents"), std::string::npos) << body;
}

}  // namespace
