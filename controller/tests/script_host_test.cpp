// WMLScript reaching the browser through the script host: variables,
// navigation (go, prev, refresh), the host's dialogs and the current card's
// address, with scripts served by the local server and compiled by our own
// compiler.
#include "controller/card_address.h"
#include "controller/tests/task_test_support.h"
#include "loading/request/page_request.h"
#include "testing/case_names.h"
#include "testing/key_script.h"

namespace {

using ScriptHostTest = TaskTest;

// Answers are queued before the activation because the run takes them from the front as its
// dialogs open. Both queues hold one entry, so the confirm yields false and the prompt "Ann".
TEST_F(ScriptHostTest, ScriptSetsVariablesAsksTheUserAndNavigates) {
  ASSERT_TRUE(Load("/tasks/script.wml"));
  host_->m_confirmAnswers = {false};
  host_->m_promptAnswers = {u"Ann"};
  ASSERT_TRUE(Activate("run"));
  ASSERT_TRUE(WaitForDocument("/tasks/two.wml"));
  // These are read from the document now shown, two.wml, so they also prove that what the script
  // set survives its navigation.
  EXPECT_EQ(Variable("said"), "hi");
  EXPECT_EQ(Variable("confirmed"), "false");
  EXPECT_EQ(Variable("name"), "Ann");
  std::vector<std::string> dialogs;
  for (const UiCall& call : host_->m_calls) {
    // The call list also holds load and status callbacks, so only the dialogs are kept, in the
    // order they came.
    if (call.name == "Alert" || call.name == "Confirm" || call.name == "Prompt") dialogs.push_back(call.name + ":" + call.text);
  }
  EXPECT_EQ(dialogs, (std::vector<std::string>{"Alert:alert hi", "Confirm:sure?", "Prompt:name?"}));
  ASSERT_NE(host_->Last("ScriptEnded"), nullptr);
  EXPECT_EQ(host_->Last("ScriptEnded")->text, UrlOf("/tasks/tasks.wmls") + "#run('hi')");
  EXPECT_EQ(host_->Count("ScriptFailed"), 0);
}

// With both answer queues empty the host returns true for the confirm and hands back the prompt's
// own default text, so "nobody" is the script's default.
TEST_F(ScriptHostTest, PromptWithoutAnswerKeepsTheDefault) {
  ASSERT_TRUE(Load("/tasks/script.wml"));
  ASSERT_TRUE(Activate("run"));
  ASSERT_TRUE(WaitForDocument("/tasks/two.wml"));
  EXPECT_EQ(Variable("name"), "nobody");
  EXPECT_EQ(Variable("confirmed"), "true");
}

// one.wml is loaded first only to give the history an entry to go back to.
TEST_F(ScriptHostTest, ScriptPrevGoesBack) {
  ASSERT_TRUE(Load("/tasks/one.wml"));
  ASSERT_TRUE(Load("/tasks/script.wml"));
  ASSERT_TRUE(Activate("back"));
  ASSERT_TRUE(WaitForDocument("/tasks/one.wml"));
  EXPECT_EQ(Variable("left"), "script");
}

TEST_F(ScriptHostTest, RefreshReshowsTheCardWithTheNewValue) {
  ASSERT_TRUE(Load("/tasks/script.wml"));
  const std::size_t before = host_->View().m_calls.size();
  ASSERT_TRUE(Activate("refresh"));
  // Waits for both the end of the run and a further view call, since either alone could be seen
  // before the card is shown again.
  ASSERT_TRUE(PumpUntil([&] { return host_->Count("ScriptEnded") == 1 && host_->View().m_calls.size() > before; }));
  PumpFor(200);
  EXPECT_EQ(Variable("v"), "fresh");
  EXPECT_NE(ShownText().find("Value: fresh"), std::string::npos) << ShownText();
  EXPECT_EQ(DocumentUrl(), UrlOf("/tasks/script.wml"));
  EXPECT_NE(FindNode("refresh"), nullptr);
  // The one request is the load's own. The pumping above gives a wrongly repeated request time to
  // reach the log.
  EXPECT_EQ(CountRequests("GET /tasks/script.wml"), 1);
}

// Page and script share a folder, so the relative address is just the file name. No navigation
// follows, so the test waits for the variable itself.
TEST_F(ScriptHostTest, CurrentCardIsRelativeToTheScript) {
  ASSERT_TRUE(Load("/tasks/script.wml"));
  ASSERT_TRUE(Activate("card"));
  ASSERT_TRUE(PumpUntil([&] { return Variable("card") != "<unset>"; }));
  EXPECT_EQ(Variable("card"), "script.wml");
}

// A script that asks without end: Stop, or a quit that came while its
// dialog was open, ends the run once that dialog is closed; the quit still
// waits for the program's loop.
struct NagCase {
  const char* name;
  // True posts WM_QUIT during the third alert, false calls Stop there.
  bool quit;
};

class NagTest : public TaskTest, public testing::WithParamInterface<NagCase> {
 protected:
  void TearDown() override {
    // The settings store is a singleton and the fixture's SetUp doesn't touch this limit, so
    // without the reset later tests would run with 20000.
    SettingsStore::Instance().SetInt(kSettingScriptInstructionLimit, 0);
    TaskTest::TearDown();
  }
};

INSTANTIATE_TEST_SUITE_P(Ways, NagTest, testing::Values(NagCase{"stop", false}, NagCase{"quit", true}),
                         [](const testing::TestParamInfo<NagCase>& info) { return std::string(info.param.name); });

TEST_P(NagTest, EndsTheScriptThatAsksForEver) {
  // Without an end the run would only stop at this many instructions.
  SettingsStore::Instance().SetInt(kSettingScriptInstructionLimit, 20000);
  // SetUp has already built the host, so the limit stored since then has to be applied to it.
  host_->ApplySettings();
  ASSERT_TRUE(Load("/tasks/script.wml"));
  // Closes the box that says a script ran too long, should it come.
  KeyScript tooLong(u"Alert");
  tooLong.Press(VK_RETURN);
  // ShowAlert records its call before running this, so the third alert already counts as 3. It
  // acts on that one alone; if the run went on, a fourth alert would break the count below.
  host_->m_duringDialog = [&] {
    if (host_->Count("Alert") != 3) return;
    if (GetParam().quit) {
      PostQuitMessage(0);
    } else {
      host_->Stop();
    }
  };
  ASSERT_TRUE(Activate("nag"));
  ASSERT_TRUE(PumpUntil([&] { return host_->Count("ScriptEnded") == 1; }, 10000));
  EXPECT_EQ(host_->Count("Alert"), 3);
  ASSERT_NE(host_->Last("ScriptFailed"), nullptr);
  EXPECT_EQ(host_->Last("ScriptFailed")->code, 11);
  MSG quit;
  // Looks for the quit message and takes it off the queue, so that it can't end a later test's
  // message loop. After Stop there must be none.
  EXPECT_EQ(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE, GetParam().quit);
  EXPECT_EQ(DocumentUrl(), UrlOf("/tasks/script.wml"));
}

TEST_F(ScriptHostTest, AbortShowsItsMessageInAnAlertBox) {
  ASSERT_TRUE(Load("/tasks/script.wml"));
  // Set up before the activation, because the box has to be closed before the run can end.
  KeyScript keys(u"Alert");
  keys.Press(VK_RETURN);
  ASSERT_TRUE(Activate("abort"));
  ASSERT_TRUE(PumpUntil([&] { return host_->Count("ScriptEnded") == 1; }));
  EXPECT_EQ(keys.Appearances(), 1);
  EXPECT_TRUE(keys.Done());
  // An aborted run reports both a failure and an end, so waiting for ScriptEnded covers failed
  // runs too.
  EXPECT_EQ(host_->Count("ScriptFailed"), 1);
}

// Values cross the host as UTF-8: the bytes c3 a9, one accented letter, must come back unchanged
// from GetVar and from the document's own variables.
TEST_F(ScriptHostTest, VariablesThroughTheHost) {
  ASSERT_TRUE(Load("/tasks/one.wml"));
  ScriptHost& script = host_->GetScriptHost();
  EXPECT_EQ(script.GetVar("missing"), std::nullopt);
  EXPECT_EQ(script.SetVar("a", "caf\xc3\xa9"), "caf\xc3\xa9");
  EXPECT_EQ(script.GetVar("a"), std::optional<std::string>("caf\xc3\xa9"));
  EXPECT_EQ(Variable("a"), "caf\xc3\xa9");
  // An empty value is not an unset one: "b" reads back as "", while "missing" gave nullopt.
  script.SetVar("b", "");
  EXPECT_EQ(script.GetVar("b"), std::optional<std::string>(""));
  script.NewContext();
  EXPECT_EQ(script.GetVar("a"), std::nullopt);
  EXPECT_EQ(host_->GetDocument()->GetVariables().Size(), 0u);
}

TEST_F(ScriptHostTest, PostRequestHandsTheUrlToTheHost) {
  PageRequest request;
  ASSERT_TRUE(request.GetUrl().Set("http://127.0.0.1/x.wml#c", false));
  // The request stays the test's own local object. The host must receive its address without "#c".
  host_->GetScriptHost().PostRequest(&request);
  ASSERT_NE(host_->Last("ScriptUrl"), nullptr);
  EXPECT_EQ(host_->Last("ScriptUrl")->text, "http://127.0.0.1/x.wml");
  EXPECT_EQ(host_->Last("ScriptUrl")->code, 0);
}

struct CardCase {
  const char* page;
  const char* script;
  const char* card;
};

// Tests a plain function on address texts, so it needs neither the host nor the server.
class CurrentCardTest : public testing::TestWithParam<CardCase> {};

// The path climbs once for each script folder the page isn't in: from /x/y/ to /page.wml?x=1 takes
// two steps, giving "../../page.wml?x=1". The page's query stays, and the script's own "#f()"
// plays no part.
INSTANTIATE_TEST_SUITE_P(
    Addresses, CurrentCardTest,
    testing::Values(
        // A sibling directory on the same host: up one, into the page's.
        CardCase{"http://h/a/page.wml#c2", "http://h/b/s.wmls#f()", "../a/page.wml"},
        CardCase{"http://h/a/page.wml", "http://h/a/s.wmls#f()", "page.wml"},
        CardCase{"http://h/a/b/page.wml", "http://h/s.wmls#f()", "a/b/page.wml"},
        CardCase{"http://h/page.wml?x=1", "http://h/x/y/s.wmls", "../../page.wml?x=1"},
        // Scheme and host compare without case.
        CardCase{"http://h/a/page.wml", "HTTP://H/b/s.wmls", "../a/page.wml"},
        // Another host, another port text or scheme: the absolute address.
        CardCase{"http://h/a/page.wml#c", "http://other/b/s.wmls", "http://h/a/page.wml"},
        CardCase{"http://h/a/page.wml", "http://h:80/b/s.wmls", "http://h/a/page.wml"},
        CardCase{"http://h/a/page.wml", "https://h/b/s.wmls", "http://h/a/page.wml"},
        CardCase{"http://h/a/page.wml", "not a url", "http://h/a/page.wml"}),
    [](const auto& info) { return CaseName(info.index, info.param.script); });

// Holds for both result forms: "#c2" is dropped from a relative address and "#c" from an absolute
// one.
TEST_P(CurrentCardTest, NeverCarriesTheFragment) {
  EXPECT_EQ(CurrentCardForScript(GetParam().page, GetParam().script), GetParam().card);
}

}  // namespace
