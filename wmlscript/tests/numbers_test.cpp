// Integer and floating-point arithmetic, the conversions between them and the
// number functions of the libraries, run on units of the reference compiler
// (wmlsc) and of ours. Integers stay exact up to the 32-bit limits, beyond
// which they have no value; floats are 32-bit and written with "%f" less its
// trailing zeros.
#include <gtest/gtest.h>

#include "wmlscript/tests/wmls_test_support.h"

using namespace wsctest;

namespace {

constexpr uint8_t kInt = 2, kFloat = 3, kStr = 4, kBool = 1, kInv = 5;

struct NumberCase {
  const char* body;  // runs after the variables of kPrelude
  bool ok;
  int32_t error;  // when !ok
  uint8_t tag;
  const char* text;
};

// Values held in variables, so that no compiler can work the results out itself.
constexpr const char* kPrelude = "var big = 16777217; var max = Lang.maxInt(); var min = Lang.minInt(); ";

const NumberCase kCases[] = {
    // ADD
    {"return big + 1;", true, 0, kInt, "16777218"},
    {"return max + min;", true, 0, kInt, "-1"},
    {"return max + 1;", true, 0, kInv, ""},
    {"return min + -1;", true, 0, kInv, ""},
    {"return big + 0.5;", true, 0, kFloat, "16777216"},
    {"return 1.5 + 1;", true, 0, kFloat, "2.5"},
    {"return \"16777217\" + 1;", true, 0, kStr, "167772171"},
    {"return true + 1;", true, 0, kInv, ""},
    // SUB, with strings that are numbers
    {"return big - 1;", true, 0, kInt, "16777216"},
    {"return min - 1;", true, 0, kInv, ""},
    {"return max - -1;", true, 0, kInv, ""},
    {"return \"16777217\" - 1;", true, 0, kInt, "16777216"},
    {"return \" 2147483647 \" - 0;", true, 0, kInt, "2147483647"},
    {"return \"2147483648\" - 1;", true, 0, kFloat, "2147483648"},
    {"return \"2.5\" - 1;", true, 0, kFloat, "1.5"},
    {"return 3.14 - 1.5;", true, 0, kFloat, "1.64"},
    {"return \"abc\" - 1;", false, 22, 0, ""},
    {"return \"\" - 1;", true, 0, kInv, ""},
    // MUL
    {"return 40000 * 40000;", true, 0, kInt, "1600000000"},
    {"return 4097 * 4097;", true, 0, kInt, "16785409"},
    {"return -65536 * 32768;", true, 0, kInt, "-2147483648"},
    {"return 65536 * 32768;", true, 0, kInv, ""},
    {"return 46341 * 46341;", true, 0, kInv, ""},
    {"return big * 1.0;", true, 0, kFloat, "16777216"},
    {"return 0.1 * 3;", true, 0, kFloat, "0.3"},
    // DIV always gives a float
    {"return 6 / 3;", true, 0, kFloat, "2"},
    {"return big / 1;", true, 0, kFloat, "16777216"},
    {"return 1 / 3;", true, 0, kFloat, "0.333333"},
    {"return 2 / 3;", true, 0, kFloat, "0.666667"},
    // UMINUS
    {"return -big;", true, 0, kInt, "-16777217"},
    {"return -min;", true, 0, kInv, ""},
    {"var f = 1.5; return -f;", true, 0, kFloat, "-1.5"},
    // INCR and DECR, on variables and on values
    {"var x = big; x++; return x;", true, 0, kInt, "16777218"},
    {"var x = big; ++x; return x;", true, 0, kInt, "16777218"},
    {"var x = big; return --x;", true, 0, kInt, "16777216"},
    {"var x = big; var y = x++; return y + \",\" + x;", true, 0, kStr, "16777217,16777218"},
    {"var x = max; x++; return x;", true, 0, kInv, ""},
    {"var x = min; x--; return x;", true, 0, kInv, ""},
    {"var x = 1.5; x++; return x;", true, 0, kFloat, "2.5"},
    {"var x = \"16777217\"; x++; return x;", true, 0, kInt, "16777218"},
    {"var x = true; x++; return x;", true, 0, kInt, "2"},
    // ADD_ASG and SUB_ASG
    {"var x = big; x += 1; return x;", true, 0, kInt, "16777218"},
    {"var x = max; x += 1; return x;", true, 0, kInv, ""},
    {"var x = big; x -= 1; return x;", true, 0, kInt, "16777216"},
    {"var x = min; x -= 1; return x;", true, 0, kInv, ""},
    {"var x = 3.25; x -= 1; return x;", true, 0, kFloat, "2.25"},
    {"var x = \"a\"; x += 1; return x;", true, 0, kStr, "a1"},
    // typeof tells integers from floats
    {"return typeof (3 + 4);", true, 0, kInt, "0"},
    {"return typeof (big * 2);", true, 0, kInt, "0"},
    {"return typeof (1.5 + 1);", true, 0, kInt, "1"},
    {"return typeof (6 / 3);", true, 0, kInt, "1"},
    // Comparisons of integers are exact
    {"return big == 16777216;", true, 0, kBool, "false"},
    {"return big > 16777216;", true, 0, kBool, "true"},
    {"return max - 1 < max;", true, 0, kBool, "true"},
    {"return 2 == 2.0;", true, 0, kBool, "true"},
    // Float texts
    {"return Float.minFloat();", true, 0, kFloat, "0"},
    {"return Float.maxFloat();", true, 0, kFloat, "340282346638528859811704183484516925440"},
    {"return 1e-7 * 1;", true, 0, kFloat, "0"},
    {"return 1234.5678 * 1;", true, 0, kFloat, "1234.567749"},
    // Library functions keep integers whole
    {"return Lang.abs(-big);", true, 0, kInt, "16777217"},
    {"return Lang.max(big, 16777216);", true, 0, kInt, "16777217"},
    {"return Lang.min(min + 1, min + 2);", true, 0, kInt, "-2147483647"},
    {"return Lang.max(big, 1.5);", true, 0, kInt, "16777217"},
    {"return Lang.min(big, 1.5);", true, 0, kFloat, "1.5"},
    {"return Lang.parseInt(\"16777217\") + 1;", true, 0, kInt, "16777218"},
    {"return Lang.isInt(\"2147483647\");", true, 0, kBool, "true"},
    {"return Float.int(big);", true, 0, kInt, "16777217"},
    {"return Float.floor(max);", true, 0, kInt, "2147483647"},
    {"return Float.ceil(min);", true, 0, kInt, "-2147483648"},
    {"return Float.round(big);", true, 0, kInt, "16777217"},
    {"return Float.round(8388609.0);", true, 0, kFloat, "8388609"},
    {"return Float.round(0.49999997);", true, 0, kFloat, "0"},
    {"return Float.pow(2, 30);", true, 0, kFloat, "1073741824"},
    {"return Float.sqrt(2147395600);", true, 0, kFloat, "46340"},
    {"return String.subString(\"abcdef\", -16777217, 16777219);", true, 0, kStr, "ab"},
    {"return String.charAt(\"abc\", big - 16777216);", true, 0, kStr, "b"},
};

class Numbers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string source;
    int i = 0;
    for (const NumberCase& c : kCases) source += "extern function c" + std::to_string(i++) + "() { " + kPrelude + c.body + " }\n";
    units_[0] = CompileWithWmlsc(source);
    Compiled ours = CompileOurs(source);
    EXPECT_EQ(ours.code, 0) << ours.message;
    units_[1] = ours.unit;
  }
  static Bytes units_[2];
};
Bytes Numbers::units_[2];

TEST_F(Numbers, BothCompilersUnitsGiveTheStandardResults) {
  const char* names[] = {"wmlsc", "ours"};
  for (int which = 0; which < 2; ++which) {
    ASSERT_FALSE(units_[which].empty()) << names[which];
    int i = 0;
    for (const NumberCase& c : kCases) {
      RecordingHost host;
      RunResult r = RunScript(units_[which], "c" + std::to_string(i++) + "()", &host);
      SCOPED_TRACE(std::string(names[which]) + ": " + c.body);
      ExpectOutcome(r, host, c.ok, c.error, c.tag, c.text, "");
    }
  }
}

}  // namespace
