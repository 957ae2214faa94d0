// Scripts compiled by the reference compiler (wmlsc) and by ours run in our
// interpreter with the same, expected results; our units pass wmlsdasm.
#include <gtest/gtest.h>

#include "wmlscript/tests/wmls_test_support.h"

using namespace wsctest;

namespace {

struct Case {
  const char* call;
  bool ok;
  int32_t error;  // when !ok
  uint8_t tag;
  const char* text;
  const char* hostCalls = "";  // joined with ";"
};

constexpr uint8_t kInt = 2, kFloat = 3, kStr = 4, kBool = 1, kInv = 5;

const Case kCases[] = {
    {"addInt()", true, 0, kInt, "3"},
    {"addIntString()", true, 0, kStr, "12"},
    {"addEmpty()", true, 0, kStr, "a"},
    {"addBool()", true, 0, kInv, ""},
    {"subMulDiv()", true, 0, kFloat, "7.5"},
    {"idiv()", true, 0, kInt, "3"},
    {"remNegative()", true, 0, kInt, "-1"},
    // A division by zero has no result.
    {"remZero()", true, 0, kInv, ""},
    {"idivZero()", true, 0, kInv, ""},
    {"divZero()", true, 0, kInv, ""},
    {"shifts()", true, 0, kStr, "-4,2147483644,0,-16"},
    {"bitwise()", true, 0, kStr, "8,15,6,-6"},
    {"typeOfs()", true, 0, kStr, "2,1,0,3,4"},
    {"compareEmpty()", true, 0, kStr, "xle"},
    {"compareMixed()", true, 0, kStr, "se"},
    {"logic()", true, 0, kStr, "aon"},
    {"conditional(2)", true, 0, kStr, "big"},
    {"conditional(1)", true, 0, kStr, "small"},
    // Integer edge cases have defined results.
    {"intMinDiv()", true, 0, kInv, ""},
    {"intMinRem()", true, 0, kInt, "0"},
    {"absIntMin()", true, 0, kInv, ""},
    {"negIntMin()", true, 0, kInv, ""},
    {"randomZero()", true, 0, kInt, "0"},
    {"randomNegative()", true, 0, kInv, ""},
    {"randomMax()", true, 0, kBool, "true"},
    {"floatBeyond()", true, 0, kBool, "false"},
    {"parseInts()", true, 0, kStr, "12,true,false"},
    {"parseFloat12abc()", true, 0, kFloat, "12"},
    {"stringFalse()", true, 0, kStr, "n"},
    {"whileLoop()", true, 0, kInt, "25"},
    {"forLoop()", true, 0, kStr, "01234"},
    {"nestedLoops()", true, 0, kInt, "6"},
    {"localCall()", true, 0, kInt, "610"},
    {"externalCall()", true, 0, kInt, "42", "loadUnit:http://127.0.0.1/lib.wmlsc"},
    {"externalString()", true, 0, kStr, "hello Ann", "loadUnit:http://127.0.0.1/lib.wmlsc"},
    // A unit that cannot be had: the arguments are taken off and the value is invalid.
    {"externalMissing()", true, 0, kBool, "false", "loadUnit:http://127.0.0.1/missing.wmlsc"},
    {"langMisc()", true, 0, kStr, "4.5,3,2147483647,true,106"},
    {"langMinBad()", false, 22, 0, ""},
    {"floats()", true, 0, kStr, "-2,3,-2,-1,-3"},
    {"floatPow()", true, 0, kStr, "1024,false,false,4"},
    {"floatLimits()", true, 0, kStr, "0,true"},
    {"stringFind()", true, 0, kStr, "0,-1,-1"},
    {"stringElements()", true, 0, kStr, "ca1"},
    {"stringInsertRemove()", true, 0, kStr, "a,x,b;a,b;a,y,c"},
    {"stringReplace()", true, 0, kStr, "aaaaaa"},
    {"stringSqueeze()", true, 0, kStr, "a b"},
    {"stringMisc()", true, 0, kStr, "5,true,b,cde,-1,x"},
    {"stringFormat()", true, 0, kStr, "v= 3.14!"},
    {"urlParts()", true, 0, kStr, "http,h,8080,/p,p,q,f"},
    {"urlResolve()", true, 0, kStr, "http://h/x http://h/x"},
    {"urlEscape()", true, 0, kStr, "a b%,false"},
    {"urlBase()", true, 0, kStr, "http://127.0.0.1/test.wmlsc"},
    {"browserCalls()", true, 0, kStr, "v", "setVar:n=v;getVar:n;go:next.wml"},
    {"dialogs()", true, 0, kStr, "ybob", "confirm:sure?|yes|no;prompt:name?|bob;alert:hi"},
    {"abortInvalid()", false, 8, 0, "", "abort:Invalid"},
    {"exitValue()", false, 8, 0, "", "exit:bye"},
    // Locals start empty on every call and running off a function's end
    // returns the empty string, whatever code the compiler wrote.
    {"localsStartEmpty()", true, 0, kStr, "05:12:07"},
    {"withoutReturn()", true, 0, kStr, "[]22"},
    // Number edge cases.
    {"floatPrecision()", true, 0, kStr, "1234567,0.1,16777216,0.0000001,1"},
    {"intMinLiteral()", true, 0, kStr, "-2147483648,0,-1073741824"},
    {"floatOverflow()", true, 0, kStr, "false,false,false"},
    {"notNumbers()", true, 0, kStr, "false,false,false,125"},
    {"andOr()", true, 0, kStr, "true,true,false,3,false"},
    // Library results as the standard gives them.
    {"urlStandard()", true, 0, kStr, "/a/b http://www.x.com/a/c http://www.foo.com/foo.vcf"},
    {"parseIntStandard()", true, 0, kStr, "100,-12,false"},
    // Statements the language allows.
    {"statementForms()", true, 0, kStr, "5,3"},
    {"libRest()", true, 0, kStr, "true,false,a%20b%26c%2F%C3%A9,http://127.0.0.1/test.wmlsc,deck.wml#card,4,2",
     "prev;newContext;refresh;getCurrentCard"},
};

class PeerCompiler : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string cases = ReadTestData("cases.wmls");
    std::string lib = ReadTestData("lib.wmls");
    units_[0] = CompileWithWmlsc(cases);
    libs_[0] = CompileWithWmlsc(lib);
    Compiled ours = CompileOurs(cases);
    Compiled oursLib = CompileOurs(lib);
    EXPECT_EQ(ours.code, 0) << ours.message;
    EXPECT_EQ(oursLib.code, 0) << oursLib.message;
    units_[1] = ours.unit;
    libs_[1] = oursLib.unit;
  }
  static Bytes units_[2];
  static Bytes libs_[2];
};
Bytes PeerCompiler::units_[2];
Bytes PeerCompiler::libs_[2];

