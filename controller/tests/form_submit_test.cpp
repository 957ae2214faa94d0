// Forms of a page the controller shows: its document makes the form nodes,
// and a submission reaches the server as the form asks.
#include "controller/tests/task_test_support.h"
#include "forms/nodes/form_control_node.h"
#include "forms/nodes/form_node.h"
#include "testing/key_script.h"

namespace {

class FormSubmitTest : public TaskTest {
 protected:
  bool Submit(const std::string& id) {
    auto* control = dynamic_cast<FormControlNode*>(FindNode(id));
    if (control == nullptr || control->GetForm() == nullptr) return false;
    // The values the controls start with, as the page's control boxes put them in.
    control->GetForm()->ResetControls();
    control->SubmitForm();
    return PumpUntil([] { return Requests().size() >= 2; });
  }
};

TEST_F(FormSubmitTest, APostFormSendsItsFields) {
  ASSERT_TRUE(Load("/tasks/form.xhtml"));
  ASSERT_TRUE(Submit("post"));
  EXPECT_EQ(RequestLines()[1], "POST /tasks/two.wml");
  EXPECT_EQ(Requests()[1].body, "name=new+val&c=on&s=2&go=Go");
}

TEST_F(FormSubmitTest, AGetFormAppendsItsFieldsToTheQuery) {
  ASSERT_TRUE(Load("/tasks/form.xhtml"));
  ASSERT_TRUE(Submit("get"));
  EXPECT_EQ(RequestLines()[1], "GET /tasks/two.wml?x=1&h=%c3%a9");
}

TEST_F(FormSubmitTest, APageCannotChooseTheFileToUpload) {
  ASSERT_TRUE(Load("/tasks/form.xhtml"));
  ASSERT_TRUE(Submit("upload"));
  EXPECT_EQ(RequestLines()[1], "POST /tasks/two.wml");
  const std::string body = Requests()[1].body;
  EXPECT_NE(body.find("name=\"f\"; filename=\"\"\r\n\r\n\r\n--"), std::string::npos) << body;
  EXPECT_EQ(body.find("passwd\""), std::string::npos) << body;
}

// A body larger than a request carries is not sent, and the user is told
// why: a form whose fields each fit but together do not, and a typed
// address posted with such a body.
TEST_F(FormSubmitTest, ABodyTooLargeToSendIsRefusedWithAMessage) {
  ASSERT_TRUE(Load("/tasks/long-form.xhtml"));
  auto* send = dynamic_cast<FormControlNode*>(FindNode("send"));
  ASSERT_NE(send, nullptr);
  send->GetForm()->ResetControls();
  // 150,000 two-byte characters: 900 KB each once percent-encoded.
  for (const char* field : {"a", "b"}) {
    dynamic_cast<FormControlNode*>(FindNode(field))->SetCurrentValue(WideString(150000, u'\u00e9'));
  }
  KeyScript told(u"Form not sent");
  told.Press(VK_RETURN);
  send->SubmitForm();
  EXPECT_EQ(told.Appearances(), 1);

  const std::string body(PageRequest::kBodyLimit + 1, 'x');
  KeyScript typed(u"Form not sent");
  typed.Press(VK_RETURN);
  ASSERT_EQ(host_->OpenTypedAddress(Wide(UrlOf("/echo")), Wide("application/octet-stream"), body.data(),
                                    static_cast<std::uint32_t>(body.size())),
            1);
  EXPECT_EQ(typed.Appearances(), 1);
  PumpFor(300);
  EXPECT_EQ(RequestLines(), std::vector<std::string>{"GET /tasks/long-form.xhtml"});
}

// A form sent with GET carries its data in the address; data that would
// make the address too long is not sent either, and the user is told.
TEST_F(FormSubmitTest, AQueryTooLongForTheAddressIsRefusedWithAMessage) {
  ASSERT_TRUE(Load("/tasks/long-form.xhtml"));
  auto* ask = dynamic_cast<FormControlNode*>(FindNode("ask"));
  ASSERT_NE(ask, nullptr);
  ask->GetForm()->ResetControls();
  dynamic_cast<FormControlNode*>(FindNode("c"))->SetCurrentValue(WideString(5000, u'x'));
  KeyScript told(u"Form not sent");
  told.Press(VK_RETURN);
  ask->SubmitForm();
  EXPECT_EQ(told.Appearances(), 1);
  PumpFor(300);
  EXPECT_EQ(RequestLines(), std::vector<std::string>{"GET /tasks/long-form.xhtml"});
}

}  // namespace
