/*
 * Runs a cookie jar under a clock that stands still and compares its answers word for word. A
 * table of cases files Set-Cookie values and then asks for the Cookie line of a host and path. The
 * fixture tests save the jar to a tab-separated list on a temporary device, read or write that
 * list directly, and load it into a second jar. Filing order matters, because it decides which
 * cookies are replaced and which give way at the limits.
 */
#include "loading/fetching/cookies/cookie_jar.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/file_commit.h"
#include "testing/case_names.h"
#include "testing/temp_device.h"

namespace {

// Expected expiries build on this value. It lies before the 1900000000 of the hand-written list
// lines, so those cookies are still good, and after the 2021 date in the table, so that one has
// run out.
constexpr std::time_t kNow = 1800000000;
std::time_t FixedNow() { return kNow; }

struct SetCall {
  const char* header;
  const char* host;
  const char* path;
};

// The expected line is compared whole, so it takes in the "Cookie: " prefix, the order of the
// cookies and the "; " between them; an empty string means that no header is due.
struct Query {
  const char* host;
  const char* path;
  bool secure;
  const char* line;
};

// The sets go into one jar in the order given, before the first query, so a later one can replace
// or cancel an earlier one.
struct JarCase {
  const char* what;
  std::vector<SetCall> sets;
  std::vector<Query> queries;
};

class CookieJarCases : public testing::TestWithParam<JarCase> {};

TEST_P(CookieJarCases, SendsWhatWasFiled) {
  CookieJar jar(&FixedNow);
  for (const SetCall& set : GetParam().sets) jar.SetCookie(set.header, set.host, set.path);
  for (const Query& query : GetParam().queries) {
    EXPECT_EQ(jar.GetCookieHeader(query.host, query.path, query.secure), query.line)
        << GetParam().what << ": " << query.host << query.path;
  }
}

// Rows that hang on a detail: without a path attribute the page's folder counts, so
// "/dir/page.wml" gives "/dir", which covers "/dir/x" but not "/". The top page "/page.wml" covers
// itself but not "/other". A path matches at a slash, so "/x" does not cover "/xy". In a line the
// longer path comes first, "/a/b" before "/a", and equal paths keep their filing order.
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
    {"an address takes host-only cookies",
     {{"a=1; domain=.0.0.1", "127.0.0.1", "/"},
      {"b=2; domain=127.0.0.1", "127.0.0.1", "/"},
      {"c=3", "127.0.0.1", "/"},
      {"d=4; domain=.1", "10.0.0.1", "/"}},
     {{"127.0.0.1", "/", false, "Cookie: b=2; c=3"}, {"10.0.0.1", "/", false, ""}, {"0.0.1", "/", false, ""}}},
    {"an address spelt in hexadecimal takes host-only cookies",
     {{"a=1; domain=0.0x15", "127.0.0.0x15", "/"}, {"b=2", "127.0.0.0x15", "/"}},
     {{"127.0.0.0x15", "/", false, "Cookie: b=2"}, {"127.1.0.0x15", "/", false, ""}}},
    {"IPv6 addresses take host-only cookies too",
     {{"a=1; domain=.1]", "[::1]", "/"}, {"b=2", "[::1]", "/"}},
     {{"[::1]", "/", false, "Cookie: b=2"}, {"1]", "/", false, ""}}},
    {"a public suffix is no cookie domain",
     {{"a=1; domain=.co.uk", "shop.co.uk", "/"},
      {"b=2; domain=CO.UK", "shop.co.uk", "/"},
      {"c=3; domain=.github.io", "me.github.io", "/"},
      {"d=4; domain=.shop.co.uk", "www.shop.co.uk", "/"}},
     {{"bank.co.uk", "/", false, ""},
      {"shop.co.uk", "/", false, "Cookie: d=4"},
      {"you.github.io", "/", false, ""},
      {"me.github.io", "/", false, ""},
      {"a.shop.co.uk", "/", false, "Cookie: d=4"}}},
    {"a host that is a public suffix keeps its cookie to itself",
     {{"a=1; domain=.github.io", "github.io", "/"}},
     {{"github.io", "/", false, "Cookie: a=1"}, {"me.github.io", "/", false, ""}}},
    {"version 2 is refused", {{"a=1; version=2", "h.com", "/"}}, {{"h.com", "/", false, ""}}},
    {"dollar attributes are ignored", {{"a=1; $Path=/x", "h.com", "/d/p"}}, {{"h.com", "/d", false, "Cookie: a=1"}}},
    {"attribute names in any case",
     {{"a=1; Path=/x; DOMAIN=.example.com; Max-Age=60", "m.example.com", "/x/p"}},
     {{"example.com", "/x", false, "Cookie: a=1"}, {"m.example.com", "/d", false, ""}}},
    {"Secure with a capital keeps the cookie off plain http",
     {{"a=1; Secure; path=/", "h.com", "/"}, {"b=2; SECURE", "h.com", "/"}},
     {{"h.com", "/", false, ""}, {"h.com", "/", true, "Cookie: a=1; b=2"}}},
    {"an attribute given twice in two cases refuses the cookie",
     {{"a=1; path=/x; PATH=/y", "h.com", "/x/p"}},
     {{"h.com", "/x", false, ""}, {"h.com", "/y", false, ""}}},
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
    {"a max-age of many digits keeps the cookie as long as can be",
     {{"a=1; max-age=99999999999999999999999999; path=/", "h.com", "/"}},
     {{"h.com", "/", false, "Cookie: a=1"}}},
    {"a negative max-age of many digits cancels the cookie",
     {{"a=1; path=/", "h.com", "/"}, {"a=1; max-age=-99999999999999999999999999; path=/", "h.com", "/"}},
     {{"h.com", "/", false, ""}}},
    {"an attribute without value ends the header but keeps the cookie",
     {{"a=1; path=/; HttpOnly", "h.com", "/"}},
     {{"h.com", "/", false, "Cookie: a=1"}}},
    {"cookies of a sub-resource stay with its own host",
     {{"page=1; path=/", "page.com", "/index.wml"}, {"img=2; path=/", "img.com", "/pic.png"}},
     {{"page.com", "/", false, "Cookie: page=1"}, {"img.com", "/", false, "Cookie: img=2"}}},
};

