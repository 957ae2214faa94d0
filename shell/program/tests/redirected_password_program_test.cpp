// A password typed on a secure page and posted to an https address that
// answers 307 with a plain http Location: the body it keeps leaves for the
// plain server only after the user's yes to the question that names the
// address; No, the default, sends nothing. The same for an XHTML form and a
// WML go. The page and the redirect come from the tasks peer over TLS, the
// plain server is another one that logs what it gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/program/tests/test_site.h"
#include "testing/program_folder.h"

namespace {

// The secure peer's address that answers 307 to `target`.
std::string RedirectTo(const TestSite& secure, const std::string& target) {
  return secure.Url("/redirect?status=307&amp;to=" + target);
}

std::string FormPage(const std::string& action) {
  return "<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Login</title></head>"
         "<body><form method=\"post\" action=\"" +
         action +
         "\"><p><input type=\"password\" name=\"pw\"/><input type=\"submit\" value=\"Log in\"/></p></form>"
         "</body></html>\n";
}

std::string GoDeck(const std::string& action) {
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.3//EN\" "
         "\"http://www.wapforum.org/DTD/wml13.dtd\">\n<wml><card id=\"c\" title=\"Login\"><p>"
         "<input type=\"password\" name=\"pw\"/><anchor>Log in<go href=\"" +
         action + "\" method=\"post\"><postfield name=\"pw\" value=\"$(pw)\"/></go></anchor></p></card></wml>\n";
}

struct RedirectCase {
  const char* name;
  const char* page;
  std::string (*make)(const std::string& action);
  const char* answer;  // the key that answers the question
  bool sent;
};

void PrintTo(const RedirectCase& c, std::ostream* out) { *out << c.name; }

class RedirectedPasswordProgramTest : public ::testing::TestWithParam<RedirectCase> {};

TEST_P(RedirectedPasswordProgramTest, LeavesForPlainHttpOnlyWithTheUsersYes) {
  const RedirectCase& c = GetParam();
  ProgramFolder folder;
  TestSite secure(true), plain;
  ASSERT_TRUE(secure.Serving());
  ASSERT_TRUE(plain.Serving());
  secure.Write(c.page, c.make(RedirectTo(secure, plain.Url("/in"))));
  // The test's certificate authority is not the system's: Enter trusts the
  // server for this run. Down reaches the password field, the next the button.
  EXPECT_EQ(RunBrowser(secure.Url(std::string("/") + c.page),
                       {"settle", "key ENTER", "settle", "key DOWN", "text hunter2", "key DOWN", "key ENTER", "settle",
                        std::string("key ") + c.answer, "settle", "quit"}),
            0);
  const std::vector<ServerRequest> asked = secure.Requests();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].method, "POST");
  EXPECT_EQ(asked[1].body, "pw=hunter2");
  const std::vector<ServerRequest> sent = plain.Requests();
  if (!c.sent) {
    EXPECT_TRUE(sent.empty()) << sent.front().method << " " << sent.front().path << " " << sent.front().body;
    return;
  }
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method + " " + sent[0].path, "POST /in");
  EXPECT_EQ(sent[0].body, "pw=hunter2");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RedirectedPasswordProgramTest,
    ::testing::Values(RedirectCase{"FormNo", "login.xhtml", FormPage, "SOFT2", false},
                      RedirectCase{"FormEnterTakesNo", "login.xhtml", FormPage, "ENTER", false},
                      RedirectCase{"FormYes", "login.xhtml", FormPage, "SOFT1", true},
                      RedirectCase{"GoNo", "login.wml", GoDeck, "SOFT2", false},
                      RedirectCase{"GoYes", "login.wml", GoDeck, "SOFT1", true}),
    [](const testing::TestParamInfo<RedirectCase>& info) { return std::string(info.param.name); });

}  // namespace
