/*
 * Tests a URL class from reading text into parts, through resolving references and writing
 * requests, to copying and comparing. A URL is filled by Set or Parse, changed by Resolve,
 * ResolveRelative or AppendQuery, and read back through GetPart, Port, RequestTarget and
 * AbsoluteUri. Tables hold the cases, and the resolution table is shared by two tests: one checks
 * its expected texts, the other compares its standard rows with Python's urljoin. A failed Set or
 * Resolve empties the object, so tests that go on after a failure set it again first.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/url/url.h"
#include "testing/case_names.h"

namespace {

// ---------------------------------------------------------------- parsing

struct ParseCase {
  const char* text;
  bool ok;
  const char* scheme;
  // Keeps its letter case, as in "Host.Example"; empty for file URLs that start with three
  // slashes.
  const char* host;
  // The digits after the colon, or an empty string when the text names no port. The default port
  // shows up in Port() but not here.
  const char* portText;
  const char* path;
  // Without its '?', and ending at a '#'.
  const char* query;
  const char* fragment;
  const char* whole;
  // The port in use: the written one, else 80 for http and 443 for https, and 0 for file and
  // mailto. A written port must lie between 1 and 65535, so 0 and 65536 make the parse fail.
  int port;
};

// Builds a row for a text that must be refused. The null parts are not compared, because the test
// returns before it reaches them.
ParseCase Fails(const char* text) {
  return ParseCase{text, false, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0};
}

class UrlParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(UrlParseTest, SplitsIntoParts) {
  const ParseCase& c = GetParam();
  Url url;
  ASSERT_EQ(url.Set(c.text, false), c.ok) << c.text;
  if (!c.ok) {
    // A failed parse leaves an empty, reusable URL.
    EXPECT_STREQ(url.GetPart(UrlPart::Whole), "");
    EXPECT_EQ(url.GetPart(UrlPart::Scheme), nullptr);
    // The same object is used again, which shows that nothing from the failed parse lingers.
    EXPECT_TRUE(url.Set("http://h/", false));
    return;
  }
  EXPECT_STREQ(url.GetPart(UrlPart::Scheme), c.scheme);
  EXPECT_STREQ(url.GetPart(UrlPart::Host), c.host);
  EXPECT_STREQ(url.GetPart(UrlPart::PortText), c.portText);
  EXPECT_STREQ(url.GetPart(UrlPart::Path), c.path);
  EXPECT_STREQ(url.GetPart(UrlPart::Query), c.query);
  EXPECT_STREQ(url.GetPart(UrlPart::Fragment), c.fragment);
  EXPECT_STREQ(url.GetPart(UrlPart::Whole), c.whole);
  EXPECT_EQ(url.Port(), c.port);
}

// text, ok, scheme, host, port text, path, query, fragment, whole, port
INSTANTIATE_TEST_SUITE_P(
    Table, UrlParseTest,
    testing::Values(
        ParseCase{"HTTP://Host.Example/a", true, "http", "Host.Example", "", "/a", "", "",
                  "http://Host.Example/a", 80},
        ParseCase{"https://h/", true, "https", "h", "", "/", "", "", "https://h/", 443},
        ParseCase{"http://h", true, "http", "h", "", "/", "", "", "http://h", 80},
        ParseCase{"http://h:8080?x", true, "http", "h", "8080", "/", "x", "", "http://h:8080?x", 8080},
        ParseCase{"http://h/p?q#f", true, "http", "h", "", "/p", "q", "f", "http://h/p?q", 80},
        ParseCase{"http://h#f?g", true, "http", "h", "", "/", "", "f?g", "http://h", 80},
        Fails("http://h:/x"),
        Fails("http://h:0/x"),
        ParseCase{"http://h:65535/x", true, "http", "h", "65535", "/x", "", "", "http://h:65535/x", 65535},
        Fails("http://h:65536/x"),
        Fails("http://h:99999999999999999999/x"),
        Fails("http://h:-1/x"),
        ParseCase{"http:h/x", true, "http", "h", "", "/x", "", "", "http:h/x", 80},
        Fails("http:/x"),
        Fails("http://"),
        // User information is not understood: the host ends at the colon.
        Fails("http://user:8pw@h/x"),
        Fails("http://user:pw@h/x"),
        Fails("https://user@h/x"),
        Fails("http://h:80@o/x"),
        // Nor a backslash in the authority, which other readers pass over
        // to take what follows an at sign as the host.
        Fails("http://h\\@o:8080/x.txt"),
        Fails("http://h\\x"),
        Fails("https://h\\"),
        Fails("http://h:8080\\@o/x"),
        Fails("http://h:8080\\.o/x"),
        ParseCase{"http://h/a\\b", true, "http", "h", "", "/a\\b", "", "", "http://h/a\\b", 80},
        ParseCase{"http://h:8080?@o:80/x", true, "http", "h", "8080", "/", "@o:80/x", "", "http://h:8080?@o:80/x",
                  8080},
        ParseCase{"file:///C:/dir/page.wml", true, "file", "", "", "C:/dir/page.wml", "", "",
                  "file:///C:/dir/page.wml", 0},
        ParseCase{"file://\\dir\\page.wml", true, "file", "", "", "\\dir\\page.wml", "", "",
                  "file://\\dir\\page.wml", 0},
        ParseCase{"file://./x.wml", true, "file", "", "", "./x.wml", "", "", "file://./x.wml", 0},
        Fails("file://h:80/x"),
        Fails("file://"),
        ParseCase{"mailto:someone@h.example", true, "mailto", "someone@h.example", "", "/", "", "",
                  "mailto:someone@h.example", 0},
        Fails("mailto:"),
        Fails("ftp://h/x"),
        Fails("abcdefg://h/x"),
        Fails(":x"),
        Fails("no scheme here"),
        Fails("")),
    [](const auto& info) { return CaseName(info.index, info.param.text); });

// ---------------------------------------------------------------- hosts

struct HostCase {
  const char* text;
  const char* host;   // null: the address is refused
  const char* whole;
};

class UrlHostTest : public testing::TestWithParam<HostCase> {};

// A host the resolver reads as an IPv4 address is held in dotted decimal,
// as the URL standard's IPv4 parser reads it; one that ends in a number but
// is no address is refused; any other name stays as written.
TEST_P(UrlHostTest, ReadsTheHostAsTheResolverDoes) {
  const HostCase& c = GetParam();
  Url url;
  ASSERT_EQ(url.Set(c.text, false), c.host != nullptr) << c.text << " read as " << url.GetPart(UrlPart::Host);
  if (c.host == nullptr) return;
  EXPECT_STREQ(url.GetPart(UrlPart::Host), c.host);
  EXPECT_STREQ(url.GetPart(UrlPart::Whole), c.whole);
}

// text, host, whole
INSTANTIATE_TEST_SUITE_P(
    Table, UrlHostTest,
    testing::Values(
        // Addresses, written in dotted decimal.
        HostCase{"http://127.0.0.0x15:8080/x", "127.0.0.21", "http://127.0.0.21:8080/x"},
        HostCase{"http://2130706453/", "127.0.0.21", "http://127.0.0.21/"},
        HostCase{"http://0x7f000015/", "127.0.0.21", "http://127.0.0.21/"},
        HostCase{"http://0X7F000015/", "127.0.0.21", "http://127.0.0.21/"},
        HostCase{"http://0177.0.0.21/", "127.0.0.21", "http://127.0.0.21/"},
        HostCase{"http://127.0.21/", "127.0.0.21", "http://127.0.0.21/"},
        HostCase{"http://127.21/", "127.0.0.21", "http://127.0.0.21/"},
        HostCase{"http://0x7f.0.025/", "127.0.0.21", "http://127.0.0.21/"},
        HostCase{"http://127.0.0.21./", "127.0.0.21", "http://127.0.0.21/"},
        HostCase{"http://0x7f000015.?q#f", "127.0.0.21", "http://127.0.0.21?q"},
        HostCase{"http://0x00000000000000000000007f.0001/", "127.0.0.1", "http://127.0.0.1/"},
        HostCase{"http://4294967295/", "255.255.255.255", "http://255.255.255.255/"},
        HostCase{"http://0/", "0.0.0.0", "http://0.0.0.0/"},
        HostCase{"http://0x/", "0.0.0.0", "http://0.0.0.0/"},
        HostCase{"http://1.0x/", "1.0.0.0", "http://1.0.0.0/"},
        HostCase{"HTTPS://0x7f.1:8443/a?b", "127.0.0.1", "https://127.0.0.1:8443/a?b"},
        HostCase{"http:0x7f.1/x", "127.0.0.1", "http:127.0.0.1/x"},
        HostCase{"https://10.0.0.0x15:443/", "10.0.0.21", "https://10.0.0.21:443/"},
        HostCase{"http://127.0.0.1/", "127.0.0.1", "http://127.0.0.1/"},
        // "localhost." is the machine whatever the resolver makes of the dot.
        HostCase{"http://localhost.:8080/", "localhost", "http://localhost:8080/"},
        HostCase{"http://LocalHost./", "LocalHost", "http://LocalHost/"},
        // Names, as written.
        HostCase{"http://0xg/", "0xg", "http://0xg/"},
        HostCase{"http://0x.example/", "0x.example", "http://0x.example/"},
        HostCase{"http://example.0x1g/", "example.0x1g", "http://example.0x1g/"},
        HostCase{"http://1.2.3.a4/", "1.2.3.a4", "http://1.2.3.a4/"},
        HostCase{"http://1e5/", "1e5", "http://1e5/"},
        HostCase{"http://1.2.3.4../", "1.2.3.4..", "http://1.2.3.4../"},
        HostCase{"http://Example.com./", "Example.com.", "http://Example.com./"},
        HostCase{"http://localhost../", "localhost..", "http://localhost../"},
        // Ending in a number without being an address, or past 32 bits.
        HostCase{"http://1.2.3.4.5/", nullptr, nullptr},
        HostCase{"http://08.0.0.1/", nullptr, nullptr},
        HostCase{"http://09/", nullptr, nullptr},
        HostCase{"http://256.0.0.1/", nullptr, nullptr},
        HostCase{"http://1.2.3.256/", nullptr, nullptr},
        HostCase{"http://1.2.65536/", nullptr, nullptr},
        HostCase{"http://4294967296/", nullptr, nullptr},
        HostCase{"http://0x100000000/", nullptr, nullptr},
        HostCase{"http://99999999999999999999999999/", nullptr, nullptr},
        HostCase{"http://a.1/", nullptr, nullptr},
        HostCase{"http://example.09/", nullptr, nullptr},
        HostCase{"http://x.0x/", nullptr, nullptr},
        HostCase{"http://1..2/", nullptr, nullptr},
        HostCase{"http://.1/", nullptr, nullptr},
        // IPv6 literals are not read, as before.
        HostCase{"http://[::1]:8080/", nullptr, nullptr},
        // Other schemes keep their host as written.
        HostCase{"mailto:a@0x7f.1", "a@0x7f.1", "mailto:a@0x7f.1"},
        HostCase{"file://0x7f.1/x", "0x7f.1", "file://0x7f.1/x"}),
    [](const auto& info) { return CaseName(info.index, info.param.text); });

// Rewriting a host never makes a text longer than a URL may be.
TEST(UrlHostLimits, AddressWrittenOutStaysWithinTheLongestText) {
  const std::string fits = "/" + std::string(Url::kMaxLength - std::string("http://0.0.0.0/").size(), 'x');
  Url url;
  ASSERT_TRUE(url.Set("http://0" + fits, false));
  EXPECT_EQ(std::string(url.GetPart(UrlPart::Whole)), "http://0.0.0.0" + fits);
  // One more character leaves the given text five short of the limit, but its rewritten form is
  // one over, so the limit has to hold for the result as well as for the input.
  EXPECT_FALSE(url.Set("http://0" + fits + "x", false));
  EXPECT_STREQ(url.GetPart(UrlPart::Whole), "");
}

TEST(UrlParseLimits, LongestTextParsesOneMoreFails) {
  std::string base = "http://h/";
  // The filler makes up the difference, so the text is exactly kMaxLength long and one more
  // character must fail.
  std::string longest = base + std::string(Url::kMaxLength - base.size(), 'x');
  Url url;
  EXPECT_TRUE(url.Set(longest, false));
  EXPECT_EQ(std::string(url.GetPart(UrlPart::Whole)), longest);
  EXPECT_FALSE(url.Set(longest + "x", false));
  EXPECT_FALSE(url.Set(std::string(1 << 20, 'x'), false));
}

TEST(UrlParseLimits, EmbeddedNulFails) {
  Url url;
  EXPECT_FALSE(url.Set(std::string("http://h/a\0b", 12), false));
}

TEST(UrlParts, OutOfTableIndexAndNewUrl) {
  Url url;
  // A new URL has no scheme text, and so gives null here, yet Scheme() and Port() already answer
  // http and 80.
  EXPECT_EQ(url.GetPart(UrlPart::Scheme), nullptr);
  EXPECT_STREQ(url.GetPart(UrlPart::Whole), "");
  EXPECT_STREQ(url.GetPart(UrlPart::Path), "/");
  EXPECT_EQ(url.Scheme(), UrlScheme::Http);
  EXPECT_EQ(url.Port(), 80);
  // Plain numbers outside the range of parts give null instead of reading past the table.
  EXPECT_EQ(url.GetPart(7), nullptr);
  EXPECT_EQ(url.GetPart(-1), nullptr);
}

// A URL parsed from one of its own parts must not read storage it is overwriting.
TEST(UrlParts, ParsingOwnPartIsSafe) {
  Url url;
  ASSERT_TRUE(url.Set("http://h/p?q#f", false));
  // The argument points into the URL's own storage. The fragment disappears because the whole text
  // does not include it.
  ASSERT_TRUE(url.Parse(url.GetPart(UrlPart::Whole)));
  EXPECT_STREQ(url.GetPart(UrlPart::Whole), "http://h/p?q");
  // The path "/p" taken as a reference replaces path and query together, so "?q" is gone
  // afterwards.
  ASSERT_TRUE(url.ResolveRelative(url.GetPart(UrlPart::Path)));
  EXPECT_STREQ(url.GetPart(UrlPart::Whole), "http://h/p");
}

// ---------------------------------------------------------------- written

struct WrittenCase {
  const char* text;
  const char* target;
  // Built from the parts and not copied from the text: a port that was written comes out as a
  // plain number, even the default one, so ":0080" becomes ":80" and ":80x" becomes ":80". A
  // missing "/" is put in before the query, which keeps the query apart from the host and port.
  const char* absolute;
};

class UrlWrittenTest : public testing::TestWithParam<WrittenCase> {};

// What is sent names the host, port and request target that were read, and
// reads back to them.
TEST_P(UrlWrittenTest, WritesTheRequestFromTheParts) {
  const WrittenCase& c = GetParam();
  Url url;
  ASSERT_TRUE(url.Set(c.text, false)) << c.text;
  EXPECT_EQ(url.RequestTarget(), c.target);
  EXPECT_EQ(url.AbsoluteUri(), c.absolute);
  // Reads the written URI back with a second object. Host, port and target must match the first
  // reading, and writing it once more must give the same text.
  Url sent;
  ASSERT_TRUE(sent.Set(url.AbsoluteUri(), false)) << url.AbsoluteUri();
  EXPECT_STREQ(sent.GetPart(UrlPart::Host), url.GetPart(UrlPart::Host));
  EXPECT_EQ(sent.Port(), url.Port());
  EXPECT_EQ(sent.RequestTarget(), url.RequestTarget());
  EXPECT_EQ(sent.AbsoluteUri(), url.AbsoluteUri());
}

// text, request target, absolute URI
INSTANTIATE_TEST_SUITE_P(Table, UrlWrittenTest,
                         testing::Values(WrittenCase{"http://h:8080?@o:80/x", "/?@o:80/x", "http://h:8080/?@o:80/x"},
                                         WrittenCase{"http://h", "/", "http://h/"},
                                         WrittenCase{"HTTP://H:0080/p?q#f", "/p?q", "http://H:80/p?q"},
                                         WrittenCase{"http://h:80x/p", "/p", "http://h:80/p"},
                                         WrittenCase{"http://h/p?", "/p?", "http://h/p?"},
                                         WrittenCase{"http://h/p#f?g", "/p", "http://h/p"},
                                         WrittenCase{"https://h:443/x", "/x", "https://h:443/x"},
                                         WrittenCase{"http:h?q", "/?q", "http://h/?q"},
                                         WrittenCase{"http://h/c:80/x", "/c:80/x", "http://h/c:80/x"},
                                         WrittenCase{"http://h/a\\b@o/", "/a\\b@o/", "http://h/a\\b@o/"}),
                         [](const auto& info) { return CaseName(info.index, info.param.text); });

// ---------------------------------------------------------------- resolving

// The resolved text, fragment included.
std::string Resolve(const std::string& base, const std::string& reference, bool* ok) {
  // Shared by the table test and the comparison with urljoin. The result is an empty string on
  // failure, so callers look at ok to tell that apart from a resolved text.
  Url url;
  *ok = url.Set(base, false) && url.Resolve(reference, true);
  if (!*ok) return std::string();
  std::string text = url.GetPart(UrlPart::Whole);
  // The whole text lacks the fragment, so it is joined on again here. An empty fragment adds no
  // '#'.
  std::string fragment = url.GetPart(UrlPart::Fragment);
  if (!fragment.empty()) text += "#" + fragment;
  return text;
}

struct ResolveCase {
  const char* base;
  const char* reference;
  const char* expected;  // null: resolution fails
  // True where python3's urllib.parse.urljoin must agree. Where it is false
  // the browser deliberately differs from the standard, as the note says.
  bool standard;
  // Printed when the row fails, to say why the expected text is not the standard one.
  const char* note;
};

// The base used by the examples in RFC 3986, section 5.4. Its host is "a", so the directory that
// references start from is "/b/c/", and "d;p" is a last segment with parameters.
constexpr const char* kRfcBase = "http://a/b/c/d;p?q";

const std::vector<ResolveCase>& ResolveCases() {
  // From the directory "/b/c/", "../g" gives "/b/g" and "../../g" gives "/g". A third "../" finds
  // nothing left to remove and stays in the result, "/../g", where the standard drops it. Rows
  // that differ from the standard in this way are marked false and carry a note. The static vector
  // lives to the end of the run, so pointers to its rows remain valid.
  static const std::vector<ResolveCase> cases = {
      // RFC 3986, 5.4.1 normal examples.
      {kRfcBase, "g:h", nullptr, false, "only four schemes are known"},
      {kRfcBase, "g", "http://a/b/c/g", true, ""},
      {kRfcBase, "./g", "http://a/b/c/g", true, ""},
      {kRfcBase, "g/", "http://a/b/c/g/", true, ""},
      {kRfcBase, "/g", "http://a/g", true, ""},
      {kRfcBase, "//g", "http://g", true, ""},
      {kRfcBase, "?y", "http://a/b/c/d;p?y", true, ""},
      {kRfcBase, "g?y", "http://a/b/c/g?y", true, ""},
      {kRfcBase, "#s", "http://a/b/c/d;p?q#s", true, ""},
      {kRfcBase, "g#s", "http://a/b/c/g#s", true, ""},
      {kRfcBase, "g?y#s", "http://a/b/c/g?y#s", true, ""},
      {kRfcBase, ";x", "http://a/b/c/d;x", false, "parameters alone keep the base path"},
      {kRfcBase, "g;x", "http://a/b/c/g;x", true, ""},
      {kRfcBase, "g;x?y#s", "http://a/b/c/g;x?y#s", true, ""},
      {kRfcBase, "", "http://a/b/c/d;p?q", true, ""},
      {kRfcBase, ".", "http://a/b/c/", true, ""},
      {kRfcBase, "./", "http://a/b/c/", true, ""},
      {kRfcBase, "..", "http://a/b/", true, ""},
      {kRfcBase, "../", "http://a/b/", true, ""},
      {kRfcBase, "../g", "http://a/b/g", true, ""},
      {kRfcBase, "../..", "http://a/", true, ""},
      {kRfcBase, "../../", "http://a/", true, ""},
      {kRfcBase, "../../g", "http://a/g", true, ""},
      // RFC 3986, 5.4.2 abnormal examples.
      {kRfcBase, "../../../g", "http://a/../g", false, "leading ../ segments stay"},
      {kRfcBase, "../../../../g", "http://a/../../g", false, "leading ../ segments stay"},
      {kRfcBase, "/./g", "http://a/./g", false, "an absolute path is taken as written"},
      {kRfcBase, "/../g", "http://a/../g", false, "an absolute path is taken as written"},
      {kRfcBase, "g.", "http://a/b/c/g.", true, ""},
      {kRfcBase, ".g", "http://a/b/c/.g", true, ""},
      {kRfcBase, "g..", "http://a/b/c/g..", true, ""},
      {kRfcBase, "..g", "http://a/b/c/..g", true, ""},
      {kRfcBase, "./../g", "http://a/b/g", true, ""},
      {kRfcBase, "./g/.", "http://a/b/c/g/", true, ""},
      {kRfcBase, "g/./h", "http://a/b/c/g/h", true, ""},
      {kRfcBase, "g/../h", "http://a/b/c/h", true, ""},
      {kRfcBase, "g;x=1/./y", "http://a/b/c/g;x=1/./y", false, "parameters run from the first ';'"},
      {kRfcBase, "g;x=1/../y", "http://a/b/c/g;x=1/../y", false, "parameters run from the first ';'"},
      {kRfcBase, "g?y/./x", "http://a/b/c/g?y/./x", true, ""},
      {kRfcBase, "g?y/../x", "http://a/b/c/g?y/../x", true, ""},
      {kRfcBase, "g#s/./x", "http://a/b/c/g#s/./x", true, ""},
      {kRfcBase, "g#s/../x", "http://a/b/c/g#s/../x", true, ""},
      {kRfcBase, "http:g", "http:g", false, "a reference with a scheme is taken unchanged"},
      // The browser's own cases.
      {"http://h/a/b/c.wml", "d.wml", "http://h/a/b/d.wml", true, ""},
      {"http://h/a/b/c.wml", "../d", "http://h/a/d", true, ""},
      {"http://h/a/b/c.wml", "./", "http://h/a/b/", true, ""},
      {"http://h/a/b/c.wml", "..", "http://h/a/", true, ""},
      {"http://h/a/b/c.wml", "/x", "http://h/x", true, ""},
      {"http://h/a/b/c.wml", "//o/x", "http://o/x", true, ""},
      {"http://h/a/b/c.wml", "?q", "http://h/a/b/c.wml?q", true, ""},
      {"http://h/a/b/c.wml", "#f", "http://h/a/b/c.wml#f", true, ""},
      {"http://h/a/b/c.wml", "https://o/", "https://o/", true, ""},
      {"http://h/a/b/c.wml", "HTTPS://o/", "https://o/", false, "the reference is kept, its scheme in lower case"},
      {"http://h/a/b/c.wml", "mailto:x", "http://h/a/b/mailto:x", false,
       "a six-letter scheme is a relative path here"},
      {"http://h/c.wml", "../../d", "http://h/../../d", false, "leading ../ segments stay"},
      {"http://h/a//b/c.wml", "d", "http://h/a/b/d", false, "empty segments are dropped"},
      {"http://h/p#f", "#g", "http://h/p#g", true, ""},
      {"http://h:8080/a/b", "c?x=1#top", "http://h:8080/a/c?x=1#top", true, ""},
      {"file:///C:/dir/page.wml", "x.wml", "file:///C:/dir/x.wml", false,
       "the drive letter is the path's start"},
      {"file:///C:\\dir\\page.wml", "sub\\x.wml", "file:///C:/dir/sub/x.wml", false,
       "backslashes separate file segments"},
      {"http://h/a\\b/c", "d\\e", "http://h/a\\b/d\\e", false, "backslashes are plain in http"},
      {"http://h/a/b/c.wml", "//o\\@p/x", nullptr, false, "no backslash in the authority"},
      {"http://h/a/b/c.wml", "//0x7f.1:8080/x", "http://127.0.0.1:8080/x", false, "an address in dotted decimal"},
      {"http://0x7f.1/a/b", "c", "http://127.0.0.1/a/c", false, "an address in dotted decimal"},
      {"http://h/a/b/c.wml", "//1.2.3.4.5/", nullptr, false, "a host that ends in a number is an address"},
      {"http://h/a/b", "ftp://o/", nullptr, false, "only four schemes are known"},
  };
  return cases;
}

class UrlResolveTest : public testing::TestWithParam<ResolveCase> {};

TEST_P(UrlResolveTest, ResolvesAgainstBase) {
  const ResolveCase& c = GetParam();
  bool ok = false;
  std::string got = Resolve(c.base, c.reference, &ok);
  // A null expectation means that setting the base or resolving must fail; the message then shows
  // what came out instead.
  if (c.expected == nullptr) {
    EXPECT_FALSE(ok) << c.reference << " gave " << got;
  } else {
    ASSERT_TRUE(ok) << c.base << " + " << c.reference;
    EXPECT_EQ(got, c.expected) << c.base << " + " << c.reference << " (" << c.note << ")";
  }
}

// Several rows share a reference but differ in base, so the index keeps the test names distinct.
INSTANTIATE_TEST_SUITE_P(Table, UrlResolveTest, testing::ValuesIn(ResolveCases()),
                         [](const auto& info) { return CaseName(info.index, info.param.reference); });

// The rows marked standard are checked against python3's urljoin, run here
// as an independent implementation of RFC 3986; a missing python3 fails.
TEST(UrlResolveOracle, StandardRowsAgreeWithUrljoin) {
  std::string input = testing::TempDir() + "url_oracle_cases.txt";
  // Pointers to the rows written to the file, in the same order, so that answer i belongs to row
  // i.
  std::vector<const ResolveCase*> rows;
  {
    // The stream closes at the end of this block, which flushes the file before Python opens it.
    std::ofstream out(input);
    for (const ResolveCase& c : ResolveCases()) {
      if (!c.standard) continue;
      rows.push_back(&c);
      // One case per line with a tab between base and reference, which works because the standard
      // rows contain neither tabs nor line breaks.
      out << c.base << '\t' << c.reference << '\n';
    }
  }
  // The script strips the line break alone, so an empty reference survives as an empty second
  // field. A line that does not split into exactly two fields raises an error and ends the script
  // with a failing status.
  std::string command =
      "python3 -c 'import sys\nfrom urllib.parse import urljoin\n"
      "for line in open(sys.argv[1]):\n"
      "  b, r = line.rstrip(\"\\n\").split(\"\\t\")\n"
      "  print(urljoin(b, r))' " + input;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<std::string> answers;
  char line[8192];
  // One answer per line, read to the end before pclose collects the exit status. A line longer
  // than the buffer would arrive in pieces and upset the count checked below.
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string answer(line);
    if (!answer.empty() && answer.back() == '\n') answer.pop_back();
    answers.push_back(answer);
  }
  // The status is non-zero when the shell cannot find python3 or the script stops with an error,
  // so a missing interpreter is not mistaken for an empty set of answers.
  ASSERT_EQ(pclose(pipe), 0) << "python3 is needed as the resolution oracle";
  std::remove(input.c_str());
  // Checked before the loop, which indexes both lists with the same number.
  ASSERT_EQ(answers.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    bool ok = false;
    // Our own result and the table's expected text are each compared with urljoin, so a wrong
    // expectation in the table is caught as well as a wrong resolution.
    EXPECT_EQ(Resolve(rows[i]->base, rows[i]->reference, &ok), answers[i])
        << rows[i]->base << " + " << rows[i]->reference;
    EXPECT_EQ(std::string(rows[i]->expected), answers[i]);
  }
}

// Base and reference are bounded before any work is done; anything longer
// fails cleanly instead of running past the working storage.
TEST(UrlResolveLimits, LongReferenceFailsCleanly) {
  // A run of "./" segments makes a reference long without making its result long, because each one
  // disappears in resolving. The loop stops while at least one place is left, and one or two
  // letters then bring the length to exactly kMaxResolveInput.
  std::string dots;
  while (dots.size() + 2 <= Url::kMaxResolveInput - 1) dots += "./";
  std::string longest = dots + std::string(Url::kMaxResolveInput - dots.size(), 'x');
  ASSERT_EQ(longest.size(), Url::kMaxResolveInput);

  Url url;
  ASSERT_TRUE(url.Set("http://h/a/b/c.wml", false));
  // At the bound itself resolving works, and the long input shrinks to "/a/b/" and the trailing
  // letters.
  ASSERT_TRUE(url.Resolve(longest, true));
  EXPECT_EQ(std::string(url.GetPart(UrlPart::Path)),
            "/a/b/" + std::string(Url::kMaxResolveInput - dots.size(), 'x'));

  for (std::size_t size : {Url::kMaxResolveInput + 1, std::size_t{16388}, std::size_t{1} << 20}) {
    // The base is set afresh for each size, since the failed resolve of the round before has
    // emptied the URL.
    ASSERT_TRUE(url.Set("http://h/a/b/c.wml", false));
    std::string reference = dots + std::string(size - dots.size(), 'y');
    EXPECT_FALSE(url.Resolve(reference, true)) << size;
    EXPECT_STREQ(url.GetPart(UrlPart::Whole), "");
    EXPECT_TRUE(url.Set("http://h/", false));
  }
}

TEST(UrlResolveLimits, EmptyBaseOrReference) {
  Url empty;
  // There is no base to complete a relative text in a new URL, so it is refused; an absolute text
  // below needs none.
  EXPECT_FALSE(empty.Set("relative/x", true));
  Url url;
  EXPECT_TRUE(url.Set("http://h/x", true));
  EXPECT_STREQ(url.GetPart(UrlPart::Whole), "http://h/x");
  ASSERT_TRUE(url.Set("http://h/x", false));
  // An empty reference succeeds and leaves the URL as it was.
  EXPECT_TRUE(url.ResolveRelative(""));
  EXPECT_STREQ(url.GetPart(UrlPart::Whole), "http://h/x");
}

// What follows the last "/" of a resolved URL, read off the reference
// alone, for every reference made of up to three of a few pieces against
// bases of each scheme (an empty base resolves nothing; a base of its own
// scheme takes the reference as it stands).
TEST(UrlResolvedLastPiece, IsWhatTheResolvedUrlEndsWithAfterItsLastSlash) {
  const char* bases[] = {"http://h/dir/page", "http://h",   "https://h:8443/a/b/;p?q#f", "file:///C:/dir/page.wml",
                         "file:///",          "mailto:a@h"};
  // Fragments of syntax that change how a reference is read: dot segments, separators, schemes
  // known and unknown, an escape, a backslash and a host that reads as a number. The empty piece
  // lets shorter references appear again in later rounds, which does no harm.
  const std::vector<std::string> pieces = {"",  "a", ".",  "..",  "/",   "//", "?", "#",     ";",
                                           "=", "b c", "%41", "\\", "http:", "x:", "h2", "mailto:", "0x1"};
  std::vector<std::string> references = {""};
  // Each round adds every piece to every reference there so far, so the list grows from 1 to 19,
  // then 361, then 6859 entries, each tried against all six bases.
  for (int length = 0; length < 3; ++length) {
    // Fixed before the loop, because the list grows inside it; comparing with the live size would
    // extend the same round without end.
    const std::size_t count = references.size();
    for (std::size_t i = 0; i < count; ++i) {
      for (const std::string& piece : pieces) references.push_back(references[i] + piece);
    }
  }
  int shown = 0;
  int resolved = 0;
  for (const char* base : bases) {
    for (const std::string& reference : references) {
      const std::optional<std::string_view> piece = Url::ResolvedLastPiece(reference);
      // No value means the reference alone does not settle the ending, so there is nothing to
      // compare.
      if (!piece) continue;
      ++shown;
      Url url;
      ASSERT_TRUE(url.Set(base, false));
      // The last piece is a statement about the resolved URL, so pairs that do not resolve are
      // passed over.
      if (!url.Resolve(reference, true)) continue;
      ++resolved;
      const std::string whole = url.GetPart(UrlPart::Whole);
      // Without a slash in the text rfind gives npos, and npos + 1 wraps to 0, so the whole text
      // is compared.
      EXPECT_EQ(*piece, whole.substr(whole.rfind('/') + 1)) << base << " + " << reference << " = " << whole;
    }
  }
  // The sweep reaches both kinds of reference.
  EXPECT_GT(shown, 10000);
  EXPECT_GT(resolved, 10000);
}

TEST(UrlResolvedLastPiece, NotShownWhereTheBaseOrResolvingDecidesIt) {
  // These have no answer from the reference alone: an empty path leans on the base, a trailing dot
  // segment disappears in resolving, a backslash separates segments in file URLs but not in http
  // ones, and a host with nothing after it can be rewritten, as 0x7f.1 is to 127.0.0.1.
  for (const char* reference : {"", "#f", "?q", ";p", "//?q", "//#f", ".", "..", "a/.", "a/..", "./..?q",
                                "a\\b", "a\\b?x=/y", "http://0x7f.1", "//0x7f.1?q", "http:0x7f.1", "//localhost.",
                                "http://h"}) {
    EXPECT_FALSE(Url::ResolvedLastPiece(reference)) << reference;
  }
  // The fragment is not part of the whole text, so "/z" does not count and the last slash is the
  // one in the query.
  EXPECT_EQ(Url::ResolvedLastPiece("../a?x=/y#/z"), "y");
  // The path ends in a dot segment, but the later slash in the query settles the piece all the
  // same.
  EXPECT_EQ(Url::ResolvedLastPiece("..?x=/y"), "y");
  // Without a slash in it, the whole reference lands behind the base's last slash.
  EXPECT_EQ(Url::ResolvedLastPiece("page?n=1"), "page?n=1");
  EXPECT_EQ(Url::ResolvedLastPiece("/dir/"), "");
  // The host is rewritten here too, but it lies before the last slash and cannot affect the piece.
  EXPECT_EQ(Url::ResolvedLastPiece("//0x7f.1?q=/y"), "y");
  EXPECT_EQ(Url::ResolvedLastPiece("http://0x7f.1/x"), "x");
}

// ---------------------------------------------------------------- query, copies

struct QueryCase {
  const char* url;
  const char* query;
  const char* expected;
};

class UrlAppendQueryTest : public testing::TestWithParam<QueryCase> {};

TEST_P(UrlAppendQueryTest, Appends) {
  const QueryCase& c = GetParam();
  Url url;
  ASSERT_TRUE(url.Set(c.url, false));
  ASSERT_TRUE(url.AppendQuery(c.query));
  EXPECT_STREQ(url.GetPart(UrlPart::Whole), c.expected);
  // Appending a query drops the fragment, as the "#f" row shows.
  EXPECT_STREQ(url.GetPart(UrlPart::Fragment), "");
}

INSTANTIATE_TEST_SUITE_P(Table, UrlAppendQueryTest,
                         testing::Values(QueryCase{"http://h/p", "a=1", "http://h/p?a=1"},
                                         QueryCase{"http://h/p?x", "a=1", "http://h/p?x&a=1"},
                                         QueryCase{"http://h/p?", "a=1", "http://h/p?a=1"},
                                         QueryCase{"http://h/p#f", "a=1", "http://h/p?a=1"}),
                         [](const auto& info) { return CaseName(info.index, info.param.url, info.param.query); });

TEST(UrlAppendQuery, EmptyQueryChangesNothing) {
  Url url;
  ASSERT_TRUE(url.Set("http://h/p?x#f", false));
  // Unlike a real append, an empty one also leaves the fragment in place.
  EXPECT_TRUE(url.AppendQuery(""));
  EXPECT_STREQ(url.GetPart(UrlPart::Whole), "http://h/p?x");
  EXPECT_STREQ(url.GetPart(UrlPart::Fragment), "f");
}

TEST(UrlAppendQuery, TooLongFails) {
  Url url;
  ASSERT_TRUE(url.Set("http://h/p", false));
  EXPECT_FALSE(url.AppendQuery(std::string(Url::kMaxLength, 'q')));
}

TEST(UrlRequestedText, KeptAcrossRedirectsClearedBySet) {
  Url url;
  ASSERT_TRUE(url.Set("http://h/first", false));
  EXPECT_STREQ(url.RequestedText(), "");
  // The first resolve records the text held before it, and the second leaves that record alone, so
  // after several steps it still names the address first set.
  ASSERT_TRUE(url.Resolve("/second", true));
  EXPECT_STREQ(url.RequestedText(), "http://h/first");
  ASSERT_TRUE(url.Resolve("http://o/third", false));
  EXPECT_STREQ(url.RequestedText(), "http://h/first");
  EXPECT_STREQ(url.GetPart(UrlPart::Whole), "http://o/third");

  // Neither the copy constructor nor Assign takes the requested text along; a copy starts with an
  // empty one.
  Url copy(url);
  EXPECT_STREQ(copy.RequestedText(), "");
  Url assigned;
  assigned.Assign(url);
  EXPECT_STREQ(assigned.RequestedText(), "");

  // Setting a new address starts over, so the text from before the earlier resolves must not
  // remain.
  ASSERT_TRUE(url.Set("http://h/fourth", false));
  EXPECT_STREQ(url.RequestedText(), "");
}

TEST(UrlCopy, CopiesPartsIntoOwnStorage) {
  std::string longPath = "http://Host:8080/" + std::string(300, 'p') + "?q=1#frag";
  Url original;
  ASSERT_TRUE(original.Set(longPath, false));
  Url copy(original);
  // The original is overwritten before the copy is read, so a copy that still pointed into the
  // original's storage would show the wrong parts.
  ASSERT_TRUE(original.Set("https://other/", false));
  EXPECT_STREQ(copy.GetPart(UrlPart::Host), "Host");
  EXPECT_EQ(copy.Port(), 8080);
  EXPECT_EQ(std::string(copy.GetPart(UrlPart::Path)), "/" + std::string(300, 'p'));
  EXPECT_STREQ(copy.GetPart(UrlPart::Query), "q=1");
  EXPECT_STREQ(copy.GetPart(UrlPart::Fragment), "frag");
  EXPECT_EQ(copy.Scheme(), UrlScheme::Http);

  // Assigning a URL to itself must leave its parts intact, not clear them before they are read.
  Url& self = copy;
  copy.Assign(self);
  EXPECT_STREQ(copy.GetPart(UrlPart::Host), "Host");

  // A shorter URL of another scheme replaces a longer one. The host must come out empty, which
  // shows that parts missing from the source do not keep their old values.
  Url small;
  ASSERT_TRUE(small.Set("file:///C:/x", false));
  copy = small;
  EXPECT_EQ(copy.Scheme(), UrlScheme::File);
  EXPECT_STREQ(copy.GetPart(UrlPart::Path), "C:/x");
  EXPECT_STREQ(copy.GetPart(UrlPart::Host), "");
}

TEST(UrlEquals, IgnoresFragmentButNotCase) {
  Url a, b, c;
  ASSERT_TRUE(a.Set("http://h/p#one", false));
  ASSERT_TRUE(b.Set("http://h/p#two", false));
  // Differs from the first in the case of the host alone, which is enough to make the two unequal
  // here, although SameOrigin treats such hosts as the same.
  ASSERT_TRUE(c.Set("http://H/p", false));
  EXPECT_TRUE(Url::Equals(a, a));
  EXPECT_TRUE(Url::Equals(a, b));
  EXPECT_FALSE(Url::Equals(a, c));
}

// What credentials are given for: scheme, host and port alike.
TEST(UrlSameOrigin, SchemeHostAndPortMustAllMatch) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } kCases[] = {
      {"http://h/p", "http://h/q?x", true},
      {"http://h/p", "http://H:80/", true},
      {"https://h/p", "https://h:443/q", true},
      {"https://h/p", "http://h/p", false},
      {"http://h:8080/", "http://h/", false},
      {"http://h/", "http://g/", false},
      {"http://h.example/", "http://example/", false},
      {"file:///a", "file:///b", false},
  };
  for (const auto& c : kCases) {
    Url a, b;
    ASSERT_TRUE(a.Set(c.a, false)) << c.a;
    ASSERT_TRUE(b.Set(c.b, false)) << c.b;
    // Checked in both directions, because the answer must not depend on which URL comes first.
    EXPECT_EQ(Url::SameOrigin(a, b), c.same) << c.a << " " << c.b;
    EXPECT_EQ(Url::SameOrigin(b, a), c.same) << c.b << " " << c.a;
  }
  // Two new URLs both report http and port 80, yet they do not match, since no address has been
  // read into either.
  EXPECT_FALSE(Url::SameOrigin(Url(), Url()));
}

}  // namespace
