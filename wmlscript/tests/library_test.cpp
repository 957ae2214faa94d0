// Standard library functions whose results are this engine's choices.
#include <gtest/gtest.h>

#include "wmlscript/tests/wmls_test_support.h"

using namespace wsctest;

namespace {

struct LibCase {
  const char* expression;
  uint8_t tag;
  const char* text;
};

const LibCase kCases[] = {
    {"String.format(\"%d items\", 5)", wsc::kTagString, "5 items"},
    {"String.format(\"%5d|\", 42)", wsc::kTagString, "   42|"},
    {"String.format(\"%.2s\", \"abcdef\")", wsc::kTagString, "ab"},
    {"String.format(\"%6s\", \"ab\")", wsc::kTagString, "    ab"},
    {"String.format(\"%d and %d\", 1)", wsc::kTagString, "1 and "},
    {"String.format(\"100%% %f\", 0.5)", wsc::kTagString, "100% 0.500000"},
    {"String.format(\"%d\", \"x\")", wsc::kTagInvalid, ""},
    {"String.format(\"%q\", 1)", wsc::kTagString, "%q"},
    {"String.trim(\"  a b \\t\")", wsc::kTagString, "a b"},
    {"String.replace(\"abc\", \"\", \"x\")", wsc::kTagString, "abc"},
    {"String.insertAt(\"\", \"x\", 3, \",\")", wsc::kTagString, "x"},
    {"String.insertAt(\"a,b\", \"x\", 9, \",\")", wsc::kTagString, "a,b,x"},
    {"String.removeAt(\"a\", 0, \",\")", wsc::kTagEmpty, ""},
    {"String.elements(\"a;b\", \"\")", wsc::kTagInvalid, ""},
    {"String.charAt(\"abc\", 7)", wsc::kTagEmpty, ""},
    {"URL.escapeString(\"a-b_c.d!~*'()\")", wsc::kTagString, "a-b_c.d!~*'()"},
    {"URL.unescapeString(\"%4\")", wsc::kTagString, "%4"},
    {"URL.getPort(\"http://h:-1/\")", wsc::kTagString, "-1"},
    {"URL.isValid(\"http://h:-1/\")", wsc::kTagBool, "false"},
    {"URL.getScheme(\"mailto:a@b\")", wsc::kTagString, "mailto"},
    {"Float.sqrt(-1)", wsc::kTagInvalid, ""},
    {"Float.int(\"x\")", wsc::kTagInvalid, ""},
    {"Lang.random(\"x\")", wsc::kTagInvalid, ""},
    {"Lang.abs(\"5\")", wsc::kTagInvalid, ""},
    {"Lang.parseInt(\" 7\")", wsc::kTagInt, "7"},
    {"Lang.parseInt(true)", wsc::kTagInvalid, ""},
    {"Lang.parseInt(\"+\")", wsc::kTagInvalid, ""},
    {"Lang.parseFloat(\"0x10\")", wsc::kTagInvalid, ""},
    {"Lang.parseFloat(\"-.5e1x\")", wsc::kTagFloat, "-5"},
    {"Lang.parseFloat(\"1.\")", wsc::kTagFloat, "1"},
    {"Lang.parseFloat(\"1e39\")", wsc::kTagInvalid, ""},
    {"Lang.parseFloat(\"1e-50\")", wsc::kTagFloat, "0"},
    {"Lang.parseFloat(\"infinity\")", wsc::kTagInvalid, ""},
    {"Float.pow(10, 39)", wsc::kTagInvalid, ""},
    {"Float.maxFloat() * 2", wsc::kTagInvalid, ""},
    {"String.find(\"a\\x00bc\", \"bc\")", wsc::kTagInt, "2"},
    {"String.replace(\"abcabc\", \"bc\", \"-\")", wsc::kTagString, "a-a-"},
    {"String.replaceAt(\"a,b,c\", \"x\", 9, \",\")", wsc::kTagString, "a,b,x"},
    {"String.removeAt(\"a,b,c\", -4, \",\")", wsc::kTagString, "b,c"},
    {"String.insertAt(\"a,b\", \"x\", -1, \",\")", wsc::kTagString, "x,a,b"},
    {"URL.getPath(\"../home/sub/comp#frag\")", wsc::kTagString, "../home/sub/comp"},
    {"URL.getHost(\"path#frag\")", wsc::kTagEmpty, ""},
    {"URL.getHost(\"http://user@h.com:81/x\")", wsc::kTagString, "h.com"},
    {"URL.getParameters(\"http://w.hst.com/script;3;2?x=1&y=3\")", wsc::kTagString, "3;2"},
    {"URL.getPath(\"http://h\")", wsc::kTagEmpty, ""},
    {"URL.resolve(\"http://h/a/b\", \"../c?q#f\")", wsc::kTagString, "http://h/c?q#f"},
    {"URL.resolve(\"http://h/a/b\", \"https://other/x\")", wsc::kTagString, "https://other/x"},
    {"URL.resolve(\"a/b\", \"c\")", wsc::kTagInvalid, ""},
};

TEST(Libraries, ResultsOfTheEnginesChoosing) {
  for (const LibCase& c : kCases) {
    Compiled compiled = CompileOurs(std::string("extern function f() { return ") + c.expression + "; }");
    ASSERT_EQ(compiled.code, 0) << c.expression << ": " << compiled.message;
    RunResult r = RunScript(compiled.unit, "f()");
    EXPECT_TRUE(r.ok) << c.expression << ": " << r.errorText;
    EXPECT_EQ(r.tag, c.tag) << c.expression;
    EXPECT_EQ(r.text, c.text) << c.expression;
  }
}

TEST(Libraries, RandomStaysInItsRange) {
  Compiled c = CompileOurs(
      "extern function f(n) { Lang.seed(3); var bad = 0; for (var i = 0; i < 500; i++) { var r = Lang.random(n); "
      "if (r < 0 || r > n) bad++; } return bad; }");
  ASSERT_EQ(c.code, 0) << c.message;
  for (const char* n : {"f(0)", "f(1)", "f(7)", "f(2147483647)"}) {
    RunResult r = RunScript(c.unit, n);
    EXPECT_TRUE(r.ok) << n;
    EXPECT_EQ(r.text, "0") << n;
  }
}

}  // namespace
