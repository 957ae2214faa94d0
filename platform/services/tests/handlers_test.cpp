// The shell's "Open" verb and the phone's make-call hand their text to a
// configured program as exactly one argument; failures reach the caller.
#include <gtest/gtest.h>

#include "platform/services/phone.h"
#include "platform/services/process.h"
#include "platform/services/shell_execute.h"
#include "platform/services/tests/service_test_support.h"
#include "platform/sys/clock.h"
#include "platform/sys/wide_string.h"
#include "testing/case_names.h"
#include "testing/key_script.h"
#include "testing/scripted_screen.h"
#include "testing/temp_device.h"

using namespace services_test;

namespace {

// Runs ShellExecuteEx and PhoneMakeCall with a helper program as the configured handler and checks
// what reached it. SetUp names the helper for both and tells it, through the environment, where to
// record its arguments and which exit code to return. Tests adjust those variables, call Open or
// Dial, then compare the result with the record. A missing record means that no handler ran, so
// loops that expect a new one delete the old one first.
class Handlers : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.Set("MARLIX_OPEN_HANDLER", HelperPath());
    env_.Set("MARLIX_PHONE_HANDLER", HelperPath());
    env_.Set("SERVICES_HELPER_RECORD", Record());
    env_.Set("SERVICES_HELPER_EXIT", "0");
  }
  std::string Record() const { return folder_ / "args"; }

  BOOL Open(const std::u16string& file, const char16_t* verb = u"Open", ULONG mask = 0) {
    // Starting from an empty structure keeps the hInstApp or hProcess of an earlier call from
    // passing for this one's. The structure outlives the call, but lpFile points into the caller's
    // string and must not be read afterwards.
    info_ = SHELLEXECUTEINFOW{};
    info_.cbSize = 60;  // what the device's callers put there
    info_.fMask = mask;
    info_.lpVerb = verb;
    info_.lpFile = file.c_str();
    info_.nShow = 1;
    return ShellExecuteEx(&info_);
  }

  // PhoneMakeCall returns its error code directly, with 0 for success, so tests compare the result
  // and do not ask GetLastError.
  LONG Dial(const char16_t* number, DWORD flags = PMCF_DEFAULT) {
    PHONEMAKECALLINFO call{};
    call.cbSize = sizeof call;
    call.dwFlags = flags;
    call.pszDestAddress = number;
    return PhoneMakeCall(&call);
  }

  // hInstApp holds a small number in a handle's type: above 32 means success, and 32 or less is an
  // SE_ERR_ code.
  int ShellCode() const { return static_cast<int>(reinterpret_cast<std::intptr_t>(info_.hInstApp)); }

  TempFolder folder_;
  TempDevice device_;
  ScopedEnv env_;
  SHELLEXECUTEINFOW info_{};
};

using Args = std::vector<std::string>;

// Texts a page can bring: each must reach the handler whole, as one argument.
TEST_F(Handlers, OpenHandsTheTextOverAsOneArgument) {
  const std::vector<std::string> texts = {
      "rtsp://media.example/clip.3gp",
      "rtsp://h/a b?c=d&e=f",
      "rtsp://h/'; touch " + (folder_ / "marker") + "; '",
      "rtsp://h/$(touch " + (folder_ / "marker") + ")`id`|cat\"\\",
  };
  for (const std::string& text : texts) {
    std::filesystem::remove(Record());
    ASSERT_TRUE(Open(platform::ToWide(text).c_str())) << text;
    EXPECT_GT(ShellCode(), 32);
    EXPECT_EQ(RecordedArguments(Record()), Args{text});
  }
  // The marker would exist if a shell had run the touch command held in the third or fourth text.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "marker"));
}

TEST_F(Handlers, OpenGivesADevicePathAsItsHostFile) {
  ASSERT_TRUE(Open(u"\\UPDATE\\update.cab", nullptr));  // a null verb is Open too
  EXPECT_EQ(RecordedArguments(Record()), Args{device_.Root() + "/UPDATE/update.cab"});
  // Forward slashes and a lower-case verb work as well, and the space in the folder name does not
  // split the path.
  ASSERT_TRUE(Open(u"/My Documents/a.mp3", u"open"));
  EXPECT_EQ(RecordedArguments(Record()), Args{device_.Root() + "/My Documents/a.mp3"});
}

// A refusal is reported twice, through GetLastError and through hInstApp. Both are listed because
// different errors can share one shell code, as SE_ERR_NOASSOC does here.
struct Refusal {
  const char16_t* file;
  const char16_t* verb;
  DWORD error;
  int shellCode;
};