TEST_F(PeerCompiler, BothCompilersGiveTheExpectedResults) {
  const char* names[] = {"wmlsc", "ours"};
  for (int which = 0; which < 2; ++which) {
    ASSERT_FALSE(units_[which].empty()) << names[which];
    for (const Case& c : kCases) {
      RecordingHost host;
      host.units["http://127.0.0.1/lib.wmlsc"] = libs_[which];
      RunResult r = RunScript(units_[which], c.call, &host);
      SCOPED_TRACE(std::string(names[which]) + " " + c.call);
      ExpectOutcome(r, host, c.ok, c.error, c.tag, c.text, c.hostCalls);
    }
  }
}

// Both compilers take what the language allows and refuse literals out of range.
TEST(PeerCompilerSources, BothCompilersAcceptAndRefuseTheSame) {
  struct {
    const char* body;
    bool accepted;
  } cases[] = {
      {"var x = 1; ++x; --x; return x;", true},
      {"var i = 0; for (; (i < 3);) i++; for (; 3 > i;) i++; return i;", true},
      {"return 1. + .5 + 1.e1;", true},
      {"return -2147483648;", true},
      {"return 3.40282347e38 + 1e-50;", true},
      {"var x = 1; (x); -x; \"a\"; 5; typeof x; return x;", true},
      {"return 3000000000;", false},
      {"return 2147483648;", false},
      {"return 0x80000000;", false},
      {"return 040000000000;", false},
      {"return 1e39;", false},
  };
  for (const auto& c : cases) {
    std::string source = std::string("extern function f() { ") + c.body + " }";
    Compiled ours = CompileOurs(source);
    Bytes peer;
    std::string log;
    int rc = RunWmlsc(source, &peer, &log);
    EXPECT_EQ(ours.code == 0, c.accepted) << c.body << ": " << ours.message;
    EXPECT_EQ(rc == 0, c.accepted) << c.body << ": " << log;
    if (!c.accepted) {
      EXPECT_EQ(ours.code, 41) << c.body;
      continue;
    }
    // The units of both give the same result.
    RunResult a = RunScript(ours.unit, "f()");
    RunResult b = RunScript(peer, "f()");
    EXPECT_TRUE(a.ok && b.ok) << c.body;
    EXPECT_EQ(a.tag, b.tag) << c.body;
    EXPECT_EQ(a.text, b.text) << c.body;
  }
}

TEST_F(PeerCompiler, OurUnitsAreAcceptedByTheDisassembler) {
  for (const Bytes* unit : {&units_[1], &libs_[1]}) {
    std::string output;
    EXPECT_TRUE(WmlsdasmAccepts(*unit, &output)) << output;
  }
  // The check itself tells a broken unit apart.
  Bytes truncated(units_[1].begin(), units_[1].begin() + static_cast<long>(units_[1].size() / 2));
  EXPECT_FALSE(WmlsdasmAccepts(truncated));
}

TEST_F(PeerCompiler, DisassemblerSeesOurFunctionNamesAndConstants) {
  std::string output;
  ASSERT_TRUE(WmlsdasmAccepts(units_[1], &output));
  for (const char* name : {"addInt", "urlBase", "exitValue", "\"http://127.0.0.1/lib.wmlsc\""}) {
    EXPECT_NE(output.find(name), std::string::npos) << name;
  }
}

}  // namespace