INSTANTIATE_TEST_SUITE_P(Table, CookieJarCases, testing::ValuesIn(kJarCases),
                         [](const auto& info) { return CaseName(info.param.what); });

// The list has two spellings here: list_ is the wide path given to the jar, while the tests read
// and write the same file through device_ by its plain device path.
class CookieListTest : public testing::Test {
 protected:
  TempDevice device_;
  WideString list_ = TempDevice::Device("\\Cookies.lst");
};

// Four cookies are filed and one line is left: s has no max-age and ends with the session, z has
// run out at once, and sec is secure, which the list leaves out.
TEST_F(CookieListTest, SavesOnlyPersistentUnexpiredPlainCookies) {
  CookieJar jar(&FixedNow);
  jar.SetCookie("p=1; max-age=60; path=/x; domain=.example.com", "m.example.com", "/x/y");
  jar.SetCookie("s=2", "m.example.com", "/x/y");
  jar.SetCookie("z=3; max-age=0", "m.example.com", "/x/y");
  jar.SetCookie("sec=4; max-age=60; secure", "m.example.com", "/x/y");
  ASSERT_TRUE(jar.Save(list_));
  // The second field is 1 because a domain attribute was given. The expiry is saved as a moment
  // and not as a lifetime: 1800000000 + 60 = 1800000060.
  EXPECT_EQ(device_.ReadHost("\\Cookies.lst"),
            ".example.com\t1\t/x\t1\t" + std::to_string(kNow + 60) + "\t0\tp\t1\n");
}

