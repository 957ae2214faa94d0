// The engine's function interface: call texts, errors and handles, and the
// access pragmas that guard a unit.
#include <gtest/gtest.h>

#include "wmlscript/tests/wmls_test_support.h"

using namespace wsctest;

namespace {

std::vector<std::pair<uint8_t, std::string>> Arguments(const char* list) {
  wscHandle h = WscCreateInterpreter();
  std::vector<std::pair<uint8_t, std::string>> out;
  const char* rest = list;
  char* arg = nullptr;
  while (WscNextArgument(h, &rest, &arg)) {
    wsc::ScriptValue v;
    wsc::ValueFromBareText(h->engine->pool, v, arg);
    const char* t = wsc::ValueText(v);
    out.emplace_back(v.tag, t ? t : "");
    wsc::ValueClear(h->engine->pool, v);
    wsc::PoolFreeBlock(h->engine->pool, arg);
  }
  WscFreeInterpreter(h);
  return out;
}

TEST(CallText, ArgumentsAreReadAndTyped) {
  using V = std::vector<std::pair<uint8_t, std::string>>;
  EXPECT_EQ(Arguments("'a,b', 0x1F, 017, true, 2.5, INVALID, x"),
            (V{{4, "a,b"}, {2, "31"}, {2, "15"}, {1, "true"}, {3, "2.5"}, {5, ""}, {4, "x"}}));
  EXPECT_EQ(Arguments("1,2"), (V{{2, "1"}, {2, "2"}}));
  EXPECT_EQ(Arguments(",x"), (V{{5, ""}, {4, "x"}}));
  EXPECT_EQ(Arguments("'it''s', \"12\""), (V{{4, "it's"}, {4, "12"}}));
  EXPECT_EQ(Arguments("  "), V{});
}

TEST(CallText, FunctionSelection) {
  Compiled c = CompileOurs("extern function f(a, b) { return a + \"|\" + b; }\nextern function g() { return 7; }");
  ASSERT_EQ(c.code, 0);
  struct {
    const char* call;
    bool ok;
    int32_t error;
    const char* text;
  } cases[] = {
      {"g()", true, 0, "7"},
      {"g", true, 0, "7"},
      {" g ( ) ", true, 0, "7"},
      {"g(", false, 25, ""},
      {"f(1, 'x')", true, 0, "1|x"},
      {"f(1)", true, 0, "1|"},
      {"f(1,2,3)", false, 14, ""},
      {"h()", false, 14, ""},
  };
  for (const auto& k : cases) {
    RunResult r = RunScript(c.unit, k.call);
    EXPECT_EQ(r.ok, k.ok) << k.call;
    if (k.ok) {
      EXPECT_EQ(r.text, k.text) << k.call;
    } else {
      EXPECT_EQ(r.error, k.error) << k.call;
    }
  }
  // The fragment of the unit's address names the function; an argument may
  // be an address with a fragment of its own.
  RunResult r = RunScript(c.unit, "f('http://h/a#top', 1)");
  EXPECT_TRUE(r.ok) << r.errorText;
  EXPECT_EQ(r.text, "http://h/a#top|1");
  EXPECT_EQ(RunScript(c.unit, "f(\"#x\", 'y#')").text, "#x|y#");
}

TEST(Interface, ErrorsAndHandles) {
  int32_t code = 0;
  const char* text = nullptr;
  WscGetLastError(nullptr, &code, &text);
  EXPECT_EQ(code, -1);
  EXPECT_STREQ(text, "Invalid wscHandle == 0!");
  WscInterpreter stale;
  WscGetLastError(&stale, &code, &text);
  EXPECT_EQ(code, -2);
  EXPECT_STREQ(text, "Invalid wscHandle: is not interpreter!");
  EXPECT_EQ(WscExecute(nullptr, nullptr, 0, "f()"), 0);
  EXPECT_EQ(WscRunUnit(nullptr, nullptr, 0, "f()"), 0);
  EXPECT_EQ(WscSetAlertCallback(nullptr, nullptr, nullptr), nullptr);

  const char* texts[] = {"No Error", "Verification Failed", "Librrary Function Error", "InvalidFuncArg",
                         "Extern Function not Found", "Unable to Load Compiled Unit", "Access Violation",
                         "Stack Underflow", "Programmed Abort", "Stack Overflow", "Out OfMemory",
                         "User Initiated error", "System Initiated error", "Script Instance Allocation Error",
                         "External Function Not Found", "Invalid Function Index", "Invalid Stack Pointer",
                         "Invalid Command", "Invalid Command Code", "Invalid Constant Index", "Invalid Constant Type",
                         "Invalid Variable Index", "Invalid Variable Type", "Invalid Library Index",
                         "Bad Script Format", "Bad Url Function Call", "Bad Url Function Argument", "Division By Zero"};
  for (int32_t i = 0; i < 28; ++i) EXPECT_STREQ(WscErrorText(i), texts[i]);

  Compiled c = CompileOurs("extern function z() { return Lang.min(1, \"x\"); }\nextern function ok() { return 1; }");
  ASSERT_EQ(c.code, 0);
  wscHandle h = WscCreateInterpreter();
  EXPECT_EQ(WscExecute(h, c.unit.data(), static_cast<uint32_t>(c.unit.size()), "u#z()"), 0);
  WscGetLastError(h, &code, &text);
  EXPECT_EQ(code, 22);
  EXPECT_EQ(WscExecute(h, c.unit.data(), static_cast<uint32_t>(c.unit.size()), "u#missing()"), 0);
  WscGetLastError(h, &code, &text);
  EXPECT_EQ(code, 14);
  EXPECT_STREQ(text, "External Function Not Found");
  EXPECT_EQ(WscExecute(h, c.unit.data(), static_cast<uint32_t>(c.unit.size()), "u#ok()"), 1);
  WscGetLastError(h, &code, &text);
  EXPECT_EQ(code, 14);  // a successful run leaves the last failure's code
  WscFreeInterpreter(h);
  EXPECT_EQ(h, nullptr);
}

TEST(Interface, LoadOnlyBindsWithoutRunning) {
  Compiled c = CompileOurs("extern function f(a) { Dialogs.alert(a); return a; }");
  ASSERT_EQ(c.code, 0);
  wscHandle h = WscCreateInterpreter();
  RecordingHost host;
  host.Install(h);
  h->loadOnly = 1;
  EXPECT_EQ(WscRunUnit(h, c.unit.data(), static_cast<uint32_t>(c.unit.size()), "u#f(5)"), 1);
  EXPECT_TRUE(host.calls.empty());
  WscFreeInterpreter(h);
}

TEST(AccessPragmas, CallsFromOutsideTheDomainAndPathAreRefused) {
  Compiled c = CompileOurs("use access domain \"example.com\" path \"/wap\";\nextern function f() { return 1; }");
  ASSERT_EQ(c.code, 0);
  Compiled pathOnly = CompileOurs("use access path \"sub\";\nextern function f() { return 1; }");
  ASSERT_EQ(pathOnly.code, 0);
  Compiled domainOnly = CompileOurs("use access domain \"127.0.0.23\";\nextern function f() { return 1; }");
  ASSERT_EQ(domainOnly.code, 0);
  Compiled addressSuffix = CompileOurs("use access domain \"0.0.21\";\nextern function f() { return 1; }");
  ASSERT_EQ(addressSuffix.code, 0);
  Compiled addressSpelt = CompileOurs("use access domain \"2130706453\";\nextern function f() { return 1; }");
  ASSERT_EQ(addressSpelt.code, 0);
  Compiled open = CompileOurs("extern function f() { return 1; }");
  struct {
    const Bytes* unit;
    const char* referer;
    bool allowed;
  } cases[] = {
      {&c.unit, "http://example.com/wap/deck.wml", true},
      {&c.unit, "http://www.example.com/wap", true},
      {&c.unit, "http://WWW.Example.com:8080/wap/x/y.wml", true},
      {&c.unit, "http://evil.com/wap/deck.wml", false},
      {&c.unit, "http://notexample.com/wap/deck.wml", false},
      {&c.unit, "http://example.com.evil.com/wap/", false},
      {&c.unit, "http://example.com/wapx/deck.wml", false},
      {&c.unit, "http://example.com/other/deck.wml", false},
      {&c.unit, "http://example.com/wap/../other/deck.wml", false},
      {&c.unit, "http://example.com/wap/deck.wml?x=/y#z", true},
      // The caller is the host the browser reads in its address; one it
      // cannot read is nobody's.
      {&c.unit, "http://evil.com\\@example.com/wap/deck.wml", false},
      {&c.unit, "http://evil.com\\.example.com/wap/deck.wml", false},
      {&c.unit, "http://evil.com@example.com/wap/deck.wml", false},
      {&c.unit, "http://example.com:80@evil.com/wap/deck.wml", false},
      {&c.unit, "http://example.com:8080?@evil.com/wap/deck.wml", false},
      {&c.unit, "http://evil.com#@example.com/wap/deck.wml", false},
      // The path as the server reads it: escaped dot segments climb out of
      // the allowed one, escaped unreserved characters are the characters,
      // and an escaped separator, which servers read in two ways, is nobody's.
      {&c.unit, "http://example.com/wap/%2e%2e/other/deck.wml", false},
      {&c.unit, "http://example.com/wap/%2E%2E/other/deck.wml", false},
      {&c.unit, "http://example.com/wap/.%2e/other/deck.wml", false},
      {&c.unit, "http://example.com/wap/%2e./other/deck.wml", false},
      {&c.unit, "http://example.com/wap//../other/deck.wml", false},
      {&c.unit, "http://example.com/wap/..%2fother/deck.wml", false},
      {&c.unit, "http://example.com/wap/..%5Cother/deck.wml", false},
      {&c.unit, "http://example.com/w%61p/deck.wml", true},
      {&c.unit, "http://example.com/wap/%7Euser/%2e/deck.wml", true},
      {&c.unit, "http://example.com/wap/x/%2e%2e/deck.wml", true},
      {&pathOnly.unit, "http://127.0.0.1/scripts/sub/deck.wml", true},
      {&pathOnly.unit, "http://127.0.0.2/scripts/sub/deck.wml", false},
      // A caller is its whole address: read against the unit's URL, a
      // relative one may name another host than the page it stands for.
      {&pathOnly.unit, "deck.wml", false},
      {&pathOnly.unit, "sub/deck.wml", false},
      {&domainOnly.unit, "http://127.0.0.23/c.wml", true},
      {&domainOnly.unit, "http://127.0.0.21/f///127.0.0.23/c.wml", false},
      {&domainOnly.unit, "//127.0.0.23/c.wml", false},
      {&domainOnly.unit, "http://0x7f.0.0.23/c.wml", true},
      {&domainOnly.unit, "http://127.0.23/c.wml", true},
      // An address is one host, never a domain of others.
      {&addressSuffix.unit, "http://127.0.0.21/c.wml", false},
      {&addressSuffix.unit, "http://10.0.0.0x15/c.wml", false},
      {&addressSpelt.unit, "http://127.0.0.21/c.wml", true},
      {&addressSpelt.unit, "http://127.0.0.22/c.wml", false},
      {&open.unit, "http://anywhere.org/", true},
  };
  for (const auto& k : cases) {
    RecordingHost host;
    host.referer = k.referer;
    RunResult r = RunScript(*k.unit, "f()", &host, "http://127.0.0.1/scripts/s.wmlsc");
    EXPECT_EQ(r.ok, k.allowed) << k.referer;
    if (!k.allowed) {
      EXPECT_EQ(r.error, 6) << k.referer;
      EXPECT_EQ(r.errorText, "Access Violation");
    }
  }
}

}  // namespace
