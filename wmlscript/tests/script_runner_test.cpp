// The script runner between the engine and the browser's ScriptHost.
#include <gtest/gtest.h>

#include <functional>

#include "platform/sys/wide_string.h"
#include "wmlscript/runner/script_runner.h"
#include "wmlscript/tests/wmls_test_support.h"

using namespace wsctest;

namespace {

class FakeHost : public ScriptHost {
 public:
  std::vector<std::string> events;
  bool confirmAnswer = true;
  std::function<void()> onConfirm;
  std::string cardUrl = "http://h/deck.wml";

  void Back() override { events.push_back("Back"); }
  void Go(const char* url) override { events.push_back(std::string("Go:") + url); }
  void ShowScriptMessage(const WideString& text) override { events.push_back("Message:" + platform::ToUtf8(text)); }
  std::optional<std::string> GetVar(const char* name) override {
    events.push_back(std::string("GetVar:") + name);
    if (std::string(name) == "known") return std::string("value");
    return std::nullopt;
  }
  std::string SetVar(const char* name, const char* value) override {
    events.push_back(std::string("SetVar:") + name + "=" + value);
    return value;
  }
  void NewContext() override { events.push_back("NewContext"); }
  std::string GetCurrentCard(const char* callText) override {
    events.push_back(std::string("GetCurrentCard:") + callText);
    return "deck.wml#c2";
  }
  std::string GetCurrentCardUrl() override { return cardUrl; }
  std::string Refresh() override {
    events.push_back("Refresh");
    return "";
  }
  std::string Prompt(const char* message, const char* defaultInput) override {
    events.push_back(std::string("Prompt:") + message + "|" + defaultInput);
    return "typed";
  }
  bool Confirm(const char* message, const char*, const char*) override {
    events.push_back(std::string("Confirm:") + message);
    if (onConfirm) onConfirm();
    return confirmAnswer;
  }
  void Alert(const char* message) override { events.push_back(std::string("Alert:") + message); }
  void PostRequest(RequestInfo*) override { events.push_back("PostRequest"); }
};

Bytes Unit(const std::string& source) {
  Compiled c = CompileOurs(source);
  EXPECT_EQ(c.code, 0) << c.message;
  return c.unit;
}

int RunIn(ScriptRunner& runner, const Bytes& unit, const char* call) {
  return runner.Run(call, unit.data(), static_cast<uint32_t>(unit.size()));
}

using Events = std::vector<std::string>;

TEST(ScriptRunner, NavigationHappensOnceAfterASuccessfulRun) {
  struct {
    const char* body;
    int ok;
    Events events;
  } cases[] = {
      {"WMLBrowser.go(\"a.wml\"); WMLBrowser.go(\"b.wml\");", 1, {"Go:b.wml"}},
      {"WMLBrowser.go(\"a.wml\"); WMLBrowser.prev();", 1, {"Back"}},
      {"WMLBrowser.prev(); WMLBrowser.go(\"a.wml\");", 1, {"Go:a.wml"}},
      {"WMLBrowser.go(\"a.wml\"); Lang.exit(\"x\");", 0, {}},
      {"WMLBrowser.go(\"a.wml\"); var x = Lang.min(1, \"x\");", 0, {}},
      {"WMLBrowser.newContext(); WMLBrowser.refresh();", 1, {"NewContext", "Refresh"}},
      {"WMLBrowser.setVar(\"a\", WMLBrowser.getVar(\"known\") + WMLBrowser.getVar(\"unknown\"));", 1,
       {"GetVar:known", "GetVar:unknown", "SetVar:a=value"}},
      {"WMLBrowser.setVar(\"\", \"x\");", 1, {}},
      {"WMLBrowser.setVar(\"p\", Dialogs.prompt(\"Name\", \"d\"));", 1, {"Prompt:Name|d", "SetVar:p=typed"}},
      {"WMLBrowser.setVar(\"c\", WMLBrowser.getCurrentCard() + URL.getReferer());", 1,
       {"GetCurrentCard:http://h/s.wmlsc#f()", "GetCurrentCard:http://h/s.wmlsc#f()", "SetVar:c=deck.wml#c2deck.wml#c2"}},
      {"Dialogs.alert(\"hi\");", 1, {"Alert:hi"}},
      {"WMLBrowser.setVar(\"s\", URL.loadString(\"http://h/t\", \"text/plain\")); WMLBrowser.setVar(\"t\", typeof helper#f());",
       1, {"SetVar:s=", "SetVar:t=4"}},
  };
  for (const auto& c : cases) {
    FakeHost host;
    ScriptRunner runner(&host);
    Bytes unit = Unit(std::string("use url helper \"http://h/other.wmlsc\";\nextern function f() { ") + c.body + " }");
    EXPECT_EQ(RunIn(runner, unit, "http://h/s.wmlsc#f()"), c.ok) << c.body;
    EXPECT_EQ(host.events, c.events) << c.body;
  }
}

TEST(ScriptRunner, ConfirmAnswersReachTheScript) {
  for (bool answer : {true, false}) {
    FakeHost host;
    host.confirmAnswer = answer;
    ScriptRunner runner(&host);
    Bytes unit = Unit("extern function f() { WMLBrowser.setVar(\"r\", String.toString(Dialogs.confirm(\"Sure?\", \"Yes\", \"No\"))); }");
    EXPECT_EQ(RunIn(runner, unit, "s#f()"), 1);
    EXPECT_EQ(host.events, (Events{"Confirm:Sure?", std::string("SetVar:r=") + (answer ? "true" : "false")}));
  }
}

TEST(ScriptRunner, AbortShowsItsMessage) {
  FakeHost host;
  ScriptRunner runner(&host);
  Bytes unit = Unit("extern function f(m) { WMLBrowser.go(\"x.wml\"); Lang.abort(m); }");
  EXPECT_EQ(RunIn(runner, unit, "s#f('boom')"), 0);
  EXPECT_EQ(host.events, (Events{"Message:Script execution is aborted with message:\nboom"}));
  int32_t code = 0;
  const char* text = nullptr;
  runner.GetLastError(&code, &text);
  EXPECT_EQ(code, 8);
  EXPECT_STREQ(text, "Programmed Abort");

  host.events.clear();
  std::string longText(3000, 'z');
  EXPECT_EQ(RunIn(runner, unit, ("s#f('" + longText + "')").c_str()), 0);
  ASSERT_EQ(host.events.size(), 1u);
  EXPECT_EQ(host.events[0].size(), std::string("Message:").size() + 1023);
}

// A run the engine stops for its limits tells the user so; navigation it
// asked for is dropped, and the next run works.
TEST(ScriptRunner, ARunStoppedByItsLimitsIsShown) {
  FakeHost host;
  ScriptRunner runner(&host);
  Bytes unit = Unit(
      "extern function spin() { WMLBrowser.go(\"x.wml\"); while (true); }\n"
      "extern function grow() { var s = \"ab\"; while (true) s = s + s; }\n"
      "extern function count(n) { var i = 0; while (i < n) i++; WMLBrowser.go(\"ok.wml\"); }");
  struct {
    uint64_t limit;
    const char* call;
    int ok;
    int32_t error;
    Events events;
  } cases[] = {
      {100000, "s#spin()", 0, 12, {"Message:The script was stopped: it ran longer than allowed."}},
      {wsc::kDefaultInstructionLimit, "s#grow()", 0, 10,
       {"Message:The script was stopped: it needed more memory than allowed."}},
      {100000, "s#count(1000)", 1, 0, {"Go:ok.wml"}},
      {100000, "s#count(100000)", 0, 12, {"Message:The script was stopped: it ran longer than allowed."}},
      {1000000, "s#count(100000)", 1, 0, {"Go:ok.wml"}},
  };
  for (const auto& c : cases) {
    host.events.clear();
    runner.SetInstructionLimit(c.limit);
    EXPECT_EQ(RunIn(runner, unit, c.call), c.ok) << c.call;
    int32_t code = -1;
    if (!c.ok) runner.GetLastError(&code, nullptr);
    EXPECT_EQ(c.ok ? 0 : code, c.error) << c.call;
    EXPECT_EQ(host.events, c.events) << c.call;
  }
}

TEST(ScriptRunner, KeepsTheLastSuccessfulUnit) {
  FakeHost host;
  ScriptRunner runner(&host);
  Bytes first = Unit("extern function f() { return 1; }");
  Bytes second = Unit("extern function f() { return 2; }\nextern function g() { return 1 div 0; }");
  EXPECT_EQ(RunIn(runner, first, "a#f()"), 1);
  EXPECT_EQ(runner.KeptUnit(), first);
  EXPECT_EQ(RunIn(runner, second, "b#f()"), 1);
  EXPECT_EQ(runner.KeptUnit(), second);
  EXPECT_EQ(RunIn(runner, first, "a#nothing()"), 0);
  EXPECT_EQ(runner.KeptUnit(), second);
}

TEST(ScriptRunner, CompileReportsTheCompilerMessage) {
  FakeHost host;
  ScriptRunner runner(&host);
  const uint8_t* unit = nullptr;
  int32_t length = 0;
  const char* error = nullptr;
  EXPECT_EQ(runner.Compile("function f() { break; }", &unit, &length, &error), 21);
  EXPECT_STREQ(error, "'Break' statement not allowed here.  in line#1 function f() { break; } about 'break'");
  EXPECT_EQ(runner.Compile("extern function f() { return 1; }", &unit, &length, &error), 0);
  EXPECT_EQ(RunIn(runner, Bytes(unit, unit + length), "s#f()"), 1);
}

// A dialog may run another script before the first one ends; each run keeps
// its own call text and pending navigation.
TEST(ScriptRunner, ADialogThatReentersTheRunnerLeavesTheRunningCallIntact) {
  FakeHost host;
  ScriptRunner runner(&host);
  Bytes inner = Unit("extern function inner() { WMLBrowser.prev(); return 1; }");
  Bytes outer = Unit(
      "extern function outer() { WMLBrowser.go(\"outer.wml\"); Dialogs.confirm(\"q\", \"y\", \"n\"); "
      "WMLBrowser.getCurrentCard(); }");
  int innerResult = -1;
  host.onConfirm = [&] { innerResult = RunIn(runner, inner, "http://h/inner.wmlsc#inner()"); };
  EXPECT_EQ(RunIn(runner, outer, "http://h/outer.wmlsc#outer()"), 1);
  EXPECT_EQ(innerResult, 1);
  EXPECT_EQ(host.events,
            (Events{"Confirm:q", "Back", "GetCurrentCard:http://h/outer.wmlsc#outer()", "Go:outer.wml"}));
  EXPECT_EQ(runner.KeptUnit(), outer);
}

}  // namespace

