// What a form sends: the successful fields of its controls in document
// order, under the method and encoding it asks for.
#include <gtest/gtest.h>

#include "forms/nodes/form_node.h"
#include "forms/nodes/input_node.h"
#include "forms/tests/form_fixture.h"
#include "markup/dom/node_tree.h"
#include "testing/key_script.h"

namespace {

struct SubmitCase {
  const char* name;
  const char* form;       // an XHTML form; the control with id "go" is pressed
  const char* url;        // what the owner is asked to open
  const char* type;       // its content type ("" to skip the check)
  const char* body;
  bool post;
};

class SubmitTest : public testing::TestWithParam<SubmitCase> {};

INSTANTIATE_TEST_SUITE_P(
    Forms, SubmitTest,
    testing::Values(
        SubmitCase{"text_and_hidden",
                   "<form action=\"/s\"><input name=\"a\" value=\"1\"/><input type=\"hidden\" name=\"h\" value=\"x y\"/>"
                   "<input type=\"submit\" id=\"go\"/></form>",
                   "/s", "application/x-www-form-urlencoded", "a=1&h=x+y", false},
        SubmitCase{"post_any_case", "<form action=\"/s\" method=\"Post\"><input name=\"a\" value=\"1\" id=\"go\"/></form>",
                   "/s", "application/x-www-form-urlencoded", "a=1", true},
        SubmitCase{"post_capitals", "<form action=\"/s\" method=\"POST\"><input name=\"a\" id=\"go\"/></form>", "/s",
                   "", "a=", true},
        SubmitCase{"put_gets", "<form action=\"/s\" method=\"put\"><input name=\"a\" id=\"go\"/></form>", "/s", "",
                   "a=", false},
        SubmitCase{"only_the_pressed_submit",
                   "<form action=\"/s\"><input type=\"submit\" name=\"b\" value=\"one\"/>"
                   "<input type=\"submit\" name=\"b\" value=\"two\" id=\"go\"/></form>",
                   "/s", "", "b=two", false},
        SubmitCase{"image_and_button_always_empty",
                   "<form action=\"/s\"><input type=\"image\" name=\"i\" value=\"v\"/>"
                   "<input type=\"button\" name=\"b\" value=\"v\"/><input type=\"submit\" id=\"go\"/></form>",
                   "/s", "", "i=&b=", false},
        SubmitCase{"unchecked_reset_and_nameless_send_nothing",
                   "<form action=\"/s\"><input type=\"checkbox\" name=\"c\"/><input type=\"reset\" name=\"r\"/>"
                   "<input value=\"lost\"/><input type=\"checkbox\" name=\"d\" checked=\"checked\"/>"
                   "<input type=\"submit\" id=\"go\"/></form>",
                   "/s", "", "d=on", false},
        SubmitCase{"multiple_select_in_document_order",
                   "<form action=\"/s\"><select name=\"s\" multiple=\"multiple\">"
                   "<option value=\"1\" selected=\"selected\">a</option><optgroup label=\"g\">"
                   "<option selected=\"selected\">two words</option></optgroup>"
                   "<option value=\"3\">c</option><option value=\"4\" selected=\"selected\">d</option></select>"
                   "<input type=\"submit\" id=\"go\"/></form>",
                   "/s", "", "s=1&s=two+words&s=4", false},
        SubmitCase{"multiple_select_without_selection",
                   "<form action=\"/s\"><select name=\"s\" multiple=\"multiple\"><option>a</option></select>"
                   "<input type=\"submit\" id=\"go\"/></form>",
                   "/s", "", "", false},
        SubmitCase{"tab_index_does_not_reorder",
                   "<form action=\"/s\"><input name=\"a\" value=\"1\" tabindex=\"2\"/>"
                   "<textarea name=\"t\" tabindex=\"1\">x</textarea><input type=\"submit\" id=\"go\"/></form>",
                   "/s", "", "a=1&t=x", false},
        SubmitCase{"radio_group",
                   "<form action=\"/s\"><input type=\"radio\" name=\"r\" value=\"1\" checked=\"checked\"/>"
                   "<input type=\"radio\" name=\"r\" value=\"2\" checked=\"checked\"/>"
                   "<input type=\"submit\" id=\"go\"/></form>",
                   "/s", "", "r=1", false},
        SubmitCase{"text_plain_is_url_encoded_under_its_own_type",
                   "<form action=\"/s\" method=\"post\" enctype=\"text/plain\"><input name=\"a\" value=\"b c\" "
                   "id=\"go\"/></form>",
                   "/s", "text/plain", "a=b+c", true},
        // A query carries pairs: no multipart body goes into an address.
        SubmitCase{"multipart_get_is_url_encoded",
                   "<form action=\"/s\" enctype=\"multipart/form-data\"><input name=\"a\" value=\"1\" id=\"go\"/>"
                   "</form>",
                   "/s", "application/x-www-form-urlencoded", "a=1", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(SubmitTest, SendsTheSuccessfulFields) {
  FormPage page(XhtmlPage(GetParam().form));
  page.ResetControls();
  auto* pressed = page.Find<FormControlNode>("go");
  ASSERT_NE(pressed, nullptr);
  pressed->SubmitForm();
  ASSERT_EQ(page.GetOwner().submissions.size(), 1u);
  const Submission& sent = page.GetOwner().submissions[0];
  EXPECT_EQ(sent.url, GetParam().url);
  if (*GetParam().type) {
    EXPECT_EQ(sent.contentType, GetParam().type);
  }
  EXPECT_EQ(sent.body, GetParam().body);
  EXPECT_EQ(sent.post, GetParam().post);
}

TEST(SubmitTest, MultipartPostsCarryTheBoundaryInTheirType) {
  FormPage page(XhtmlPage("<form action=\"/s\" method=\"post\" enctype=\"multipart/form-data\">"
                          "<input name=\"a\" value=\"1\" id=\"go\"/></form>"));
  page.ResetControls();
  page.Find<FormControlNode>("go")->SubmitForm();
  ASSERT_EQ(page.GetOwner().submissions.size(), 1u);
  const Submission& sent = page.GetOwner().submissions[0];
  const std::string prefix = "multipart/form-data; boundary=";
  ASSERT_EQ(sent.contentType.rfind(prefix, 0), 0u);
  const std::string boundary = sent.contentType.substr(prefix.size());
  EXPECT_EQ(sent.body, "\r\n--" + boundary +
                           "\r\nContent-Disposition: form-data; name=\"a\"\r\nContent-Type: text/plain; "
                           "charset=utf-8\r\n\r\n1\r\n--" +
                           boundary + "--\r\n");
}

TEST(SubmitTest, AControlOutsideAFormSubmitsNothing) {
  FormPage page(XhtmlPage("<p><input name=\"a\" id=\"go\"/></p>"));
  page.Find<FormControlNode>("go")->SubmitForm();
  EXPECT_TRUE(page.GetOwner().submissions.empty());
}

// A value the form cannot send whole stops the submission in every
// encoding: one longer than its URL encoding carries, or one longer than
// its variable holds (which would otherwise go out empty), in an input or
// a textarea.
struct OverLimitCase {
  const char* name;
  const char* sending;  // the form's method and enctype
  const char* control;  // with id "a"
  std::size_t length;
};

class OverLimitTest : public testing::TestWithParam<OverLimitCase> {};

constexpr std::size_t kVariableLimit = 1 << 20;
constexpr const char* kInput = "<input name=\"t\" id=\"a\"/>";
constexpr const char* kMultipart = " method=\"post\" enctype=\"multipart/form-data\"";

INSTANTIATE_TEST_SUITE_P(
    Forms, OverLimitTest,
    testing::Values(OverLimitCase{"url_encoding", "", kInput, kVariableLimit},
                    OverLimitCase{"variable_get", "", kInput, kVariableLimit + 1},
                    OverLimitCase{"variable_post", " method=\"post\"", kInput, kVariableLimit + 1},
                    OverLimitCase{"variable_multipart", kMultipart, kInput, kVariableLimit + 1},
                    OverLimitCase{"textarea_multipart", kMultipart, "<textarea name=\"t\" id=\"a\">x</textarea>",
                                  kVariableLimit + 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(OverLimitTest, StopsTheSubmission) {
  FormPage page(XhtmlPage(std::string("<form action=\"/s\"") + GetParam().sending + ">" + GetParam().control +
                          "<input type=\"submit\" id=\"go\"/></form>"));
  page.ResetControls();
  page.Find<FormControlNode>("a")->SetCurrentValue(WideString(GetParam().length, u'x'));
  // The user is told, and closes the message.
  KeyScript keys(u"Form not sent");
  keys.Press(VK_RETURN);
  page.Find<FormControlNode>("go")->SubmitForm();
  EXPECT_TRUE(keys.Done());
  EXPECT_TRUE(page.GetOwner().submissions.empty());
}

// A page may not choose a file for the user: neither its value attribute, a
// same-named hidden field, a variable nor a setvar names the file to send.
TEST(FileUploadTest, OnlyTheUserNamesTheFile) {
  FormPage page(XhtmlPage(
      "<form action=\"/s\" method=\"post\" enctype=\"multipart/form-data\">"
      "<input type=\"hidden\" name=\"f\" value=\"/etc/passwd\"/>"
      "<input type=\"file\" name=\"f\" id=\"f\" value=\"/etc/passwd\"/>"
      "<input type=\"file\" wml:name=\"up\" name=\"u\" id=\"u\" xmlns:wml=\"http://www.wapforum.org/2001/wml\"/>"
      "<input type=\"submit\" id=\"go\"/></form>"));
  page.SetVariable("up", "/etc/passwd");
  page.GetDocument().GetNodeTree()->Refresh();
  page.ResetControls();
  auto* file = page.Find<FileInputNode>("f");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->GetCurrentValue(), u"");
  // A script or setvar writing the variables after the reset changes nothing either.
  page.GetDocument().GetVariables().Set(u"up", u"/etc/passwd");
  file->GetFormVariables()->Set(u"f", u"/etc/passwd");
  page.Find<FormControlNode>("go")->SubmitForm();
  ASSERT_EQ(page.GetOwner().submissions.size(), 1u);
  const std::string& body = page.GetOwner().submissions[0].body;
  EXPECT_EQ(body.find("filename=\"passwd\""), std::string::npos) << body;
  EXPECT_EQ(body.find("root:"), std::string::npos);
}

TEST(FileUploadTest, AUrlEncodedFormSendsTheBaseNameOnly) {
  FormPage page(XhtmlPage("<form action=\"/s\"><input type=\"file\" name=\"f\" id=\"f\"/>"
                          "<input type=\"submit\" id=\"go\"/></form>"));
  page.ResetControls();
  page.Find<FileInputNode>("f")->SetCurrentValue(u"/home/user/private/report 1.txt");
  page.Find<FormControlNode>("go")->SubmitForm();
  ASSERT_EQ(page.GetOwner().submissions.size(), 1u);
  EXPECT_EQ(page.GetOwner().submissions[0].body, "f=report+1.txt");
}

}  // namespace

namespace {

// A password typed on a secure page is sent to a plain http address only
// after the user says yes; without a password, or kept within https, the
// form goes without a question. Every typed password goes marked, so that
// the stack log masks it; one kept within https also as secure, so that no
// redirect takes it on to plain http unasked.
struct ClearPasswordCase {
  const char* name;
  const char* page;
  const char* action;
  const char* password;
  bool asked;
  SubmittedPassword marked;
};

class ClearPassword : public ::testing::TestWithParam<ClearPasswordCase> {};

TEST_P(ClearPassword, IsSentOnlyWithTheUsersYes) {
  const ClearPasswordCase& c = GetParam();
  for (const bool yes : {false, true}) {
    FormPage page(XhtmlPage(std::string("<form method=\"post\" action=\"") + c.action +
                            "\"><input type=\"password\" name=\"pw\" id=\"pw\"/><input type=\"submit\" id=\"go\"/>"
                            "</form>"),
                  c.page);
    page.ResetControls();
    page.Find<FormControlNode>("pw")->SetCurrentValue(platform::ToWide(c.password));
    KeyScript answer(u"Password not encrypted");
    answer.Press(yes ? VK_TSOFT1 : VK_TSOFT2);
    page.Find<FormControlNode>("go")->SubmitForm();
    EXPECT_EQ(answer.Appearances(), c.asked ? 1 : 0) << yes;
    ASSERT_EQ(page.GetOwner().submissions.size(), !c.asked || yes ? 1u : 0u) << yes;
    if (!page.GetOwner().submissions.empty()) {
      EXPECT_EQ(page.GetOwner().submissions[0].password, c.marked) << yes;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClearPassword,
    ::testing::Values(
        ClearPasswordCase{"SecureToPlain", "https://bank.test/login", "http://bank.test/in", "s3cret", true,
                          SubmittedPassword::kTyped},
        ClearPasswordCase{"SchemeRelativeStaysSecure", "https://bank.test/login", "//other.test/in", "x", false,
                          SubmittedPassword::kSecure},
        ClearPasswordCase{"SecureToSecure", "https://bank.test/login", "/in", "s3cret", false,
                          SubmittedPassword::kSecure},
        ClearPasswordCase{"PlainToPlain", "http://bank.test/login", "/in", "s3cret", false, SubmittedPassword::kTyped},
        ClearPasswordCase{"SecureToPlainEmpty", "https://bank.test/login", "http://bank.test/in", "", false,
                          SubmittedPassword::kNone}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