class OpenRefusals : public Handlers, public ::testing::WithParamInterface<Refusal> {};

TEST_P(OpenRefusals, ReachNoHandler) {
  EXPECT_FALSE(Open(GetParam().file, GetParam().verb));
  EXPECT_EQ(GetLastError(), GetParam().error);
  EXPECT_EQ(ShellCode(), GetParam().shellCode);
  EXPECT_EQ(RecordedArguments(Record()), std::nullopt);
}

// The first path climbs above the device's root, and a handler could take "--help" for an option.
// In the last case the verb is what is refused, as such an address is accepted under Open.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenRefusals,
    ::testing::Values(Refusal{u"\\..\\..\\etc\\passwd", u"Open", ERROR_ACCESS_DENIED, SE_ERR_ACCESSDENIED},
                      Refusal{u"--help", u"Open", ERROR_INVALID_PARAMETER, SE_ERR_NOASSOC},
                      Refusal{u"", u"Open", ERROR_INVALID_PARAMETER, SE_ERR_NOASSOC},
                      Refusal{u"rtsp://h/x", u"print", ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC}),
    [](const auto& info) { return CaseName(info.param.file, info.param.verb); });

TEST_F(Handlers, AFailingHandlerIsReportedToTheCaller) {
  // The helper exits with the first value, and the caller must see the second. Codes 3 and 4 end
  // in the same error.
  const std::vector<std::pair<const char*, DWORD>> codes = {{"2", ERROR_FILE_NOT_FOUND},
                                                            {"3", ERROR_NO_ASSOCIATION},
                                                            {"4", ERROR_NO_ASSOCIATION}};
  for (const auto& [code, error] : codes) {
    env_.Set("SERVICES_HELPER_EXIT", code);
    EXPECT_FALSE(Open(u"rtsp://h/x")) << code;
    EXPECT_EQ(GetLastError(), error) << code;
    EXPECT_LE(ShellCode(), 32);
  }
  env_.Set("MARLIX_OPEN_HANDLER", "/nonexistent/handler");
  EXPECT_FALSE(Open(u"rtsp://h/x"));
  EXPECT_EQ(GetLastError(), ERROR_NO_ASSOCIATION);
  // An empty setting gives the same error as a program that does not exist.
  env_.Set("MARLIX_OPEN_HANDLER", "");
  EXPECT_FALSE(Open(u"rtsp://h/x"));
  EXPECT_EQ(GetLastError(), ERROR_NO_ASSOCIATION);
}

// A handler that goes on running (the application itself) has taken the
// text: the caller is not held until it ends, nor told of its later failure.
TEST_F(Handlers, AHandlerStillRunningAfterAMomentHasTakenTheText) {
  // The helper records its arguments before it sleeps, so they can be read while it still runs.
  // Waiting for its end would take about 4000 ms, over the 3900 allowed, and would turn exit code
  // 4 into a failure.
  env_.Set("SERVICES_HELPER_SLEEP", "4000");
  env_.Set("SERVICES_HELPER_EXIT", "4");
  const DWORD started = GetTickCount();
  EXPECT_TRUE(Open(u"rtsp://h/long"));
  EXPECT_LT(GetTickCount() - started, 3900u);
  EXPECT_EQ(RecordedArguments(Record()), Args{"rtsp://h/long"});
}