namespace {

// The caller's card, by the whole address the host names it by (not the
// address relative to the script that getCurrentCard answers), is checked
// against the unit's access pragmas.
TEST(ScriptRunner, AccessPragmasSeeTheWholeAddressOfTheCurrentCard) {
  struct {
    const char* pragma;
    const char* cardUrl;
    int ok;
  } cases[] = {{"use access domain \"h\" path \"/\";", "http://h/deck.wml", 1},
               {"use access domain \"other.com\";", "http://h/deck.wml", 0},
               {"use access domain \"other.com\";", "http://other.com/deck.wml", 1},
               {"use access path \"/private\";", "http://h/deck.wml", 0}};
  for (const auto& c : cases) {
    FakeHost host;
    host.cardUrl = c.cardUrl;
    ScriptRunner runner(&host);
    Bytes unit = Unit(std::string(c.pragma) + "\nextern function f() { Dialogs.alert(\"in\"); }");
    EXPECT_EQ(RunIn(runner, unit, "http://h/s.wmlsc#f()"), c.ok) << c.pragma << " " << c.cardUrl;
    int32_t code = 0;
    runner.GetLastError(&code, nullptr);
    EXPECT_EQ(code, c.ok ? 0 : 6) << c.pragma << " " << c.cardUrl;
  }
}

}  // namespace
