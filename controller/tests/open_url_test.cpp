// Where opened URLs go: rtsp: links and wtai://wp/mc; numbers reach the
// configured handler programs as one argument each (never a shell), and
// only after the user said yes to a question naming them; mail links and
// other telephony functions go nowhere, typed addresses are completed, and
// only page requests stop the page timers.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "controller/tests/task_test_support.h"
#include "testing/key_script.h"

namespace {

// A handler program (a small shell script run without a shell in between)
// that writes how many arguments it got and each of them to a file.
class HandlerScript {
 public:
  HandlerScript(const char* variable, int exitCode) : m_variable(variable) {
    m_dir = std::filesystem::temp_directory_path() /
            ("marlix-handler-" + std::to_string(getpid()) + "-" + std::to_string(++s_count));
    std::filesystem::create_directories(m_dir);
    const std::string script = (m_dir / "handler.sh").string();
    std::ofstream(script) << "#!/bin/sh\n"
                          << "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > '"
                          << (m_dir / "args.tmp").string() << "' && mv '" << (m_dir / "args.tmp").string() << "' '"
                          << (m_dir / "args").string() << "'\nexit " << exitCode << "\n";
    chmod(script.c_str(), 0700);
    setenv(m_variable, script.c_str(), 1);
  }
  ~HandlerScript() {
    unsetenv(m_variable);
    std::filesystem::remove_all(m_dir);
  }

  bool Ran() const { return std::filesystem::exists(m_dir / "args"); }
  // The arguments the handler got (after it ran).
  std::vector<std::string> Arguments() const {
    std::ifstream file(m_dir / "args", std::ios::binary);
    std::string count;
    std::getline(file, count);
    std::vector<std::string> arguments;
    std::string argument;
    while (std::getline(file, argument, '\0')) arguments.push_back(argument);
    EXPECT_EQ(std::to_string(arguments.size()), count);
    return arguments;
  }

