/*
 * Checks which cookies a jar accepts, sends back, saves and loads. The table cases feed Set-Cookie
 * values into a fresh jar and compare the whole request header line for each query, so order and
 * quoting count as well as presence. The list tests run the jar against a file in a temporary
 * device folder, looking at its bytes, its mode and what a second jar reads from it. The jars here
 * all take their time from one fixed clock, which keeps expiry results the same on every run.
 */
#include "engine/fetching/cookies/cookie_jar.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "testing/case_names.h"
#include "testing/temp_device.h"

namespace {

// Lies between the 2021 and 2100 expiry dates of the table and below the 1900000000 of the list
// files; moving it past one of these would turn the expected results around.
constexpr std::time_t kNow = 1800000000;
std::time_t FixedNow() { return kNow; }

struct SetCall {
  const char* header;
  const char* host;
  const char* path;
};

struct Query {
  const char* host;
  const char* path;
  bool secure;
  // The complete header line expected, or an empty string when no cookie may be sent.
  const char* line;
};

struct JarCase {
  const char* what;
  std::vector<SetCall> sets;
  std::vector<Query> queries;
};

class CookieJarCases : public testing::TestWithParam<JarCase> {};

TEST_P(CookieJarCases, SendsWhatWasFiled) {
  CookieJar jar(&FixedNow);
  // The whole sequence is filed before the first query, so a case can show a later header
  // replacing or cancelling an earlier one.
  for (const SetCall& set : GetParam().sets) jar.SetCookie(set.header, set.host, set.path);
  for (const Query& query : GetParam().queries) {
    EXPECT_EQ(jar.GetCookieHeader(query.host, query.path, query.secure), query.line)
        << GetParam().what << ": " << query.host << query.path;
  }
}

// Paths match at folder borders: a cookie for /x goes to /x/z/w but not to /xy. Without a path
// attribute the page's folder counts, so /dir/page.wml gives /dir, while /page.wml at the top
// covers that page and not /other. A comma separates two cookies after a quoted value but belongs
// to the date inside expires; that case expects no cookie because its date has passed. Refusals
// are seen as an empty line, so their queries use a host and path that would otherwise match.
const JarCase kJarCases[] = {
    {"domain and path attributes",
     {{"a=1; path=/x; domain=.example.com", "m.example.com", "/x/y.wml"}},
     {{"m.example.com", "/x", false, "Cookie: a=1"},
      {"m.example.com", "/x/z/w", false, "Cookie: a=1"},
      {"example.com", "/x", false, "Cookie: a=1"},
      {"m.example.com", "/xy", false, ""},
      {"other.com", "/x", false, ""}}},
    {"default path from a page in a folder",
     {{"a=1", "h.com", "/dir/page.wml"}},
     {{"h.com", "/dir", false, "Cookie: a=1"}, {"h.com", "/dir/x", false, "Cookie: a=1"}, {"h.com", "/", false, ""}}},
    {"default path from a page at the top",
     {{"a=1", "h.com", "/page.wml"}},
     {{"h.com", "/page.wml", false, "Cookie: a=1"}, {"h.com", "/other", false, ""}}},
    {"a top-level domain is refused", {{"a=1; domain=com", "h.com", "/"}}, {{"h.com", "/", false, ""}}},
    {"a domain that is not a tail at a dot is refused",
     {{"a=1; domain=.example.com", "badexample.com", "/"}},
     {{"badexample.com", "/", false, ""}}},
    {"same key replaces, names without regard to case",
     {{"a=1", "h.com", "/p"}, {"a=2", "h.com", "/p"}, {"A=3", "h.com", "/p"}},
     {{"h.com", "/p", false, "Cookie: A=3"}}},
    {"secure only over https",
     {{"a=1; secure", "h.com", "/x/y"}, {"b=2; secure; path=/x", "h.com", "/x/y"}},
     {{"h.com", "/x", false, ""}, {"h.com", "/x", true, "Cookie: a=1; b=2"}}},
    {"version 2 is refused", {{"a=1; version=2", "h.com", "/"}}, {{"h.com", "/", false, ""}}},
    {"dollar attributes are ignored", {{"a=1; $Path=/x", "h.com", "/d/p"}}, {{"h.com", "/d", false, "Cookie: a=1"}}},
    {"attribute names are case-sensitive", {{"a=1; Path=/x", "h.com", "/d/p"}}, {{"h.com", "/d", false, "Cookie: a=1"}}},
    {"more specific paths first",
     {{"c=3; path=/a", "h.com", "/a/b/x"}, {"b=2; path=/a/b", "h.com", "/a/b/x"}},
     {{"h.com", "/a/b/x", false, "Cookie: b=2; c=3"}}},
    {"a quoted value keeps quotes and semicolon",
     {{"a=\"x;y\"; path=/", "h.com", "/"}},
     {{"h.com", "/", false, "Cookie: a=\"x;y\""}}},
    {"an attribute given twice refuses the cookie",
     {{"a=1; path=/x; path=/y", "h.com", "/x/p"}},
     {{"h.com", "/x", false, ""}, {"h.com", "/y", false, ""}}},
    {"a missing closing quote refuses the cookie", {{"a=\"x; path=/", "h.com", "/"}}, {{"h.com", "/", false, ""}}},
    {"two cookies after a quoted value",
     {{"a=\"1\", b=2; path=/", "h.com", "/"}},
     {{"h.com", "/", false, "Cookie: a=\"1\"; b=2"}}},
    {"a comma in an expires date stays in the value",
     {{"a=1; expires=Wed, 09 Jun 2021 10:18:14 GMT; path=/", "h.com", "/"}},
     {{"h.com", "/", false, ""}}},
    {"a future expires date",
     {{"a=1; expires=Fri, 01 Jan 2100 00:00:00 GMT; path=/", "h.com", "/"}},
     {{"h.com", "/", false, "Cookie: a=1"}}},
    {"a negative max-age cancels the cookie",
     {{"a=1; path=/", "h.com", "/"}, {"a=1; max-age=-1; path=/", "h.com", "/"}},
     {{"h.com", "/", false, ""}}},
    {"an attribute without value ends the header but keeps the cookie",
     {{"a=1; path=/; HttpOnly", "h.com", "/"}},
     {{"h.com", "/", false, "Cookie: a=1"}}},
    {"cookies of a sub-resource stay with its own host",
     {{"page=1; path=/", "page.com", "/index.wml"}, {"img=2; path=/", "img.com", "/pic.png"}},
     {{"page.com", "/", false, "Cookie: page=1"}, {"img.com", "/", false, "Cookie: img=2"}}},
};

// The description doubles as the test's name, and GoogleTest demands unique names, so no two cases
// may reduce to the same one.
INSTANTIATE_TEST_SUITE_P(Table, CookieJarCases, testing::ValuesIn(kJarCases),
                         [](const auto& info) { return CaseName(info.param.what); });

// GoogleTest builds a new fixture for each test, so every test starts with an empty device folder
// and leaves no list behind for the next.
class CookieListTest : public testing::Test {
 protected:
  TempDevice device_;
  WideString list_ = TempDevice::Device("\\Cookies.lst");
};

TEST_F(CookieListTest, SavesOnlyPersistentUnexpiredPlainCookies) {
  CookieJar jar(&FixedNow);
  jar.SetCookie("p=1; max-age=60; path=/x; domain=.example.com", "m.example.com", "/x/y");
  // The next three must be missing from the file, each for its own reason: no lifetime given, a
  // lifetime of zero, and the secure attribute.
  jar.SetCookie("s=2", "m.example.com", "/x/y");
  jar.SetCookie("z=3; max-age=0", "m.example.com", "/x/y");
  jar.SetCookie("sec=4; max-age=60; secure", "m.example.com", "/x/y");
  ASSERT_TRUE(jar.Save(list_));
  // Fields are separated by tabs: domain first, path third, expiry fifth, name and value last. The
  // expiry is absolute, 1800000000 + 60 = 1800000060, not the max-age that was received.
  EXPECT_EQ(device_.ReadHost("\\Cookies.lst"),
            ".example.com\t1\t/x\t1\t" + std::to_string(kNow + 60) + "\t0\tp\t1\n");
}

TEST_F(CookieListTest, ListIsReadableByItsOwnerOnly) {
  CookieJar jar(&FixedNow);
  jar.SetCookie("p=1; max-age=60", "h.com", "/");
  ASSERT_TRUE(jar.Save(list_));
  struct stat info {};
  ASSERT_EQ(stat(device_.Host("\\Cookies.lst").c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(CookieListTest, SaveThenLoadRestoresTheCookies) {
  CookieJar jar(&FixedNow);
  jar.SetCookie("b=2; max-age=60; path=/a/b", "h.com", "/a/b/x");
  jar.SetCookie("c=\"q;v\"; max-age=60; path=/a", "h.com", "/a/b/x");
  ASSERT_TRUE(jar.Save(list_));
  // A second jar makes sure the cookies come from the file and not from memory. The expected line
  // also shows that the quoted semicolon survives and that the longer path still goes first.
  CookieJar loaded(&FixedNow);
  ASSERT_TRUE(loaded.Load(list_));
  EXPECT_EQ(loaded.GetCookieHeader("h.com", "/a/b/x", false), "Cookie: b=2; c=\"q;v\"");
}

// Load returns false when it meets a damaged line, yet the good lines are in the jar afterwards,
// so false does not mean that nothing was loaded. The short line has four of the eight fields, and
// the other bad one has a 7 where good lines have 0 or 1. Both CR LF and a missing final line feed
// are accepted. The cookie set beforehand is gone: the list replaces the jar's content.
TEST_F(CookieListTest, DamagedLinesAreSkippedAndTheRestKept) {
  const std::string good1 = "h.com\t0\t/\t0\t1900000000\t0\ta\t1\r\n";
  const std::string shortLine = "h.com\t0\t/\t0\n";
  const std::string badFlag = "h.com\t7\t/\t0\t1900000000\t0\tx\t9\n";
  const std::string good2 = "h.com\t0\t/\t0\t1900000000\t0\tb\t2";  // cut off before its line feed
  device_.WriteHost("\\Cookies.lst", good1 + shortLine + badFlag + good2);
  CookieJar jar(&FixedNow);
  jar.SetCookie("old=1", "h.com", "/");
  EXPECT_FALSE(jar.Load(list_));
  EXPECT_EQ(jar.GetCookieHeader("h.com", "/", false), "Cookie: a=1; b=2");
}

TEST_F(CookieListTest, MissingListLeavesTheJarAsItWas) {
  CookieJar jar(&FixedNow);
  jar.SetCookie("old=1", "h.com", "/");
  // Also false, but unlike with a damaged list the earlier cookie must survive, since there was
  // nothing to replace it with.
  EXPECT_FALSE(jar.Load(TempDevice::Device("\\missing.lst")));
  EXPECT_EQ(jar.GetCookieHeader("h.com", "/", false), "Cookie: old=1");
}

TEST_F(CookieListTest, FailedSaveKeepsTheOldList) {
  device_.WriteHost("\\Cookies.lst", "h.com\t0\t/\t0\t1900000000\t0\ta\t1\n");
  CookieJar jar(&FixedNow);
  jar.SetCookie("p=1; max-age=60", "h.com", "/");
  // Nothing has created this folder under the device root, so Save has nowhere to write and must
  // report failure.
  EXPECT_FALSE(jar.Save(TempDevice::Device("\\no such folder\\Cookies.lst")));
  EXPECT_EQ(device_.ReadHost("\\Cookies.lst"), "h.com\t0\t/\t0\t1900000000\t0\ta\t1\n");
}

}  // namespace