TEST_F(CookieListTest, HugeMaxAgeIsSavedAsTheLatestExpiry) {
  CookieJar jar(&FixedNow);
  // The max-age is the largest signed 64-bit number, so adding the current time to it would
  // overflow. The saved expiry stops at 2147483647, the largest signed 32-bit number.
  jar.SetCookie("p=1; max-age=9223372036854775807; path=/", "h.com", "/");
  ASSERT_TRUE(jar.Save(list_));
  EXPECT_EQ(device_.ReadHost("\\Cookies.lst"), "h.com\t0\t/\t1\t2147483647\t0\tp\t1\n");
}

TEST_F(CookieListTest, ListIsReadableByItsOwnerOnly) {
  CookieJar jar(&FixedNow);
  jar.SetCookie("p=1; max-age=60", "h.com", "/");
  ASSERT_TRUE(jar.Save(list_));
  struct stat info {};
  ASSERT_EQ(stat(device_.Host("\\Cookies.lst").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(CookieListTest, SaveThenLoadRestoresTheCookies) {
  CookieJar jar(&FixedNow);
  jar.SetCookie("b=2; max-age=60; path=/a/b", "h.com", "/a/b/x");
  // The semicolon would end an unquoted value, so the quotes have to survive the list as well.
  jar.SetCookie("c=\"q;v\"; max-age=60; path=/a", "h.com", "/a/b/x");
  ASSERT_TRUE(jar.Save(list_));
  CookieJar loaded(&FixedNow);
  ASSERT_TRUE(loaded.Load(list_));
  EXPECT_EQ(loaded.GetCookieHeader("h.com", "/a/b/x", false), "Cookie: b=2; c=\"q;v\"");
}

TEST_F(CookieListTest, DamagedLinesAreSkippedAndTheRestKept) {
  // Ends in a carriage return and line feed; the return belongs to the line end and must not
  // become part of the value.
  const std::string good1 = "h.com\t0\t/\t0\t1900000000\t0\ta\t1\r\n";
  const std::string shortLine = "h.com\t0\t/\t0\n";
  const std::string badFlag = "h.com\t7\t/\t0\t1900000000\t0\tx\t9\n";
  const std::string good2 = "h.com\t0\t/\t0\t1900000000\t0\tb\t2\n";
  // Cut off before its line feed: the value may have been cut too.
  const std::string cut = "h.com\t0\t/\t0\t1900000000\t0\tc\t3";
  device_.WriteHost("\\Cookies.lst", good1 + shortLine + badFlag + good2 + cut);
  CookieJar jar(&FixedNow);
  // Gone after the load: a list that can be read replaces what the jar held, even when some of its
  // lines are damaged.
  jar.SetCookie("old=1", "h.com", "/");
  // False reports the damaged lines; the two whole ones are in the jar all the same.
  EXPECT_FALSE(jar.Load(list_));
  EXPECT_EQ(jar.GetCookieHeader("h.com", "/", false), "Cookie: a=1; b=2");
}

// Makes a value of exactly the given length that still tells its number: Value(8, 12) is
// "12-vvvvv". A length below the prefix would cut the number itself.
std::string Value(std::size_t bytes, int n) {
  std::string value = std::to_string(n) + "-";
  value.resize(bytes, 'v');
  return value;
}

// A domain keeps its newest cookies, the jar its newest in all; what was
// filed last is what a site set last, so the oldest give way.
TEST(CookieLimitTest, OldestCookiesGiveWayPerDomainAndInAll) {
  CookieJar jar(&FixedNow);
  for (std::size_t i = 0; i < CookieJar::kMaxPerDomain + 20; ++i) {
    // Both hosts name the same domain, so their cookies count towards one limit. With 20 more than
    // the limit filed, c0 to c19 have to go and c20 is the oldest left.
    jar.SetCookie(("c" + std::to_string(i) + "=1; max-age=60; domain=.shop.example").c_str(),
                  i % 2 == 0 ? "a.shop.example" : "b.shop.example", "/");
  }
  EXPECT_EQ(jar.Count(), CookieJar::kMaxPerDomain);
  const std::string line = jar.GetCookieHeader("a.shop.example", "/", false);
  // The equals sign closes the name; a search for c19 alone would also find c190 to c199.
  EXPECT_EQ(line.find("c19="), std::string::npos);
  EXPECT_NE(line.find("c20="), std::string::npos);
  EXPECT_NE(line.find("c199="), std::string::npos);

  jar.Clear();
  // Cookie i goes to host i / 100, which gives 250 hosts 100 cookies each. They share no domain,
  // so the limit met here is that of the whole jar.
  for (int i = 0; i < 25000; ++i) {
    const std::string host = "h" + std::to_string(i / 100) + ".example";
    jar.SetCookie(("k" + std::to_string(i) + "=" + Value(1000, i) + "; max-age=600").c_str(), host.c_str(), "/");
  }
  EXPECT_EQ(jar.Count(), CookieJar::kMaxCookies);
  EXPECT_EQ(jar.GetCookieHeader("h0.example", "/", false), "");
  EXPECT_NE(jar.GetCookieHeader("h249.example", "/", false).find("k24999="), std::string::npos);
}

TEST_F(CookieListTest, TooLargeCookiesAreRefused) {
  CookieJar jar(&FixedNow);
  jar.SetCookie(("big=" + Value(CookieJar::kMaxCookieBytes, 1) + "; max-age=60").c_str(), "h.com", "/");
  // Exactly at the limit and still taken: 4 bytes of name and kMaxCookieBytes - 4 of value. The
  // one above has a 3-byte name on top of a full-sized value, 3 bytes too many.
  jar.SetCookie(("fits=" + Value(CookieJar::kMaxCookieBytes - 4, 2) + "; max-age=60").c_str(), "h.com", "/");
  // The slash makes this path one byte longer than kMaxAttributeBytes. The request path is the
  // same text, so a path that does not match cannot be the reason for the refusal.
  jar.SetCookie(("p=1; max-age=60; path=/" + std::string(CookieJar::kMaxAttributeBytes, 'p')).c_str(), "h.com",
                ("/" + std::string(CookieJar::kMaxAttributeBytes, 'p')).c_str());
  // The count is what covers the long path: that cookie would not be sent for "/" anyway, so the
  // Cookie line could not show its refusal.
  EXPECT_EQ(jar.Count(), 1u);
  EXPECT_NE(jar.GetCookieHeader("h.com", "/", false).find("fits="), std::string::npos);
}

// 25,000 cookies of 1 KB once made a list past what a load reads, and the
// next start had none: now the list stays small and loads whole.
TEST_F(CookieListTest, ManyLargeCookiesStillLoadAfterASave) {
  CookieJar jar(&FixedNow);
  for (int i = 0; i < 25000; ++i) {
    const std::string host = "h" + std::to_string(i / 100) + ".example";
    jar.SetCookie(("k" + std::to_string(i) + "=" + Value(1000, i) + "; max-age=600").c_str(), host.c_str(), "/");
  }
  ASSERT_TRUE(jar.Save(list_));
  EXPECT_LT(std::filesystem::file_size(device_.Host("\\Cookies.lst")), CookieJar::kMaxListBytes / 4);
  CookieJar loaded(&FixedNow);
  ASSERT_TRUE(loaded.Load(list_));
  EXPECT_EQ(loaded.Count(), CookieJar::kMaxCookies);
  EXPECT_NE(loaded.GetCookieHeader("h249.example", "/", false).find("k24999="), std::string::npos);
  // Saved oldest first, so the loaded jar drops the same cookies first.
  loaded.SetCookie("newest=1; max-age=600", "n.example", "/");
  // The jar is full after the load, so one more cookie pushes out the oldest. With 25000 filed and
  // 3000 kept that is k22000, on host 22000 / 100 = 220, and k22001 stays.
  EXPECT_EQ(loaded.GetCookieHeader("h220.example", "/", false).find("k22000="), std::string::npos);
  EXPECT_NE(loaded.GetCookieHeader("h220.example", "/", false).find("k22001="), std::string::npos);
}

// A list written before the limits, larger than a load reads, gives what
// fits instead of nothing.
TEST_F(CookieListTest, ListLargerThanTheReadLimitLoadsWhatFits) {
  // Written by hand, since a jar within its limits does not save this much: 25000 lines of over
  // 1,000 bytes are more than 25 MB.
  std::string text;
  for (int i = 0; i < 25000; ++i) {
    text += "h" + std::to_string(i / 100) + ".example\t0\t/\t0\t1900000000\t0\tk" + std::to_string(i) + "\t" +
            Value(1000, i) + "\n";
  }
  ASSERT_GT(text.size(), CookieJar::kMaxListBytes);
  device_.WriteHost("\\Cookies.lst", text);
  CookieJar jar(&FixedNow);
  EXPECT_FALSE(jar.Load(list_));  // the line the limit cut through is lost
  EXPECT_EQ(jar.Count(), CookieJar::kMaxCookies);
}

TEST_F(CookieListTest, MissingListLeavesTheJarAsItWas) {
  CookieJar jar(&FixedNow);
  jar.SetCookie("old=1", "h.com", "/");
  // A list that is not there gives false like a damaged one, but leaves the jar's cookies in
  // place.
  EXPECT_FALSE(jar.Load(TempDevice::Device("\\missing.lst")));
  EXPECT_EQ(jar.GetCookieHeader("h.com", "/", false), "Cookie: old=1");
}

TEST_F(CookieListTest, FailedSaveKeepsTheOldList) {
  device_.WriteHost("\\Cookies.lst", "h.com\t0\t/\t0\t1900000000\t0\ta\t1\n");
  CookieJar jar(&FixedNow);
  jar.SetCookie("p=1; max-age=60", "h.com", "/");
  EXPECT_FALSE(jar.Save(TempDevice::Device("\\no such folder\\Cookies.lst")));
  EXPECT_EQ(device_.ReadHost("\\Cookies.lst"), "h.com\t0\t/\t0\t1900000000\t0\ta\t1\n");
}

TEST_F(CookieListTest, RequestsAreNotHeldUpWhileASaveWaitsForTheList) {
  // Another program holds the list's lock: the save waits for it, up to its bound.
  ExclusiveFileLock other;
  ASSERT_TRUE(other.TryAcquire(StoreLockPath(list_).c_str()));
  CookieJar jar(&FixedNow);
  // No list exists yet, so the load fails, but it is the call that names list_ to this jar;
  // SaveChanges takes no path.
  ASSERT_FALSE(jar.Load(list_));
  jar.SetCookie("p=1; max-age=60", "h.com", "/");
  std::atomic<bool> saveEnded{false};
  std::thread save([&] {
    jar.SaveChanges();
    saveEnded = true;
  });
  // Gives the thread time to reach the lock. The save's own bound has to be longer than this
  // pause, or the save would have ended before the check below.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // The Cookie line and a new cookie are had while the save still waits.
  jar.SetCookie("q=2; max-age=60", "h.com", "/");
  EXPECT_EQ(jar.GetCookieHeader("h.com", "/", false), "Cookie: p=1; q=2");
  // Checked before the release, to show that the two calls above ran during the wait and not after
  // it.
  EXPECT_FALSE(saveEnded);
  other.Release();
  save.join();
  // Both reach the list: the one the save took, and the one filed meanwhile at the next save.
  ASSERT_TRUE(jar.SaveChanges());
  CookieJar loaded(&FixedNow);
  ASSERT_TRUE(loaded.Load(list_));
  EXPECT_EQ(loaded.GetCookieHeader("h.com", "/", false), "Cookie: p=1; q=2");
}

}  // namespace
