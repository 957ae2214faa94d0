// Script values, the pool under them and the number-text routines.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <string>

#include "wmlscript/compiler/codegen.h"
#include "wmlscript/vm/pool.h"
#include "wmlscript/vm/script_value.h"

using namespace wsc;

namespace {

class Values : public ::testing::Test {
 protected:
  ~Values() override { PoolRelease(pool); }
  ScriptValue Make(uint8_t tag, const char* text) {
    ScriptValue v;
    ValueSetText(pool, v, tag, text);
    return v;
  }
  Pool pool;
};

TEST_F(Values, BareTextsGetTheirKinds) {
  struct {
    const char* text;
    uint8_t tag;
    const char* value;
  } cases[] = {
      {"TRUE", kTagBool, "true"},   {"false", kTagBool, "false"}, {"010", kTagInt, "010"},
      {"10", kTagInt, "10"},        {"-10", kTagFloat, "-10"},    {"1.5E3", kTagFloat, "1.5E3"},
      {"12.5e-3", kTagFloat, "12.5e-3"}, {"'ab'", kTagString, "ab"}, {"\"a,b\"", kTagString, "a,b"},
      {"INVALID", kTagInvalid, ""}, {"", kTagInvalid, ""},       {"1.", kTagString, "1."},
      {".5", kTagString, ".5"},     {"x", kTagString, "x"},       {"invalid", kTagString, "invalid"},
  };
  for (const auto& c : cases) {
    ScriptValue v;
    ValueFromBareText(pool, v, c.text);
    EXPECT_EQ(v.tag, c.tag) << c.text;
    const char* t = ValueText(v);
    EXPECT_STREQ(t ? t : "", c.value) << c.text;
  }
}

TEST_F(Values, Conversions) {
  struct {
    uint8_t tag;
    const char* text;
    bool intOk;
    int32_t i;
    bool floatOk;
    float f;
    int truth;
  } cases[] = {
      {kTagString, "12.7", true, 12, true, 12.7f, 1},
      {kTagString, "1e3", false, 0, true, 1000.0f, 1},
      {kTagString, "12abc", false, 0, true, 12.0f, 1},
      {kTagInt, "2147483648", false, 0, true, 2147483648.0f, 1},
      {kTagInt, "-2147483648", true, INT32_MIN, true, -2147483648.0f, 1},
      {kTagString, "false", false, 0, true, 0.0f, 0},
      {kTagString, "no", false, 0, false, 0.0f, 1},
      {kTagBool, "true", true, 1, true, 1.0f, 1},
      {kTagInt, "0", true, 0, true, 0.0f, 0},
      {kTagFloat, "0.0", true, 0, true, 0.0f, 0},
      {kTagEmpty, nullptr, false, 0, false, 0.0f, 0},
      {kTagInvalid, nullptr, false, 0, false, 0.0f, -1},
      {kTagNone, nullptr, false, 0, false, 0.0f, -1},
  };
  for (const auto& c : cases) {
    ScriptValue v = Make(c.tag, c.text);
    int32_t i = 0;
    float f = 0;
    EXPECT_EQ(ToInt(v, i), c.intOk) << c.text;
    if (c.intOk) {
      EXPECT_EQ(i, c.i) << c.text;
    }
    EXPECT_EQ(ToFloat(v, f), c.floatOk) << c.text;
    if (c.floatOk) {
      EXPECT_FLOAT_EQ(f, c.f) << c.text;
    }
    EXPECT_EQ(ToBool(v), c.truth) << (c.text ? c.text : "(none)");
    ValueClear(pool, v);
  }
}

TEST_F(Values, ExactIntegersOfValues) {
  struct {
    uint8_t tag;
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {
      {kTagInt, "16777217", true, 16777217},      {kTagInt, "-2147483648", true, INT32_MIN},
      {kTagInt, "2147483648", false, 0},          {kTagString, " 42\t", true, 42},
      {kTagString, "+7", true, 7},                {kTagString, "2147483647", true, INT32_MAX},
      {kTagString, "12.0", false, 0},             {kTagString, "12abc", false, 0},
      {kTagString, "1e3", false, 0},              {kTagFloat, "3", false, 0},
      {kTagBool, "true", true, 1},                {kTagBool, "false", true, 0},
      {kTagEmpty, nullptr, false, 0},             {kTagInvalid, nullptr, false, 0},
  };
  for (const auto& c : cases) {
    ScriptValue v = Make(c.tag, c.text);
    int32_t n = 0;
    EXPECT_EQ(ToExactInt(v, n), c.ok) << (c.text ? c.text : "(none)");
    if (c.ok) {
      EXPECT_EQ(n, c.value) << c.text;
    }
    ValueClear(pool, v);
  }
}

TEST_F(Values, FloatsAreWrittenAsPercentFWithoutTrailingZeros) {
  struct {
    float f;
    const char* text;
  } cases[] = {{3.0f, "3"}, {2.5f, "2.5"}, {0.000001f, "0.000001"}, {-0.0f, "-0"}, {1e10f, "10000000000"},
               {-7.25f, "-7.25"}, {0.1f, "0.1"}, {1e-7f, "0"}, {-1e-9f, "-0"}, {1234567.0f, "1234567"},
               {3.14f - 1.5f, "1.64"}, {16777216.0f, "16777216"}, {0.0078125f, "0.007812"},
               {0.0234375f, "0.023438"}, {1234.5678f, "1234.567749"}, {FLT_MIN, "0"},
               {3.4e38f, "339999995214436424907732413799364296704"},
               {FLT_MAX, "340282346638528859811704183484516925440"}};
  for (const auto& c : cases) {
    char buf[kFloatTextSize];
    FormatFloat(c.f, buf, sizeof buf);
    EXPECT_STREQ(buf, c.text);
  }
}

// Results are written without the platform's formatted output where the
// value allows it: the text is still exactly what "%f" gives, trimmed.
TEST_F(Values, FloatTextsMatchThePlatformsPercentF) {
  auto reference = [](float f) {
    char buf[kFloatTextSize];
    int n = std::snprintf(buf, sizeof buf, "%f", static_cast<double>(f));
    std::string text(buf, static_cast<size_t>(n));
    if (text.find('.') != std::string::npos) {
      while (text.back() == '0') text.pop_back();
      if (text.back() == '.') text.pop_back();
    }
    return text;
  };
  uint32_t state = 12345;
  for (int i = 0; i < 200000; ++i) {
    state = state * 1664525u + 1013904223u;
    // Every exponent of the finite floats, both signs, mantissas at random.
    uint32_t bits = (state & 0x807FFFFFu) | ((static_cast<uint32_t>(i) % 255u) << 23);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    char buf[kFloatTextSize];
    FormatFloat(f, buf, sizeof buf);
    ASSERT_EQ(buf, reference(f)) << std::hexfloat << f;
  }
}

// No value holds a text longer than its 32-bit length can count: such a text
// is refused as memory that is not there, before anything is copied.
TEST_F(Values, TextsBeyondTheLongestAreRefused) {
  RunBudget budget;
  PoolUseBudget(pool, &budget);
  ScriptValue v;
  EXPECT_EQ(ValueSet(pool, v, kTagString, "x", ScriptValue::kMaxLength + 1), 0);
  EXPECT_EQ(ValueText(v), nullptr);
  EXPECT_TRUE(budget.memoryExhausted);

  budget.memoryExhausted = false;
  std::string text(100, 'a');
  ASSERT_EQ(ValueSet(pool, v, kTagString, text.data(), text.size()), 1);
  v.len = ScriptValue::kMaxLength - 1;  // as if it were that long
  EXPECT_EQ(ValueAppend(pool, v, "bc", 2), 0);
  EXPECT_EQ(v.len, ScriptValue::kMaxLength - 1);
  EXPECT_TRUE(budget.memoryExhausted);
  v.len = 100;
  EXPECT_EQ(ValueAppend(pool, v, "bc", 2), 1);
  EXPECT_EQ(std::string(ValueText(v), v.len), text + "bc");
  ValueClear(pool, v);
  PoolUseBudget(pool, nullptr);
}

// A loop appending to one text grows its block geometrically, so that it is
// copied a bounded number of times whatever the allocator does; near the end
// of the run's memory it takes only what it needs.
TEST_F(Values, ATextGrowingByAppendsIsCopiedABoundedNumberOfTimes) {
  RunBudget budget;
  PoolUseBudget(pool, &budget);
  ScriptValue v;
  ASSERT_EQ(ValueSet(pool, v, kTagString, std::string(100, 'a').data(), 100), 1);
  int growths = 0;
  size_t size = PoolBlockSize(pool, v.heap);
  for (int i = 0; i < 100000; ++i) {
    ASSERT_EQ(ValueAppend(pool, v, "b", 1), 1);
    if (PoolBlockSize(pool, v.heap) != size) ++growths;
    size = PoolBlockSize(pool, v.heap);
  }
  EXPECT_EQ(v.len, 100100u);
  EXPECT_LT(growths, 30);
  EXPECT_EQ(ValueText(v)[100099], 'b');
  ValueClear(pool, v);

  budget.memoryLimit = budget.memoryUsed + 1000;
  ASSERT_EQ(ValueSet(pool, v, kTagString, std::string(600, 'a').data(), 600), 1);
  EXPECT_EQ(ValueAppend(pool, v, std::string(300, 'b').data(), 300), 1);
  EXPECT_EQ(v.len, 900u);
  EXPECT_LE(budget.memoryUsed, budget.memoryLimit);
  EXPECT_FALSE(budget.memoryExhausted);
  EXPECT_EQ(ValueAppend(pool, v, std::string(200, 'c').data(), 200), 0);
  EXPECT_TRUE(budget.memoryExhausted);
  EXPECT_EQ(v.len, 900u);
  ValueClear(pool, v);
  PoolUseBudget(pool, nullptr);
}

TEST_F(Values, NumberTexts) {
  char buf[32];
  EXPECT_TRUE(HexToDecimalText("1F", buf, sizeof buf));
  EXPECT_STREQ(buf, "31");
  EXPECT_TRUE(OctalToDecimalText("017", buf, sizeof buf));
  EXPECT_STREQ(buf, "15");
  EXPECT_FALSE(HexToDecimalText("FFFFFFFF", buf, sizeof buf));  // negative as a 32-bit value
  EXPECT_FALSE(OctalToDecimalText("018", buf, sizeof buf));
  int32_t v;
  EXPECT_TRUE(ReadDecimal("-2147483648", 11, v));
  EXPECT_EQ(v, INT32_MIN);
  EXPECT_FALSE(ReadDecimal("2147483648", 10, v));
  EXPECT_FALSE(ReadDecimal("-", 1, v));
  UintToDecimalText(42, 5, buf, sizeof buf);
  EXPECT_STREQ(buf, "00042");
}

TEST_F(Values, PoolStringsAndLists) {
  PStr s = nullptr;
  StrCopy(pool, s, "");
  EXPECT_EQ(s, nullptr);
  StrAppendChar(pool, s, 'a');
  EXPECT_STREQ(s, "a");
  PStr sub = nullptr;
  StrSubstring(pool, sub, "abc", 1, 1);
  EXPECT_EQ(sub, nullptr);
  PStr other = s;
  PoolFreeBlock(pool, s);
  EXPECT_EQ(s, nullptr);
  PoolFreeBlock(pool, other);  // the second free finds no block
  EXPECT_EQ(other, nullptr);

  std::vector<uint8_t> mb;
  for (uint32_t v : {0u, 127u, 128u, 16384u}) AppendMbUint(mb, v);
  EXPECT_EQ(mb, (std::vector<uint8_t>{0x00, 0x7F, 0x81, 0x00, 0x81, 0x80, 0x00}));

  ByteBuffer b;
  BufSet(pool, b, "ab", 2);
  BufAppend(pool, b, "cd", 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b.bytes), b.size), "abcd");
  BufRelease(pool, b);
  EXPECT_EQ(b.bytes, nullptr);

  PStr t = nullptr;
  StrCopy(pool, t, "  hi  ");
  StrTrim(pool, t);
  EXPECT_STREQ(t, "hi");
  PStr rest = nullptr, head = nullptr;
  StrCopy(pool, rest, "http://host/p");
  EXPECT_EQ(StrSplit(pool, head, rest, "://"), 1);
  EXPECT_STREQ(head, "http");
  EXPECT_STREQ(rest, "host/p");
  EXPECT_LT(StrCompare(nullptr, "a"), 0);
  PStr lower = nullptr;
  StrLower(pool, lower, "AbC");
  EXPECT_STREQ(lower, "abc");
}

}  // namespace
