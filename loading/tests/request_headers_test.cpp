#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "loading/request/page_request.h"

namespace {

const std::string kUserAgentLine = "User-Agent: Marlix/4.1 (4.1.8.227; Smartphone; WM6; SP)\r\n";
const std::string kAcceptLine =
    "Accept: application/xhtml+xml; profile=\"http://www.wapforum.org/xhtml\", text/html, "
    "application/wml+xml, application/vnd.wap.wml+xml, application/vnd.wap.xhtml+xml, "
    "application/vnd.wap.wmlc, text/vnd.wap.wml, text/css, image/vnd.wap.wbmp, image/jpeg, "
    "image/gif, image/tiff, image/png, */*\r\n";
const std::string kExtra = "Accept-Encoding: gzip,deflate";

// The shared texts belong to the whole program; each test starts from and
// leaves the initial ones.
class RequestHeadersTest : public testing::Test {
 protected:
  void SetUp() override { RestoreShared(); }
  void TearDown() override { RestoreShared(); }
  static void RestoreShared() {
    RequestInfo any;
    any.SetUserAgent("Marlix/4.1 (4.1.8.227; Smartphone; WM6; SP)");
    any.SetAccept(kAcceptLine.substr(8, kAcceptLine.size() - 10).c_str());
    any.SetExtraHeaders(kExtra.c_str());
  }
};

struct HeaderCase {
  const char* name;
  const char* user;
  const char* password;
  const char* cookie;
  const char* referer;
  bool noCache;
  std::string expected;
};

TEST_F(RequestHeadersTest, BlockTable) {
  const HeaderCase cases[] = {
      {"defaults", "", "", "", "", false, kUserAgentLine + kAcceptLine + kExtra},
      {"credentials", "Aladdin", "open sesame", "", "", false,
       kUserAgentLine + kAcceptLine + "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n" + kExtra},
      {"user without password", "user", "", "", "", false,
       kUserAgentLine + kAcceptLine + "Authorization: Basic dXNlcjo=\r\n" + kExtra},
      {"password without user", "", "secret", "", "", false, kUserAgentLine + kAcceptLine + kExtra},
      {"everything", "a", "b", "Cookie: s=1; t=2", "http://h/from", true,
       kUserAgentLine + kAcceptLine + "Authorization: Basic YTpi\r\nCookie: s=1; t=2\r\n" +
           "Referer: http://h/from\r\nCache-Control: no-cache\r\n" + kExtra},
      {"reload", "", "", "", "", true,
       kUserAgentLine + kAcceptLine + "Cache-Control: no-cache\r\n" + kExtra},
  };
  for (const HeaderCase& c : cases) {
    RequestInfo request;
    request.SetUserName(c.user);
    request.SetPassword(c.password);
    request.SetCookieLine(c.cookie);
    request.SetReferer(c.referer);
    request.SetNoCache(c.noCache);
    EXPECT_EQ(request.BuildHeaders(), c.expected) << c.name;
  }
}

TEST_F(RequestHeadersTest, NoRefererUnlessSet) {
  PageRequest request;
  ASSERT_TRUE(request.GetUrl().Set("http://h/page", false));
  EXPECT_EQ(request.BuildHeaders().find("Referer"), std::string::npos);
}

TEST_F(RequestHeadersTest, EmptySharedTextsDropTheirLines) {
  RequestInfo request;
  request.SetUserAgent("");
  EXPECT_EQ(request.BuildHeaders(), kAcceptLine + kExtra);
  request.SetAccept("");
  request.SetExtraHeaders("X-One: 1\r\nX-Two: 2");
  EXPECT_EQ(request.BuildHeaders(), "X-One: 1\r\nX-Two: 2");
  EXPECT_EQ(RequestInfo::ExtraHeaders(), "X-One: 1\r\nX-Two: 2");
}

TEST_F(RequestHeadersTest, BuiltBlockStaysUntilOwnFieldChanges) {
  PageRequest kept;
  std::string first = kept.BuildHeaders();
  PageRequest current;
  current.SetUserAgent("Other/1.0");
  EXPECT_EQ(current.BuildHeaders().substr(0, 22), "User-Agent: Other/1.0\r");
  kept.SetNoCache(false);  // the stored value: nothing changes
  EXPECT_EQ(kept.BuildHeaders(), first);
  kept.SetCookieLine("");  // a field set again: rebuilt with the new text
  EXPECT_EQ(kept.BuildHeaders().substr(0, 22), "User-Agent: Other/1.0\r");
}

TEST_F(RequestHeadersTest, TextsAboveOneMegabyteAreNotStored) {
  RequestInfo request;
  std::string huge(RequestInfo::kTextLimit, 'c');
  request.SetCookieLine(huge.c_str());
  EXPECT_STREQ(request.CookieLine(), "");
  request.SetCookieLine(huge.substr(1).c_str());
  EXPECT_EQ(std::strlen(request.CookieLine()), RequestInfo::kTextLimit - 1);
}

TEST(PageRequest, CopyIsFreshGetAssignmentKeepsEverything) {
  PageRequest post;
  ASSERT_TRUE(post.GetUrl().Set("http://h/form", false));
  ASSERT_TRUE(post.SetBody("a=1&b=2", 7, "multipart/form-data; boundary=x"));
  post.SetScroll(3, 40);
  post.SetInHistory(true);
  post.SetContentChecked(true);
  post.SetPageFlags(4);
  post.SetFocusedElement(5);
  post.SetNoCache(true);

  PageRequest copy(post);
  EXPECT_FALSE(copy.IsPost());
  EXPECT_EQ(copy.BodyLength(), 0u);
  EXPECT_STREQ(copy.GetBodyType(), "multipart/form-data; boundary=x");
  EXPECT_EQ(copy.ScrollX(), 0);
  EXPECT_EQ(copy.ScrollY(), 0);
  EXPECT_FALSE(copy.InHistory());
  EXPECT_TRUE(copy.ContentChecked());
  EXPECT_EQ(copy.PageFlags(), 4u);
  EXPECT_EQ(copy.FocusedElement(), 5);
  EXPECT_TRUE(copy.NoCache());
  EXPECT_STREQ(copy.GetUrl().GetPart(UrlPart::Whole), "http://h/form");

  PageRequest assigned;
  assigned = post;
  EXPECT_TRUE(assigned.IsPost());
  ASSERT_EQ(assigned.BodyLength(), 7u);
  EXPECT_EQ(std::memcmp(assigned.Body(), "a=1&b=2", 7), 0);
  EXPECT_EQ(assigned.ScrollY(), 40);
  EXPECT_TRUE(assigned.InHistory());
}

TEST(PageRequest, BodyLimitsAndPostFlag) {
  PageRequest request;
  EXPECT_STREQ(request.GetBodyType(), "application/x-www-form-urlencoded");
  EXPECT_EQ(request.FocusedElement(), -1);
  ASSERT_TRUE(request.SetBody("x=1", 3, ""));
  EXPECT_TRUE(request.IsPost());
  EXPECT_STREQ(request.GetBodyType(), "application/x-www-form-urlencoded");

  std::vector<char> huge(PageRequest::kBodyLimit + 1, 'b');
  EXPECT_FALSE(request.SetBody(huge.data(), static_cast<std::uint32_t>(huge.size()), "text/plain"));
  std::string hugeType(RequestInfo::kTextLimit, 't');
  EXPECT_FALSE(request.SetBody("y", 1, hugeType.c_str()));
  // A refused body loses nothing.
  EXPECT_TRUE(request.IsPost());
  ASSERT_EQ(request.BodyLength(), 3u);
  EXPECT_EQ(std::memcmp(request.Body(), "x=1", 3), 0);

  ASSERT_TRUE(request.SetBody(huge.data(), PageRequest::kBodyLimit, "application/octet-stream"));
  EXPECT_EQ(request.BodyLength(), PageRequest::kBodyLimit);

  request.SetPost(false);
  EXPECT_FALSE(request.IsPost());
  EXPECT_EQ(request.BodyLength(), 0u);
}

TEST(LockedPageRequest, SaveAssignRestore) {
  LockedPageRequest locked;
  locked.RestoreCopy();  // nothing saved: nothing happens
  ASSERT_TRUE(locked.GetUrl().Set("http://h/one", false));
  ASSERT_TRUE(locked.SetBody("a", 1, "text/plain"));
  locked.SaveCopy();

  PageRequest other;
  ASSERT_TRUE(other.GetUrl().Set("http://h/two", false));
  locked.Assign(other);
  EXPECT_STREQ(locked.GetUrl().GetPart(UrlPart::Whole), "http://h/two");
  EXPECT_FALSE(locked.IsPost());

  locked.RestoreCopy();
  EXPECT_STREQ(locked.GetUrl().GetPart(UrlPart::Whole), "http://h/one");
  EXPECT_TRUE(locked.IsPost());
  locked.Assign(other);
  locked.RestoreCopy();  // the saved copy stays
  EXPECT_STREQ(locked.GetUrl().GetPart(UrlPart::Whole), "http://h/one");
}

}  // namespace
