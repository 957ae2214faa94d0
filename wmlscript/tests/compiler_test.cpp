// The compiler: its messages, the encodings it picks and the limits of the format.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "wmlscript/tests/wmls_test_support.h"
#include "wmlscript/vm/unit.h"

using namespace wsctest;

namespace {

struct MessageCase {
  const char* source;
  int code;
  const char* message;
};

const MessageCase kMessages[] = {
    {"var x;", 1, "General Script Structure Error.  in line#1 var x; about 'var'"},
    {"extern var x;", 2, "Error in Extern Function Definition.  in line#1 extern var x; about 'var'"},
    {"function 5() {}", 3, "Error in Function header.  in line#1 function 5() {} about '5'"},
    {"use foo;", 4, "Incorrect 'Use' Pragma.  in line#1 use foo; about 'foo'"},
    {"function f() { Lang.abs(1 2); }", 5,
     "Incorrect Argument Definition.  in line#1 function f() { Lang.abs(1 2); } about '2'"},
    {"function f(a b) {}", 6, "Incorrect Argument List Definition.  in line#1 function f(a b) {} about 'b'"},
    {"function f(a, a) {}", 7, "Duplicate Variable Name.  in line#1 function f(a, a) {} about 'a'"},
    {"function f() { var x; var x; }", 7, "Duplicate Variable Name.  in line#1 function f() { var x; var x; } about 'x'"},
    {"function f() {}\nfunction f() {}", 8, "Duplicate Function Name.  in line#2 function f() {} about 'f'"},
    {"extern function f() {}\nextern function f() {}", 9,
     "Duplicate Extern Function Name.  in line#2 extern function f() {} about 'f'"},
    {"function f() { return 1 }", 10, "Semicolon Expected.  in line#1 function f() { return 1 } about '}'"},
    {"function f() { var x;", 11, "Closing Brace Not Found.  in char*  #1"},
    {"function f() { return 1 +", 13, "Unexpected End of File.  in char*  #1"},
    {"function f() { y = 1; }", 14, "Undeclared Variable.  in line#1 function f() { y = 1; } about 'y'"},
    {"}", 15, "Redundant Closing Brace.  in line#1 } about '}'"},
    {"function g(a) {}\nfunction f() { g(1, 2); }", 16,
     "Incorrect Argument Count.  in line#2 function f() { g(1, 2); } about ')'"},
    {"function f() { Lang.abs(1, 2); }", 16,
     "Incorrect Argument Count.  in line#1 function f() { Lang.abs(1, 2); } about ')'"},
    {"function f() { Console.println(1, 2); }", 16,
     "Incorrect Argument Count.  in line#1 function f() { Console.println(1, 2); } about ')'"},
    {"function f() { g(); }", 17, "Function Name not Found.  in line#1 function f() { g(); } about ': g'"},
    {"function f() { Lang.nothing(); }", 17,
     "Function Name not Found.  in line#1 function f() { Lang.nothing(); } about 'nothing'"},
    {"use url a \"x\";\nuse url a \"y\";", 18, "Use Url Name Duplicate.  in line#2 use url a \"y\"; about 'a'"},
    {"function f() { b#g(); }", 19, "Use Url Name not Found.  in line#1 function f() { b#g(); } about 'b'"},
    {"function f() { continue; }", 20,
     "'Continue' statement not allowed here.  in line#1 function f() { continue; } about 'continue'"},
    {"function f() { break; }", 21,
     "'Break' statement not allowed here.  in line#1 function f() { break; } about 'break'"},
    {"use url a b;", 22, "String value expected.  in line#1 use url a b; about 'b'"},
    {"use meta foo \"a\" \"b\";", 24, "'Name', 'Http', or 'User' expected.  in line#1 use meta foo \"a\" \"b\"; about 'foo'"},
    {"use meta http foo \"a\" \"b\";", 25, "'Agent' expected.  in line#1 use meta http foo \"a\" \"b\"; about 'foo'"},
    {"use meta user foo \"a\" \"b\";", 25, "'Agent' expected.  in line#1 use meta user foo \"a\" \"b\"; about 'foo'"},
    {"function f() { return ); }", 26, "l-Value expected.  in line#1 function f() { return ); } about ')'"},
    {"function f(a) { return a ? 1 2; }", 27,
     "Condition statement incorrect.  in line#1 function f(a) { return a ? 1 2; } about '2'"},
    {"function f() { for (1 2; ; ) {} }", 28,
     "'For' statement incorrect.  in line#1 function f() { for (1 2; ; ) {} } about '2'"},
    {"function f() { if 1 {} }", 29, "'If' statement incorrect.  in line#1 function f() { if 1 {} } about '1'"},
    {"function f() { while 1 {} }", 30, "'While' statement incorrect.  in line#1 function f() { while 1 {} } about '1'"},
    {"function f() { ) }", 31, "Parentheses balance error.  in line#1 function f() { ) } about ')'"},
    {"function f() { var 5; }", 32, "Identifier expected.  in line#1 function f() { var 5; } about '5'"},
    {"function f() { var x y; }", 33, "';', ',' or '=' Expected.  in line#1 function f() { var x y; } about 'y'"},
    {"function f() {\n  return \"abc;\n}", 34, "Unclosed string literal .  in char*  #2"},
    {"function f() return;", 35, "'{' Expected.  in line#1 function f() return; about 'return'"},
    {"function f() { switch; }", 36, "Unknown error.  in line#1 function f() { switch; } about 'switch'"},
    {"// one\nfunction f() {\n  var a = 1 +* 2;\n}", 26, "l-Value expected.  in line#3   var a = 1 +* 2; about '*'"},
    // Literals that no 32-bit integer or float holds.
    {"function f() { return 3000000000; }", 41,
     "Number Out of Range.  in line#1 function f() { return 3000000000; } about '3000000000'"},
    {"function f() { return 2147483648; }", 41,
     "Number Out of Range.  in line#1 function f() { return 2147483648; } about '2147483648'"},
    {"function f() { return -(2147483648); }", 41,
     "Number Out of Range.  in line#1 function f() { return -(2147483648); } about '2147483648'"},
    {"function f() { return 0x80000000; }", 41,
     "Number Out of Range.  in line#1 function f() { return 0x80000000; } about '80000000'"},
    {"function f() { return 1e39; }", 41, "Number Out of Range.  in line#1 function f() { return 1e39; } about '1e39'"},
};

TEST(CompilerMessages, LongLinesAndTokensAreCutInTheText) {
  const std::string name(300, 'y');
  Compiled r = CompileOurs("function f() { " + name + " = 1; }" + std::string(5000, ' '));
  EXPECT_EQ(r.code, 14);
  EXPECT_EQ(r.message, "Undeclared Variable.  in line#1 function f() { " + name.substr(0, 65) + "... about '" +
                           name.substr(0, 80) + "...'");
}

TEST(CompilerMessages, EachMessageVerbatim) {
  for (const MessageCase& c : kMessages) {
    Compiled r = CompileOurs(c.source);
    EXPECT_EQ(r.code, c.code) << c.source;
    EXPECT_EQ(r.message, c.message) << c.source;
    EXPECT_TRUE(r.unit.empty());
  }
}

TEST(CompilerInterface, HandleChecksAndLengths) {
  const uint8_t* unit = reinterpret_cast<const uint8_t*>(1);
  int32_t length = 5;
  const char* error = nullptr;
  EXPECT_EQ(WscCompile(nullptr, "x", &unit, &length, &error), -2);
  EXPECT_EQ(unit, nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_STREQ(error, "Invalid Compiler handle");

  WscCompilerHandle h = WscCreateCompiler();
  const char* source = "extern function f() { return 1; }";
  length = 0;  // the whole text up to its NUL
  EXPECT_EQ(WscCompile(h, source, &unit, &length, &error), 0);
  EXPECT_GT(length, 0);
  Bytes first(unit, unit + length);
  length = 10;  // only "extern fun": an error, and nothing of the first unit survives
  EXPECT_EQ(WscCompile(h, source, &unit, &length, &error), 2);
  EXPECT_EQ(unit, nullptr);
  EXPECT_EQ(length, 0);
  length = 0;
  EXPECT_EQ(WscCompile(h, source, &unit, &length, &error), 0);
  EXPECT_EQ(Bytes(unit, unit + length), first);
  WscFreeCompiler(h);
  EXPECT_EQ(h, nullptr);
  WscFreeCompiler(h);  // ignored
}

// The first function's code of a compiled unit.
Bytes FunctionCode(const Bytes& unitBytes, uint32_t index = 0) {
  wsc::Pool pool;
  wsc::Unit unit;
  Bytes code;
  if (wsc::LoadUnit(pool, unitBytes.data(), unitBytes.size(), "u", 1, unit) && index < unit.functionCount)
    code.assign(unit.functions[index].code, unit.functions[index].code + unit.functions[index].codeSize);
  wsc::ReleaseUnit(pool, unit);
  wsc::PoolRelease(pool);
  return code;
}

bool Contains(const Bytes& haystack, const Bytes& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

TEST(CompilerEncoding, VariableIndicesPickShortForms) {
  std::string src = "function f() {";
  for (int i = 0; i < 20; ++i) src += " var v" + std::to_string(i) + ";";
  for (int i = 0; i < 20; ++i) src += " v" + std::to_string(i) + ";";
  src += " }";
  Compiled c = CompileOurs(src);
  ASSERT_EQ(c.code, 0) << c.message;
  Bytes code = FunctionCode(c.unit);
  EXPECT_TRUE(Contains(code, {0xE0, 0x37, 0xE1, 0x37}));  // LOAD_VAR_S 0, POP, LOAD_VAR_S 1
  EXPECT_TRUE(Contains(code, {0xEF, 0x37, 0x0E, 0x10, 0x37, 0x0E, 0x11}));  // 15 short, 16 long
  EXPECT_TRUE(Contains(code, {0x0E, 0x13, 0x37, 0x3B}));
  EXPECT_TRUE(Contains(code, {0x4F, 0x17, 0x0F, 0x10}));  // STORE_VAR_S 15, CONST_ES, STORE_VAR 16
}

TEST(CompilerEncoding, JumpSizesFollowTheDistance) {
  struct {
    int increments;
    Bytes tail;
  } cases[] = {
      {27, {0xBF, 0x3B}},              // 31 back: JUMP_BW_S
      {28, {0x03, 0x20, 0x3B}},        // 32 back: JUMP_BW
      {296, {0x04, 0x01, 0x2C, 0x3B}}, // 300 back: JUMP_BW_W
  };
  for (const auto& c : cases) {
    std::string src = "function f(x) { while (x) {";
    for (int i = 0; i < c.increments; ++i) src += " x++;";
    src += " } }";
    Compiled r = CompileOurs(src);
    ASSERT_EQ(r.code, 0) << r.message;
    Bytes code = FunctionCode(r.unit);
    ASSERT_GE(code.size(), c.tail.size());
    EXPECT_EQ(Bytes(code.end() - static_cast<long>(c.tail.size()), code.end()), c.tail) << c.increments;
    // Forward jumps always take the 3-byte form.
    EXPECT_EQ(code[1], 0x06);
  }
}

TEST(CompilerEncoding, LiteralsGetTheirValuesAndSmallestTypes) {
  Compiled c = CompileOurs(
      "extern function f() { var a = 5; a = 300; a = 70000; a = 5; a = 200; a = 0x1F; a = 017; a = 128; "
      "a = 32768; a = 1.5; a = \"\"; a = \"s\"; a = -2147483648; a = 1234567.0; }");
  ASSERT_EQ(c.code, 0) << c.message;
  wsc::Pool pool;
  wsc::Unit unit;
  ASSERT_TRUE(wsc::LoadUnit(pool, c.unit.data(), c.unit.size(), "u", 1, unit));
  struct {
    const char* text;
    uint8_t type;
  } expected[] = {{"5", 0},     {"300", 1},   {"70000", 2}, {"200", 1}, {"31", 0},  {"15", 0},
                  {"128", 1},   {"32768", 2}, {"1.5", 3},   {"", 5},    {"s", 4},   {"-2147483648", 2},
                  {"1234567", 3}};
  ASSERT_EQ(unit.constantCount, std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const char* t = wsc::ValueText(unit.constants[i]);
    EXPECT_STREQ(t ? t : "", expected[i].text) << i;
    EXPECT_EQ(unit.constantTypes[i], expected[i].type) << i;
  }
  wsc::ReleaseUnit(pool, unit);
  wsc::PoolRelease(pool);
}

TEST(CompilerEncoding, LongStringAndEmptyFunctionRecords) {
  Compiled c = CompileOurs("extern function f() { return \"" + std::string(200, 'x') + "\"; }");
  ASSERT_EQ(c.code, 0);
  EXPECT_TRUE(Contains(c.unit, {0x04, 0x81, 0x48, 'x'}));
  c = CompileOurs("extern function e() {}");
  ASSERT_EQ(c.code, 0);
  EXPECT_EQ(Bytes(c.unit.end() - 4, c.unit.end()), (Bytes{0x00, 0x00, 0x01, 0x3B}));
  EXPECT_EQ(RunScript(c.unit, "e()").tag, wsc::kTagEmpty);
}

std::string Repeat(const std::string& piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

// Each limit ends the compilation with its own message, soon after the
// source passes it, however much more follows.
TEST(CompilerLimits, EachLimitHasItsMessage) {
  std::string manyFunctions;
  for (int i = 0; i < 256; ++i) manyFunctions += "function f" + std::to_string(i) + "() {}\n";
  std::string manyCalls = "function f() {";
  for (int i = 0; i < 70000; ++i) manyCalls += " g" + std::to_string(i) + "();";
  manyCalls += " }";
  std::string manyLocals = "function f() {";
  for (int i = 0; i < 70000; ++i) manyLocals += " var v" + std::to_string(i) + ";";
  manyLocals += " }";
  std::string manyArguments = "function f(";
  for (int i = 0; i < 300; ++i) manyArguments += (i ? ", a" : "a") + std::to_string(i);
  manyArguments += ") {}";
  std::string manyConstants = "function f() { var a;";
  for (int i = 0; i < 70000; ++i) manyConstants += " a = \"" + std::to_string(i) + "\";";
  manyConstants += " }";
  std::string deepParentheses = "function f() { return " + Repeat("(", 5000) + "1" + Repeat(")", 5000) + "; }";
  std::string deepBlocks = "function f() { " + Repeat("{", 5000) + Repeat("}", 5000) + " }";
  std::string deepIfs = "function f(a) { " + Repeat("if (a) ", 5000) + "a = 1; }";
  std::string deepUnary = "function f(a) { return " + Repeat("- ", 5000) + "a; }";
  std::string deepConditional = "function f(a) { return " + Repeat("a ? 1 : ", 5000) + "2; }";
  std::string longJump = "function f(x) { while (x) {";
  for (int i = 0; i < 70000; ++i) longJump += " x++;";
  longJump += " } }";
  std::string longName = "extern function " + std::string(300, 'n') + "() {}";
  struct {
    const std::string* source;
    int code;
    const char* message;
  } cases[] = {
      {&manyFunctions, 39, "Too Many Functions. "},       {&manyCalls, 39, "Too Many Functions. "},
      {&manyLocals, 38, "Too Many Variables. "},          {&manyArguments, 38, "Too Many Variables. "},
      {&manyConstants, 40, "Too Many Constants. "},       {&deepParentheses, 37, "Nesting Too Deep. "},
      {&deepBlocks, 37, "Nesting Too Deep. "},            {&deepIfs, 37, "Nesting Too Deep. "},
      {&deepUnary, 37, "Nesting Too Deep. "},             {&deepConditional, 37, "Nesting Too Deep. "},
      {&longJump, 23, "Internal Error. "},                {&longName, 23, "Internal Error. "},
  };
  for (const auto& c : cases) {
    Compiled r = CompileOurs(*c.source);
    EXPECT_EQ(r.code, c.code) << c.source->substr(0, 60);
    EXPECT_EQ(r.message.rfind(c.message, 0), 0u) << r.message.substr(0, 100);
    EXPECT_TRUE(r.unit.empty());
  }
  // The variables' message names the first one too many.
  EXPECT_NE(CompileOurs(manyLocals).message.find("about 'v255'"), std::string::npos);
  // At the limit the unit is still written, and loads.
  std::string limit;
  for (int i = 0; i < 255; ++i) limit += "extern function f" + std::to_string(i) + "() { return " + std::to_string(i) + "; }\n";
  Compiled c = CompileOurs(limit);
  ASSERT_EQ(c.code, 0) << c.message;
  RunResult r = RunScript(c.unit, "f254()");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.text, "254");
  std::string locals = "extern function g(a) {";
  for (int i = 0; i < 255; ++i) locals += " var v" + std::to_string(i) + " = " + std::to_string(i) + ";";
  locals += " return v254 + a + " + Repeat("(", 60) + "1" + Repeat(")", 60) + "; }";
  c = CompileOurs(locals);
  ASSERT_EQ(c.code, 0) << c.message.substr(0, 100);
  r = RunScript(c.unit, "g(1)");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.text, "256");
}

struct RunCase {
  const char* source;
  const char* call;
  uint8_t tag;
  const char* text;
};

const RunCase kRunCases[] = {
    // Console output leaves nothing behind on the operand stack, however often it runs.
    {"extern function p() { var i = 0; while (i < 1500) { Console.println(i); Console.print(\"x\"); i++; } return 5; }",
     "p()", wsc::kTagInt, "5"},
    {"extern function p() { return Console.println(\"a\"); }", "p()", wsc::kTagEmpty, ""},
    // An expression used as a statement drops its value.
    {"extern function p() { var i = 0; while (i < 1500) { i + 1; i; i++; } return i; }", "p()", wsc::kTagInt, "1500"},
    // The comma list gives its last value only.
    {"extern function p() { var i = 0; while (i < 1500) { i = (1, 2, i + 1); } return i; }", "p()", wsc::kTagInt,
     "1500"},
    {"extern function p() { var a = 7; a div= 2; return a + \",\" + (9 div 2); }", "p()", wsc::kTagString, "3,4"},
    {"extern function p() { var a = 6; a %= 4; a <<= 3; a >>= 1; a |= 1; a &= 13; a ^= 3; a >>>= 1; return a; }", "p()",
     wsc::kTagInt, "5"},
    {"extern function p() { var a = 1; var b = a++; var c = ++a; var d = a--; return a + \",\" + b + \",\" + c + \",\" + d; }",
     "p()", wsc::kTagString, "2,1,3,3"},
    {"extern function p() { return \"a\\tb\\x41\\u00e9\\101\\'\"; }", "p()", wsc::kTagString, "a\tbA\xC3\xA9" "A'"},
    {"extern function p() { return .5 + 0.25 + 1e1 + 017 + 0xff; }", "p()", wsc::kTagFloat, "280.75"},
    {"extern function p() { return g(2); }\nfunction g(x) { return x * 3; }", "p()", wsc::kTagInt, "6"},
    {"extern function p() { for (;;) { return 1; } }", "p()", wsc::kTagInt, "1"},
    {"extern function p() { var s = 0; for (var i = 0; i < 10; i++) { if (i % 2 == 0) continue; s += i; } return s; }",
     "p()", wsc::kTagInt, "25"},
};

TEST(CompilerRuns, CompiledCodeBehaves) {
  for (const RunCase& c : kRunCases) {
    Compiled compiled = CompileOurs(c.source);
    ASSERT_EQ(compiled.code, 0) << c.source << ": " << compiled.message;
    RunResult r = RunScript(compiled.unit, c.call);
    EXPECT_TRUE(r.ok) << c.source << ": " << r.errorText;
    EXPECT_EQ(r.tag, c.tag) << c.source;
    EXPECT_EQ(r.text, c.text) << c.source;
  }
}

}  // namespace
