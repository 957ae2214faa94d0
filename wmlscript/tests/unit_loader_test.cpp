// The compiled-unit loader: the format's fields, and units whose lengths lie.
#include <gtest/gtest.h>

#include "wmlscript/tests/wmls_test_support.h"
#include "wmlscript/compiler/codegen.h"
#include "wmlscript/vm/unit.h"

using namespace wsctest;

namespace {

struct Loaded {
  bool ok = false;
  std::string version;
  std::vector<std::pair<std::string, uint8_t>> constants;  // text, tag
};

Loaded Load(const Bytes& bytes) {
  wsc::Pool pool;
  wsc::Unit unit;
  Loaded out;
  out.ok = wsc::LoadUnit(pool, bytes.data(), bytes.size(), "u#f()", 1, unit) == 1;
  if (out.ok) {
    out.version = unit.version ? unit.version : "";
    for (uint32_t i = 0; i < unit.constantCount; ++i) {
      const char* t = wsc::ValueText(unit.constants[i]);
      out.constants.emplace_back(t ? t : "", unit.constants[i].tag);
    }
  }
  wsc::ReleaseUnit(pool, unit);
  wsc::PoolRelease(pool);
  return out;
}

// A unit with one function named f returning constant 0, around the given constant bytes.
Bytes WithConstant(const Bytes& constant) {
  return UnitBuilder().RawConstant(constant).Function("f", 0, 0, {0x50, 0x3A}).Build();
}

TEST(UnitLoader, ConstantsLoadAsTheirValues) {
  struct {
    Bytes bytes;
    const char* text;
    uint8_t tag;
  } cases[] = {
      {{0, 0xFB}, "-5", wsc::kTagInt},
      {{1, 0xFF, 0xFE}, "-2", wsc::kTagInt},
      {{2, 0x80, 0, 0, 0}, "-2147483648", wsc::kTagInt},
      {{3, 0x3F, 0xC0, 0, 0}, "1.5", wsc::kTagFloat},
      // Floats keep every digit they have; one that is no number is invalid.
      {{3, 0x49, 0x96, 0xB4, 0x38}, "1234567", wsc::kTagFloat},
      {{3, 0x33, 0xD6, 0xBF, 0x95}, "0.0000001", wsc::kTagFloat},
      {{3, 0x7F, 0x80, 0, 0}, "", wsc::kTagInvalid},
      {{3, 0x7F, 0xC0, 0, 0}, "", wsc::kTagInvalid},
      {{4, 2, 'h', 'i'}, "hi", wsc::kTagString},
      {{5}, "", wsc::kTagEmpty},
      {{6, 1, 'x'}, "x", wsc::kTagString},
      {{7}, "", wsc::kTagInvalid},
  };
  for (const auto& c : cases) {
    Loaded l = Load(WithConstant(c.bytes));
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.constants.size(), 1u);
    EXPECT_EQ(l.constants[0].first, c.text);
    EXPECT_EQ(l.constants[0].second, c.tag);
    RunResult r = RunScript(WithConstant(c.bytes), "f()");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.text, c.text);
  }
  EXPECT_FALSE(Load(WithConstant({8})).ok);
  EXPECT_EQ(RunScript(WithConstant({8}), "f()").error, 24);
}

TEST(UnitLoader, VersionAndManyConstants) {
  UnitBuilder b;
  for (int i = 0; i < 300; ++i) b.Int8(static_cast<int8_t>(i % 100));
  Bytes unit = b.Function("f", 0, 0, {0x13, 0x01, 0x2B, 0x3A}).Build();
  Loaded l = Load(unit);
  ASSERT_TRUE(l.ok);
  EXPECT_EQ(l.version, "1.1");
  EXPECT_EQ(l.constants.size(), 300u);
  EXPECT_EQ(RunScript(unit, "f()").text, "99");
  unit[0] = 0x12;
  EXPECT_EQ(Load(unit).version, "2.2");
}

TEST(UnitLoader, CodeSizeMustMatchExactly) {
  Bytes unit = WithConstant({0, 1});
  ASSERT_TRUE(Load(unit).ok);
  Bytes shorter = unit;
  --shorter[1];
  Bytes longer = unit;
  ++longer[1];
  for (const Bytes* bad : {&shorter, &longer}) {
    EXPECT_FALSE(Load(*bad).ok);
    RunResult r = RunScript(*bad, "f()");
    EXPECT_EQ(r.error, 24);
    EXPECT_EQ(r.errorText, "Bad Script Format");
  }
}

// Lengths inside the unit that claim more than the bytes left reject it.
TEST(UnitLoader, LengthsBeyondTheBytesAreRejected) {
  Bytes longString = WithConstant({4, 100, 'a', 'b', 'c'});
  Bytes hugeString = WithConstant({4, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 'a'});
  Bytes name = UnitBuilder().Int8(1).Function("f", 0, 0, {0x50, 0x3A}).Build();
  name[name.size() - 7] = 200;  // the name length
  Bytes code = UnitBuilder().Int8(1).Function("f", 0, 0, {0x50, 0x3A}).Build();
  code[code.size() - 3] = 120;  // the function size
  Bytes manyConstants = UnitBuilder().Function("f", 0, 0, {0x3A}).Build();
  manyConstants[2] = 0x83;  // 0x83 0x7F... constants: count far beyond the bytes
  manyConstants.insert(manyConstants.begin() + 3, 0x7F);
  manyConstants[1] = static_cast<uint8_t>(manyConstants.size() - 2);
  for (const Bytes* bad : {&longString, &hugeString, &name, &code, &manyConstants}) {
    EXPECT_FALSE(Load(*bad).ok);
    EXPECT_EQ(RunScript(*bad, "f()").error, 24);
  }
}

TEST(UnitLoader, EveryTruncationIsRejected) {
  Compiled c = CompileOurs(
      "use access domain \"127.0.0.1\";\nuse meta user agent \"a\" \"b\";\n"
      "extern function f(a) { return a + \"x\" + 1.5 + 70000; }");
  ASSERT_EQ(c.code, 0) << c.message;
  ASSERT_TRUE(Load(c.unit).ok);
  ASSERT_LT(c.unit[1], 0x80);  // a one-byte CodeSize
  for (size_t cut = 2; cut < c.unit.size(); ++cut) {
    // Keep CodeSize honest so that only the inner fields run short.
    Bytes body(c.unit.begin() + 2, c.unit.begin() + static_cast<long>(cut));
    Bytes unit{0x01};
    wsc::AppendMbUint(unit, static_cast<uint32_t>(body.size()));
    unit.insert(unit.end(), body.begin(), body.end());
    EXPECT_FALSE(Load(unit).ok) << cut;
  }
}

}  // namespace
