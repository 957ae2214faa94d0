// The interpreter over hand-built units: edge cases of the instructions and
// the checks that keep downloaded bytecode inside its function and unit.
#include <gtest/gtest.h>

#include <functional>

#include "wmlscript/tests/wmls_test_support.h"

using namespace wsctest;

namespace {

struct CodeCase {
  const char* what;
  std::function<Bytes()> unit;
  bool ok;
  int32_t error;
  uint8_t tag;
  const char* text;
  const char* hostCalls;
};

Bytes One(const Bytes& code, uint8_t locals = 0) {
  return UnitBuilder().Int8(-5).Function("f", 0, locals, code).Build();
}

const CodeCase kCases[] = {
    {"invalid opcode", [] { return One({0x3D}); }, false, 17, 0, "", ""},
    {"opcode 0", [] { return One({0x00}); }, false, 17, 0, "", ""},
    {"TJUMP_BW on true continues", [] { return One({0x19, 0x07, 0x01, 0x15, 0x3A}); }, true, 0, 2, "1", ""},
    {"1001st push overflows", [] { return One(Bytes(1001, 0x14)); }, false, 9, 0, "", ""},
    {"pop from empty stack", [] { return One({0x37}); }, false, 7, 0, "", ""},
    {"1001st nested call overflows", [] { return One({0x60}); }, false, 9, 0, "", ""},
    {"call beyond the functions", [] { return One({0x61}); }, false, 17, 0, "", ""},
    {"operand past the code", [] { return One({0x12}); }, false, 17, 0, "", ""},
    {"wide operand past the code", [] { return One({0x14, 0x0D, 0x00}); }, false, 17, 0, "", ""},
    {"jump forward past the code", [] { return One({0x01, 0x10}); }, false, 17, 0, "", ""},
    {"jump back before the code", [] { return One({0xA5}); }, false, 17, 0, "", ""},
    {"running off the end returns the empty string", [] { return One({0x15, 0x80}); }, true, 0, 0, "", ""},
    {"constant index beyond", [] { return One({0x55, 0x3A}); }, false, 19, 0, "", ""},
    {"variable index beyond", [] { return One({0xE3, 0x3A}, 2); }, false, 21, 0, "", ""},
    {"store beyond", [] { return One({0x14, 0x4F}); }, false, 21, 0, "", ""},
    {"library 6", [] { return One({0x14, 0x68, 0x06}); }, false, 23, 0, "", ""},
    {"library function beyond", [] { return One({0x0A, 99, 0x00}); }, false, 23, 0, "", ""},
    {"empty code returns the empty string", [] { return One({}); }, true, 0, 0, "", ""},
    {"negated int8 constant", [] { return One({0x50, 0x1F, 0x3A}); }, true, 0, 2, "5", ""},
    {"ADD_ASG onto the empty string", [] { return One({0x15, 0x1D, 0x00, 0xE0, 0x3A}, 1); }, true, 0, 4, "1", ""},
    {"SUB_ASG from the empty string", [] { return One({0x15, 0x1E, 0x00}, 1); }, false, 22, 0, "", ""},
    {"B_NOT of a float", [] { return UnitBuilder().RawConstant({3, 0x3F, 0xC0, 0, 0}).Function("f", 0, 0, {0x50, 0x29, 0x3A}).Build(); },
     true, 0, 5, "", ""},
    {"SCAND on invalid keeps invalid", [] { return One({0x18, 0x34, 0x37, 0x3A}); }, true, 0, 5, "", ""},
    {"DEBUG without a hook", [] { return One({0x3C, 0x15, 0x3A}); }, true, 0, 2, "1", ""},
    {"CALL_URL_W reads 16-bit indices",
     [] {
       UnitBuilder b;
       for (int i = 0; i < 259; ++i) b.String("u" + std::to_string(i));
       return b.Function("f", 0, 0, {0x15, 0x0D, 0x01, 0x02, 0x00, 0x00, 0x01, 0x3A}).Build();
     },
     true, 0, 5, "", "loadUnit:u258"},
    {"CALL_URL index beyond", [] { return One({0x0C, 0x00, 0x09, 0x00}); }, false, 19, 0, "", ""},
};

TEST(Interpreter, InstructionEdgeCases) {
  for (const CodeCase& c : kCases) {
    RecordingHost host;
    RunResult r = RunScript(c.unit(), "f()", &host);
    SCOPED_TRACE(c.what);
    ExpectOutcome(r, host, c.ok, c.error, c.tag, c.text, c.hostCalls);
  }
}

// Every single-byte change of a compiled unit either runs or stops with an
// error; none reads outside the unit (the sanitizer builds check the reads).
TEST(Interpreter, MutatedUnitsStopCleanly) {
  Compiled c = CompileOurs(
      "extern function f(a) { var s = \"\"; for (var i = 0; i < a; i++) { s += String.charAt(\"abc\", i % 3); } "
      "return s + Lang.abs(-a) + g(a); }\nfunction g(x) { return x * 2; }");
  ASSERT_EQ(c.code, 0) << c.message;
  ASSERT_EQ(RunScript(c.unit, "f(4)").text, "abca48");
  int failures = 0;
  for (size_t i = 0; i < c.unit.size(); ++i) {
    for (uint8_t v : {0x00, 0x0C, 0x3D, 0x7F, 0x80, 0xFF}) {
      Bytes mutated = c.unit;
      mutated[i] = v;
      wscHandle h = WscCreateInterpreter();
      // A mutation may loop for ever: the engine's limit ends it.
      WscSetInstructionLimit(h, 100000);
      int ok = WscRunUnit(h, mutated.data(), static_cast<uint32_t>(mutated.size()), "u#f(4)");
      int32_t code = 0;
      WscGetLastError(h, &code, nullptr);
      WscFreeInterpreter(h);
      failures += !ok;
      EXPECT_EQ(ok == 0, code > 0);
    }
  }
  EXPECT_GT(failures, 0);
}

}  // namespace

namespace {

// A unit that calls itself through an external call ends instead of nesting
// child interpreters until the native stack runs out.
TEST(Interpreter, SelfCallingExternalUnitIsBounded) {
  Compiled c = CompileOurs("use url me \"http://127.0.0.1/self.wmlsc\";\nextern function f(n) { return me#f(n + 1); }");
  ASSERT_EQ(c.code, 0) << c.message;
  RecordingHost host;
  host.units["http://127.0.0.1/self.wmlsc"] = c.unit;
  RunResult r = RunScript(c.unit, "f(0)", &host);
  EXPECT_TRUE(r.ok) << r.errorText;
  EXPECT_EQ(r.tag, wsc::kTagNone);  // the innermost call failed, so every level has no value
  EXPECT_EQ(host.calls.size(), static_cast<size_t>(wsc::kMaxExternalDepth + 1));
}

}  // namespace