// An installer is opened with its process handle kept, to wait for it and
// compare its exit code.
TEST_F(Handlers, OpenCanHandBackTheHandlersProcess) {
  env_.Set("SERVICES_HELPER_EXIT", "17");
  // Exit code 17 does not make the call fail: with the handle kept, judging the code is left to
  // the caller.
  ASSERT_TRUE(Open(u"\\UPDATE\\update.cab", u"Open", SEE_MASK_NOCLOSEPROCESS));
  ASSERT_NE(info_.hProcess, nullptr);
  // The exit code is final only once the process has ended, so the wait comes first. Its limit of
  // ten seconds keeps a stuck helper from hanging the test.
  ASSERT_EQ(WaitForSingleObject(info_.hProcess, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(info_.hProcess, &code));
  EXPECT_EQ(code, 17u);
  // With SEE_MASK_NOCLOSEPROCESS the caller owns the handle and has to close it.
  CloseHandle(info_.hProcess);
}

TEST_F(Handlers, MakeCallHandsTheNumberToTheDialler) {
  // Spaces, brackets, hyphens, the letters p and w, and the signs +, * and # must arrive
  // unchanged, not stripped or rewritten.
  for (const char16_t* number : {u"+44 20 7946 0000", u"*100#", u"0123p456w7", u"(555) 123-4567"}) {
    std::filesystem::remove(Record());
    EXPECT_EQ(Dial(number), 0);
    EXPECT_EQ(RecordedArguments(Record()), Args{platform::ToUtf8(number)});
  }
}

// Asked to confirm, the phone shows its question first; only Yes (the left
// soft key) dials, and the action key's answer is No.
TEST_F(Handlers, MakeCallThatMustBeConfirmedAsksTheUser) {
  ScriptedScreen screen({});
  const std::vector<std::pair<UINT, bool>> answers = {
      {VK_TSOFT1, true}, {VK_TSOFT2, false}, {VK_RETURN, false}, {VK_ESCAPE, false}};
  for (const auto& [key, dials] : answers) {
    std::filesystem::remove(Record());
    // The key is scripted before Dial, because Dial returns only after the question has been
    // answered.
    KeyScript answer(u"Phone");
    answer.Press(key);
    EXPECT_EQ(Dial(u"09001234567", PMCF_PROMPTBEFORECALLING), dials ? 0 : ERROR_CANCELLED) << key;
    EXPECT_EQ(answer.Appearances(), 1) << key;
    EXPECT_EQ(RecordedArguments(Record()), dials ? std::optional<Args>(Args{"09001234567"}) : std::nullopt) << key;
  }
}

TEST_F(Handlers, MakeCallRefusesWhatNoNumberHolds) {
  // A hyphen is refused at the start, where it looks like an option, but accepted inside "(555)
  // 123-4567". Likewise p and w pass, while "abc" does not.
  for (const char16_t* number : {u"", u"-1", u"123;reboot", u"12$(id)", u"0800 abc", u"1\n2"}) {
    EXPECT_EQ(Dial(number), static_cast<LONG>(ERROR_INVALID_PARAMETER)) << platform::ToUtf8(number);
  }
  EXPECT_EQ(PhoneMakeCall(nullptr), static_cast<LONG>(ERROR_INVALID_PARAMETER));
  PHONEMAKECALLINFO tooSmall{};
  // The number is valid here, so the size alone must cause the refusal.
  tooSmall.cbSize = 8;
  tooSmall.pszDestAddress = u"123";
  EXPECT_EQ(PhoneMakeCall(&tooSmall), static_cast<LONG>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(RecordedArguments(Record()), std::nullopt);
}

// Without a program named for it the "Open" verb takes nothing: a
// desktop's own opener answered success for addresses it could only show
// in a text browser.
TEST_F(Handlers, WithoutAnOpenerNothingTakesTheText) {
  env_.Set("MARLIX_OPEN_HANDLER", std::nullopt);
  EXPECT_FALSE(HasOpenHandler());
  EXPECT_FALSE(Open(u"rtsp://h/x"));
  EXPECT_EQ(GetLastError(), ERROR_NO_ASSOCIATION);
  EXPECT_EQ(RecordedArguments(Record()), std::nullopt);
  // Setting the variable again takes effect at once, so the answer must follow the current
  // environment and not a remembered one.
  env_.Set("MARLIX_OPEN_HANDLER", HelperPath());
  EXPECT_TRUE(HasOpenHandler());
}

TEST_F(Handlers, WithoutADiallerThereIsNoPhone) {
  // Unset, empty and pointing nowhere all count as having no phone. A dialler that starts and then
  // exits with 4 gives ERROR_NO_ASSOCIATION instead.
  env_.Set("MARLIX_PHONE_HANDLER", std::nullopt);
  EXPECT_EQ(Dial(u"123"), ERROR_DEVICE_NOT_CONNECTED);
  env_.Set("MARLIX_PHONE_HANDLER", "");
  EXPECT_EQ(Dial(u"123"), ERROR_DEVICE_NOT_CONNECTED);
  env_.Set("MARLIX_PHONE_HANDLER", "/nonexistent/dialler");
  EXPECT_EQ(Dial(u"123"), ERROR_DEVICE_NOT_CONNECTED);
  env_.Set("MARLIX_PHONE_HANDLER", HelperPath());
  env_.Set("SERVICES_HELPER_EXIT", "4");
  EXPECT_EQ(Dial(u"123"), static_cast<LONG>(ERROR_NO_ASSOCIATION));
}

}  // namespace
