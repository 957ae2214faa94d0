// WMLScript's dialogs on the headless screen: the alert waits for OK, the
// confirm answers which choice was taken, the prompt what was in its field.
#include <gtest/gtest.h>

#include "platform/screen/virtual_keys.h"
#include "shell/dialogs/about_dialog.h"
#include "shell/dialogs/script_dialogs.h"
#include "testing/key_script.h"
#include "testing/scripted_screen.h"

namespace {

class ScriptDialogsTest : public ::testing::Test {
 protected:
  ScriptedScreen m_screen{{}};
};

TEST_F(ScriptDialogsTest, AlertWaitsForOk) {
  KeyScript keys(u"Alert");
  keys.Press(VK_RETURN);
  ShowAlert(u"Hello");
  EXPECT_TRUE(keys.Done());
  EXPECT_EQ(keys.Appearances(), 1);
}

TEST_F(ScriptDialogsTest, ConfirmAnswersTheChoiceTaken) {
  {
    KeyScript keys(u"Confirm");
    keys.Press(VK_RETURN);  // the OK choice is the default
    EXPECT_TRUE(ShowConfirm(u"Sure?", u"Yes", u"No"));
  }
  {
    KeyScript keys(u"Confirm");
    keys.Press(VK_ESCAPE);
    EXPECT_FALSE(ShowConfirm(u"Sure?", u"Yes", u"No"));
  }
}

TEST_F(ScriptDialogsTest, PromptAnswersTheFieldOrNothing) {
  {
    KeyScript keys(u"Prompt");
    keys.Type(u"typed").Press(VK_RETURN);
    EXPECT_EQ(platform::ToUtf8(ShowPrompt(u"Name?", u"")), "typed");
  }
  {
    KeyScript keys(u"Prompt");
    keys.Press(VK_RETURN);
    EXPECT_EQ(platform::ToUtf8(ShowPrompt(u"Name?", u"given")), "given");
  }
  {
    KeyScript keys(u"Prompt");
    keys.Type(u"typed").Press(VK_TSOFT2);
    EXPECT_EQ(platform::ToUtf8(ShowPrompt(u"Name?", u"given")), "");
  }
  // Back deletes in the field while it holds text, and cancels once it is empty.
  {
    KeyScript keys(u"Prompt");
    keys.Type(u"typed").Press(VK_ESCAPE).Press(VK_ESCAPE).Press(VK_RETURN);
    EXPECT_EQ(platform::ToUtf8(ShowPrompt(u"Name?", u"")), "typ");
  }
  {
    KeyScript keys(u"Prompt");
    keys.Type(u"t").Press(VK_ESCAPE).Press(VK_ESCAPE);
    EXPECT_EQ(platform::ToUtf8(ShowPrompt(u"Name?", u"")), "");
    EXPECT_TRUE(keys.Done());
  }
}

TEST(AboutTest, NamesTheVersion) {
  const std::string text = platform::ToUtf8(AboutText());
  EXPECT_EQ(text.rfind("Marlix Browser 4.1.8.227\r\nfor Windows Mobile\r\n", 0), 0u) << text;
}

TEST_F(ScriptDialogsTest, AboutClosesWithItsSoftKey) {
  KeyScript keys(u"About Marlix");
  keys.Press(VK_TSOFT2);
  ShowAbout();
  EXPECT_EQ(keys.Appearances(), 1);
}

}  // namespace
