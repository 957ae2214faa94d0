#include <gtest/gtest.h>

#include <string>

#include "loading/page_loader/document_parsing.h"
#include "loading/page_loader/error_page.h"
#include "testing/case_names.h"
#include "testing/tree_dump.h"

namespace {

struct ErrorCase {
  std::int32_t code;
  std::int32_t status;
  const char* message;
  const char* heading;  // the bold line of the page
  const char* title;
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << "code " << c.code << " status " << c.status; }

class ErrorPageTest : public testing::TestWithParam<ErrorCase> {};

// Through the WAP gateway gw.example:9201, which the gateway's own failures name.
TEST_P(ErrorPageTest, MessageHeadingAndRetryLinkOfEachFailure) {
  const ErrorCase& c = GetParam();
  EXPECT_EQ(BuildErrorPage("http://h/p", c.code, c.status, false, "gw.example:9201"), c.message);
  const std::string page = BuildErrorPage("http://h/p", c.code, c.status, true, "gw.example:9201");
  EXPECT_NE(page.find(std::string("<b>") + c.heading + "</b>"), std::string::npos) << page;
  EXPECT_NE(page.find(std::string("<title>") + c.title + "</title>"), std::string::npos);
  EXPECT_NE(page.find(std::string("<br/>") + c.message + "<br/>"), std::string::npos);
  EXPECT_NE(page.find("<wml:go href=\"http://h/p\"/>"), std::string::npos);
  EXPECT_EQ(page.find('%'), std::string::npos) << "a placeholder was left in the page";
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ErrorPageTest,
    testing::Values(ErrorCase{0, 404, "Not Found", "HTTP error 404:", "HTTP error"},
                    ErrorCase{0, 401, "Unauthorized - request requires user authentication.", "HTTP error 401:",
                              "HTTP error"},
                    ErrorCase{0, 505, "HTTP version not supported", "HTTP error 505:", "HTTP error"},
                    ErrorCase{0, 306, "Unknown status code", "HTTP error 306:", "HTTP error"},
                    ErrorCase{0, 418, "Unknown status code", "HTTP error 418:", "HTTP error"},
                    ErrorCase{19, 0, "The attempt to connect to the server failed.", "Network error 19:",
                              "Network error"},
                    ErrorCase{23, 0, "Request Timeout", "HTTP error 408:", "HTTP error"},
                    ErrorCase{-3, 0, "Cannot retrieve - the WAP gateway is not connected.", "Network error -3:",
                              "Network error"},
                    ErrorCase{-6, 0, "Could not decode retrieved compiled WML source.", "Network error -6:",
                              "Network error"},
                    ErrorCase{-7, 0, "Could not dial up.", "Network error -7:", "Network error"},
                    ErrorCase{-8, 0, "Could not read the specified file.", "Network error -8:", "Network error"},
                    ErrorCase{-9, 0, "Application or system error.", "Network error -9:", "Network error"},
                    ErrorCase{-11, 0, "Too many redirects: the server sends the request round in a loop.",
                              "Network error -11:", "Network error"},
                    ErrorCase{-12, 0, "The server redirected the request without saying where to.",
                              "Network error -12:", "Network error"},
                    ErrorCase{-13, 0, "The server could not be reached, or it broke off its answer.",
                              "Network error -13:", "Network error"},
                    ErrorCase{-10, 0, "The address has a scheme the browser cannot load.", "Network error -10:",
                              "Network error"},
                    ErrorCase{-14, 0, "The server redirected the request to an address the browser cannot load.",
                              "Network error -14:", "Network error"},
                    ErrorCase{-15, 0,
                              "The page keeps reopening itself: it went on to new pages by itself again and again "
                              "without a key being pressed, so the browser stopped it.",
                              "Network error -15:", "Network error"},
                    ErrorCase{-99, 0, "Cannot retrieve.", "Network error -99:", "Network error"},
                    ErrorCase{31, 0, "The server sent a response larger than allowed.", "Network error 31:",
                              "Network error"},
                    ErrorCase{33, 0, "The server did not finish the response head in time.", "Network error 33:",
                              "Network error"},
                    ErrorCase{36, 0, "The server's certificate was refused.", "Network error 36:", "Network error"},
                    // A WAP gateway that never answers is named, not shown as an HTTP status.
                    ErrorCase{38, 0, "The WAP gateway gw.example:9201 did not answer in time.", "Network error 38:",
                              "Network error"},
                    ErrorCase{39, 0, "The WAP gateway gw.example:9201 refused the session.", "Network error 39:",
                              "Network error"},
                    ErrorCase{40, 0, "The WAP gateway gw.example:9201 sent an answer that could not be read.",
                              "Network error 40:", "Network error"}),
    [](const auto& info) { return CaseName("code", info.param.code, "status", info.param.status); });

// Every status with a reason phrase has its own string; the others share one.
TEST(ErrorMessage, ReasonPhraseForEveryKnownStatus) {
  const std::string unknown = "Unknown status code";
  for (int status = 100; status < 600; ++status) {
    const bool known = (status >= 200 && status <= 206) || (status >= 300 && status <= 305) || status == 307 ||
                       (status >= 400 && status <= 417) || (status >= 500 && status <= 505);
    const std::string message = ErrorMessage(0, status);
    EXPECT_FALSE(message.empty()) << status;
    EXPECT_EQ(message == unknown, !known) << status;
  }
}

TEST(ErrorPage, InsertedTextsAreEscapedInAttributesAndText) {
  const std::string url = "http://h/a?x=1&y=\"><script>alert(1)</script>";
  const std::string page = BuildErrorPage(url, 0, 404, true);
  const std::string escaped = "http://h/a?x=1&amp;y=&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;";
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"" + escaped + "\">" + escaped + "</a>"), std::string::npos) << page;
  EXPECT_NE(page.find("<wml:go href=\"" + escaped + "\"/>"), std::string::npos);

  // The page parses into a tree with no element the URL tried to add.
  ParseTreeHolder holder;
  ParseDocument(holder, page.data(), static_cast<std::uint32_t>(page.size()), 0);
  const std::string tree = DumpTree(holder.Builder()->GetRoot());
  EXPECT_EQ(tree.find("\nscript"), std::string::npos) << tree;
  EXPECT_EQ(tree.find(" script"), std::string::npos) << tree;
}

TEST(ErrorPage, LongUrlLinksToItsFirstHundredCharacters) {
  std::string url = "http://h/";
  url.append(150 - url.size(), 'a');
  const std::string page = BuildErrorPage(url, 19, 0, true);
  EXPECT_NE(page.find("<a href=\"" + url.substr(0, 100) + "\">" + url + "</a>"), std::string::npos) << page;
}

TEST(ErrorPage, EscapeMarkupTable) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"plain", "plain"}, {"a&b", "a&amp;b"}, {"<>", "&lt;&gt;"}, {"\"q\"", "&quot;q&quot;"},
      {"&amp;", "&amp;amp;"}, {"it's", "it's"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(EscapeMarkup(in), out) << in;
}

}  // namespace