 private:
  static inline int s_count = 0;
  const char* m_variable;
  std::filesystem::path m_dir;
};

using OpenUrlTest = TaskTest;

constexpr const char16_t* kCallQuestion = u"Phone";
constexpr const char16_t* kOpenQuestion = u"Open Address";

// Answers the question with that caption once, Yes with the left soft key
// or No with the right one.
struct Answer : KeyScript {
  Answer(const char16_t* caption, bool yes) : KeyScript(caption) { Press(yes ? VK_TSOFT1 : VK_TSOFT2); }
};

constexpr const char* kStreamLink = "rtsp://127.0.0.1/clip one;echo pwned&&touch x|cat>y 'q' \"z\" `w`";

TEST_F(OpenUrlTest, StreamLinkReachesTheHandlerAsOneArgument) {
  HandlerScript handler("MARLIX_OPEN_HANDLER", 0);
  Answer yes(kOpenQuestion, true);
  ASSERT_TRUE(Load("/tasks/stream.wml"));
  ASSERT_TRUE(Activate("stream"));
  ASSERT_TRUE(PumpUntil([&] { return handler.Ran(); }, 3000));
  EXPECT_EQ(handler.Arguments(), std::vector<std::string>{kStreamLink});
  // Nothing of the text was run as a command.
  EXPECT_FALSE(std::filesystem::exists("x"));
  EXPECT_FALSE(std::filesystem::exists("y"));
  EXPECT_EQ(DocumentUrl(), UrlOf("/tasks/stream.wml"));
  EXPECT_EQ(RequestLines(), std::vector<std::string>{"GET /tasks/stream.wml"});
}

TEST_F(OpenUrlTest, StreamAddressWithCommandSubstitutionIsPassedAsWritten) {
  HandlerScript handler("MARLIX_OPEN_HANDLER", 0);
  Answer yes(kOpenQuestion, true);
  const std::string url = "rtsp://host/$(touch pwned) ; rm -rf ~/nothing | \\ *";
  host_->OpenUrl(Wide(url), false, 0);
  ASSERT_TRUE(PumpUntil([&] { return handler.Ran(); }, 3000));
  EXPECT_EQ(handler.Arguments(), std::vector<std::string>{url});
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(OpenUrlTest, StreamHandlerThatFailsIsReportedAndChangesNothing) {
  HandlerScript handler("MARLIX_OPEN_HANDLER", 1);
  ASSERT_TRUE(Load("/tasks/slow-timer.wml"));
  Answer yes(kOpenQuestion, true);
  KeyScript keys(u"Error");
  keys.Press(VK_RETURN);
  host_->OpenUrl(Wide("rtsp://127.0.0.1/missing"), true, 0);
  EXPECT_TRUE(keys.Done());
  EXPECT_EQ(keys.Appearances(), 1);
  EXPECT_TRUE(host_->AnyTimerRunning());
  EXPECT_EQ(DocumentUrl(), UrlOf("/tasks/slow-timer.wml"));
}

TEST_F(OpenUrlTest, MakeCallDialsTheNumberBeforeTheResultVariable) {
  HandlerScript phone("MARLIX_PHONE_HANDLER", 0);
  Answer yes(kCallQuestion, true);
  ASSERT_TRUE(Load("/tasks/stream.wml"));
  ASSERT_TRUE(Activate("call"));
  ASSERT_TRUE(PumpUntil([&] { return phone.Ran(); }, 3000));
  EXPECT_EQ(phone.Arguments(), std::vector<std::string>{"+4930123"});
}

TEST_F(OpenUrlTest, AddressesThatDialNothing) {
  HandlerScript phone("MARLIX_PHONE_HANDLER", 0);
  KeyScript question(kCallQuestion);
  ASSERT_TRUE(Load("/tasks/go.wml"));
  // A go task never dials: it is a request, and the loader refuses the scheme.
  ASSERT_TRUE(Activate("dial"));
  for (const char* url : {"wtai://wp/mc;", "wtai://wp/sd;12345", "WTAI://wp/mc;12345", "wtai://wp/mc;!x"}) {
    host_->OpenUrl(Wide(url), false, 0);
  }
  PumpFor(500);
  EXPECT_FALSE(phone.Ran());
  EXPECT_EQ(question.Appearances(), 0);
  EXPECT_EQ(RequestLines(), std::vector<std::string>{"GET /tasks/go.wml"});
  EXPECT_EQ(DocumentUrl(), UrlOf("/tasks/go.wml"));
}

TEST_F(OpenUrlTest, MailLinksDoNothing) {
  ASSERT_TRUE(Load("/tasks/stream.wml"));
  ASSERT_TRUE(Activate("mail"));
  ASSERT_EQ(host_->OpenTypedAddress(Wide("mailto:someone@example.org"), WideString(), nullptr, 0), 1);
  PumpFor(300);
  EXPECT_EQ(RequestLines(), std::vector<std::string>{"GET /tasks/stream.wml"});
  EXPECT_EQ(DocumentUrl(), UrlOf("/tasks/stream.wml"));
}

TEST_F(OpenUrlTest, OnlyPageRequestsStopThePageTimers) {
  HandlerScript phone("MARLIX_PHONE_HANDLER", 0);
  HandlerScript open("MARLIX_OPEN_HANDLER", 0);
  Answer noCall(kCallQuestion, false);
  Answer noStream(kOpenQuestion, false);
  ASSERT_TRUE(Load("/tasks/slow-timer.wml"));
  for (const char* url : {"mailto:a@b.c", "wtai://wp/mc;123", "rtsp://127.0.0.1/clip"}) {
    host_->OpenUrl(Wide(url), true, 0);
    EXPECT_TRUE(host_->AnyTimerRunning()) << url;
  }
  // Even when the loader then only jumps within the page.
  host_->OpenUrl(Wide("#t"), true, 0);
  EXPECT_FALSE(host_->AnyTimerRunning());
}

// Whatever on a page names the address - a link, a card timer, an entry
// event, a script, a refresh - nothing is dialled or handed over before the
// user says yes to the question; no leaves the handler unstarted.
struct PageLaunch {
  const char* name;
  const char* deck;
  const char* link;  // activated after loading; "" when the page acts by itself
  bool call;         // the phone; else the "Open" handler
  const char* argument;
};

class PageLaunches : public OpenUrlTest, public ::testing::WithParamInterface<PageLaunch> {};

TEST_P(PageLaunches, WaitForTheUsersYes) {
  const PageLaunch& launch = GetParam();
  for (const bool yes : {false, true}) {
    HandlerScript handler(launch.call ? "MARLIX_PHONE_HANDLER" : "MARLIX_OPEN_HANDLER", 0);
    Answer answer(launch.call ? kCallQuestion : kOpenQuestion, yes);
    host_->OpenUrl(Wide(UrlOf(launch.deck)), false, 0);
    if (*launch.link != 0) {
      ASSERT_TRUE(WaitForDocument(launch.deck)) << yes;
      ASSERT_TRUE(Activate(launch.link)) << yes;
    }
    ASSERT_TRUE(PumpUntil([&] { return answer.Done(); }, 5000)) << "no question; yes=" << yes;
    if (yes) {
      ASSERT_TRUE(PumpUntil([&] { return handler.Ran(); }, 3000));
      EXPECT_EQ(handler.Arguments(), std::vector<std::string>{launch.argument});
    } else {
      PumpFor(500);
      EXPECT_FALSE(handler.Ran());
    }
    EXPECT_EQ(answer.Appearances(), 1) << yes;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, PageLaunches,
    ::testing::Values(PageLaunch{"LinkCall", "/tasks/stream.wml", "call", true, "+4930123"},
                      PageLaunch{"LinkStream", "/tasks/stream.wml", "stream", false, kStreamLink},
                      PageLaunch{"TimerCall", "/tasks/launch-timer.wml", "", true, "09001234567"},
                      PageLaunch{"EntryEventStream", "/tasks/launch-enter.wml", "", false, "rtsp://127.0.0.1/entered"},
                      PageLaunch{"ScriptCall", "/tasks/launch-script.wml", "", true, "0900555"},
                      PageLaunch{"RefreshStream", "/tasks/launch-refresh.xhtml", "", false,
                                 "rtsp://127.0.0.1/refreshed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpenUrlTest, TypedAddressWithoutSchemeGetsHttp) {
  const std::string typed = "127.0.0.1:" + std::to_string(SuitePeer().Port()) + "/tasks/two.wml";
  ASSERT_EQ(host_->OpenTypedAddress(Wide(typed), WideString(), nullptr, 0), 1);
  EXPECT_TRUE(WaitForDocument("/tasks/two.wml"));
}

TEST_F(OpenUrlTest, TypedAddressWithSlashesEarlyIsOpenedAsTyped) {
  ASSERT_TRUE(Load("/tasks/one.wml"));
  // "//" at position 1: no "http://" in front, and the loader refuses it.
  ASSERT_EQ(host_->OpenTypedAddress(Wide("x://127.0.0.1:" + std::to_string(SuitePeer().Port()) + "/tasks/two.wml"),
                                    WideString(), nullptr, 0),
            1);
  PumpFor(300);
  EXPECT_EQ(RequestLines(), std::vector<std::string>{"GET /tasks/one.wml"});
}

TEST_F(OpenUrlTest, TypedAddressWithABodyIsPosted) {
  const std::string body = "a=1&b=two";
  ASSERT_EQ(host_->OpenTypedAddress(Wide(UrlOf("/tasks/two.wml")), Wide("application/x-www-form-urlencoded"),
                                    body.data(), static_cast<std::uint32_t>(body.size())),
            1);
  ASSERT_TRUE(WaitForDocument("/tasks/two.wml"));
  const std::vector<ServerRequest> requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].body, body);
}

}  // namespace
