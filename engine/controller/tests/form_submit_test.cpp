// Forms of a page the controller shows: its document makes the form nodes,
// and a submission reaches the server as the form asks.
#include "engine/controller/tests/task_test_support.h"
#include "forms/nodes/form_control_node.h"
#include "forms/nodes/form_node.h"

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

}  // namespace
