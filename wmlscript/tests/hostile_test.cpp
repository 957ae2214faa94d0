// Hostile scripts: sources that nest without end, runs that never end by
// themselves and runs that would hold ever more memory. Each ends in a compile
// error or a run error, in units of both compilers, and the interpreter
// stays usable.
#include <gtest/gtest.h>

#include <map>

#include "wmlscript/tests/wmls_test_support.h"

using namespace wsctest;

namespace {

const std::string kUnitUrl = "http://127.0.0.1/hostile/endless_loops.wmlsc";

// Low limits keep the runs short; one row shows the default limits end a loop too.
const RunLimits kLow{100000, wsc::kDefaultMemoryLimit};
const RunLimits kSmallMemory{wsc::kDefaultInstructionLimit, 4000000};
const RunLimits kDefault{};

struct HostileCase {
  const char* file;
  bool withWmlsc;  // the reference compiler finishes it
  const char* call;
  const RunLimits* limits;
  int32_t error;
};

const HostileCase kCases[] = {
    {"endless_loops.wmls", true, "whileTrue()", &kDefault, wsc::kErrSystem},
    {"endless_loops.wmls", true, "whileTrue()", &kLow, wsc::kErrSystem},
    {"endless_loops.wmls", true, "countForEver()", &kLow, wsc::kErrSystem},
    {"endless_loops.wmls", true, "recursion(0)", &kLow, wsc::kErrStackOverflow},
    // A child run uses up the budget: the run that called it stops too.
    {"endless_loops.wmls", true, "external()", &kLow, wsc::kErrSystem},
    // Each child spends a little; together they pass the budget.
    {"endless_loops.wmls", true, "externalRecursion(0)", &kLow, wsc::kErrSystem},
    {"endless_for.wmls", false, "forEver()", &kLow, wsc::kErrSystem},
    {"backward_jump.wmlsc", false, "f()", &kLow, wsc::kErrSystem},
    {"memory_bombs.wmls", true, "doubling()", &kSmallMemory, wsc::kErrOutOfMemory},
    {"memory_bombs.wmls", true, "replaceGrowth()", &kSmallMemory, wsc::kErrOutOfMemory},
    {"memory_bombs.wmls", true, "insertGrowth()", &kSmallMemory, wsc::kErrOutOfMemory},
    {"memory_bombs.wmls", true, "deepCopies()", &kSmallMemory, wsc::kErrOutOfMemory},
};

using Units = std::vector<std::pair<std::string, Bytes>>;

// The units a fixture gives: read as it is, or compiled by ours and by wmlsc (once a file).
const Units& UnitsOf(const HostileCase& c) {
  static std::map<std::string, Units> made;
  Units& units = made[c.file];
  if (!units.empty()) return units;
  std::string text = ReadTestData(std::string("hostile/") + c.file);
  if (std::string(c.file).ends_with(".wmlsc")) {
    units.emplace_back("as stored", Bytes(text.begin(), text.end()));
    return units;
  }
  Compiled ours = CompileOurs(text);
  EXPECT_EQ(ours.code, 0) << c.file << ": " << ours.message;
  units.emplace_back("ours", ours.unit);
  if (c.withWmlsc) units.emplace_back("wmlsc", CompileWithWmlsc(text));
  return units;
}

TEST(HostileScripts, RunsEndWithAnErrorAndTheInterpreterStaysUsable) {
  Compiled fine = CompileOurs("extern function f() { return \"still here\"; }");
  ASSERT_EQ(fine.code, 0);
  for (const HostileCase& c : kCases) {
    for (const auto& [compiler, unit] : UnitsOf(c)) {
      SCOPED_TRACE(std::string(c.file) + " " + c.call + " " + compiler);
      ASSERT_FALSE(unit.empty());
      RecordingHost host;
      host.units[kUnitUrl] = unit;
      RunResult r = RunScript(unit, c.call, &host, kUnitUrl, *c.limits);
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.error, c.error) << r.errorText;
    }
  }
  // The same handle runs the next script after a run that was stopped.
  Bytes spin = UnitsOf(kCases[1])[0].second;
  wscHandle h = WscCreateInterpreter();
  WscSetInstructionLimit(h, 100000);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(WscExecute(h, spin.data(), static_cast<uint32_t>(spin.size()), "u#whileTrue()"), 0);
    int32_t code = 0;
    WscGetLastError(h, &code, nullptr);
    EXPECT_EQ(code, wsc::kErrSystem);
    EXPECT_EQ(WscExecute(h, fine.unit.data(), static_cast<uint32_t>(fine.unit.size()), "u#f()"), 1);
  }
  WscFreeInterpreter(h);
}

// A source nested deeper than the compiler allows fails with its message;
// wmlsc compiles it, and our interpreter runs that unit.
TEST(HostileScripts, DeepNestingIsACompileError) {
  for (const char* file : {"deep_parentheses.wmls", "deep_blocks.wmls"}) {
    std::string source = ReadTestData(std::string("hostile/") + file);
    Compiled ours = CompileOurs(source);
    EXPECT_EQ(ours.code, 37) << file;
    EXPECT_EQ(ours.message.rfind("Nesting Too Deep.  in line#2 ", 0), 0u) << ours.message.substr(0, 60);
    Bytes peer = CompileWithWmlsc(source);
    ASSERT_FALSE(peer.empty()) << file;
    RunResult r = RunScript(peer, "f()");
    EXPECT_TRUE(r.ok) << file << ": " << r.errorText;
    EXPECT_EQ(r.text, "1") << file;
  }
}

// The limits of a handle reach the child that WscExecute runs in.
TEST(HostileScripts, ExecuteHandsItsLimitsToTheChild) {
  Compiled c = CompileOurs(
      "extern function count(n) { var i = 0; while (i < n) i++; return i; }\n"
      "extern function text(n) { var s = \"0123456789\"; while (String.length(s) < n) s += s; return String.length(s); }");
  ASSERT_EQ(c.code, 0) << c.message;
  struct {
    const char* call;
    uint64_t instructions, memory;
    int ok;
    int32_t error;
  } cases[] = {
      {"u#count(1000)", 100000, 1 << 20, 1, 0},
      {"u#count(100000)", 100000, 1 << 20, 0, wsc::kErrSystem},
      {"u#text(100000)", 1000000, 1 << 20, 1, 0},
      {"u#text(1000000)", 1000000, 1 << 20, 0, wsc::kErrOutOfMemory},
  };
  for (const auto& k : cases) {
    wscHandle h = WscCreateInterpreter();
    WscSetInstructionLimit(h, k.instructions);
    WscSetMemoryLimit(h, k.memory);
    EXPECT_EQ(WscExecute(h, c.unit.data(), static_cast<uint32_t>(c.unit.size()), k.call), k.ok) << k.call;
    int32_t code = 0;
    WscGetLastError(h, &code, nullptr);
    EXPECT_EQ(code, k.error) << k.call;
    WscFreeInterpreter(h);
  }
}

}  // namespace
