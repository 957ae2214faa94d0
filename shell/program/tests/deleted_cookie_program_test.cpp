// A cookie its server deletes - with a Max-Age of no seconds or less, or an
// Expires date gone by (the first second of 1970 too) - is gone at once:
// the browser's next request no longer sends it, and its list does not
// keep it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/program/tests/test_site.h"
#include "testing/program_folder.h"

namespace {

struct DeletionCase {
  const char* name;
  const char* attribute;  // of the Set-Cookie value that deletes the cookie
};

const DeletionCase kCases[] = {
    {"MaxAgeZero", "Max-Age=0"},
    {"MaxAgeBelowZero", "Max-Age=-1"},
    {"ExpiresAtTheFirstSecondOf1970", "Expires=Thu, 01 Jan 1970 00:00:00 GMT"},
    {"ExpiresGoneBy", "Expires=Wed, 01 Jan 2020 00:00:00 GMT"},
};

// A query value: the attribute's blanks and equals signs escaped.
std::string Escaped(const std::string& text) {
  std::string escaped;
  for (char c : text) escaped += c == ' ' ? "%20" : c == '=' ? "%3D" : std::string(1, c);
  return escaped;
}

// A deck whose card goes on to `next` as it is entered.
std::string GoingOn(const std::string& next) {
  return "<?xml version=\"1.0\"?>\n<wml><card id=\"c\" title=\"On\"><onevent type=\"onenterforward\"><go href=\"" +
         next + "\"/></onevent><p>On</p></card></wml>\n";
}

class DeletedCookieProgramTest : public ::testing::TestWithParam<DeletionCase> {};

TEST_P(DeletedCookieProgramTest, IsNotSentAgain) {
  ProgramFolder folder;
  TestSite site;
  ASSERT_TRUE(site.Serving());
  const std::string deleting = "/cookie?name=sid&amp;path=/deleted.wml&amp;attributes=" + Escaped(GetParam().attribute);
  site.Write("set.wml", GoingOn(deleting));
  site.Write("deleted.wml", GoingOn("/echo"));

  EXPECT_EQ(RunBrowser(site.Url("/cookie?name=sid&value=1&path=/set.wml&attributes=Max-Age%3D600"), {"settle", "quit"}),
            0);

  std::vector<std::string> cookies;
  for (const ServerRequest& request : site.Requests()) cookies.push_back(request.path + " " + request.cookie);
  ASSERT_EQ(cookies.size(), 3u) << testing::PrintToString(cookies);
  EXPECT_EQ(cookies[1].substr(cookies[1].rfind(' ')), " sid=1") << "the cookie was not set";
  EXPECT_EQ(cookies[2], "/echo ") << "the deleted cookie was sent";
  EXPECT_EQ(ReadFileText(folder.File("device/Documents and Settings/default/Veltrane/cache/Cookies.lst")), "");
}

INSTANTIATE_TEST_SUITE_P(Deletions, DeletedCookieProgramTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
