// WMLScript benchmarks: compile time of a 5,000-line script beside the
// reference compiler (wmlsc), and interpreter speed in instructions per second
// on a recursive fib(25) (integers), a string-building loop and a loop of
// floating-point arithmetic.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "wmlscript/wsc.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

std::string GenerateScript(int lines) {
  std::string s;
  int line = 0, f = 0;
  while (line < lines) {
    s += "extern function f" + std::to_string(f) + "(a, b) {\n";
    s += "  var x = a + b * 2;\n  var t = \"s\" + a;\n";
    s += "  for (var i = 0; i < 10; i++) {\n    if (i % 3 == 0) { x += i; } else { x -= 1; }\n  }\n";
    s += "  while (x > 100) { x = x div 2; }\n";
    s += "  t = String.format(\"%d\", x) + Lang.abs(b) + URL.escapeString(t);\n";
    s += "  return x > 5 ? t : \"small\";\n}\n";
    line += 11;
    ++f;
    if (f == 250) {
      // A unit holds at most 255 functions: start the next batch inside one long function.
      break;
    }
  }
  s += "extern function tail(a) {\n  var x = a;\n";
  for (; line < lines - 2; ++line) s += "  x = x + " + std::to_string(line % 1000) + " * 2 - (x div 3);\n";
  s += "  return x;\n}\n";
  return s;
}

struct Counted {
  long long instructions = 0;
  double seconds = 0;
  bool ok = false;
};

long long g_count;

Counted RunFunction(const std::vector<uint8_t>& unit, const char* call, bool count) {
  Counted r;
  wscHandle h = WscCreateInterpreter();
  if (count) {
    g_count = 0;
    h->engine->stepHook = [](wsc::EngineState*, const wsc::Instruction*, const wsc::Unit*) { ++g_count; };
  }
  auto start = Clock::now();
  r.ok = WscRunUnit(h, unit.data(), static_cast<uint32_t>(unit.size()), call) == 1;
  r.seconds = Seconds(start);
  r.instructions = g_count + 1;  // the first step runs before the hook is consulted
  WscFreeInterpreter(h);
  return r;
}

std::vector<uint8_t> Compile(const std::string& source, double* seconds) {
  WscCompilerHandle h = WscCreateCompiler();
  const uint8_t* unit = nullptr;
  int32_t length = static_cast<int32_t>(source.size());
  const char* error = nullptr;
  auto start = Clock::now();
  int code = WscCompile(h, source.c_str(), &unit, &length, &error);
  if (seconds) *seconds = Seconds(start);
  std::vector<uint8_t> out;
  if (code == 0) out.assign(unit, unit + length);
  else std::fprintf(stderr, "compile failed: %s\n", error);
  WscFreeCompiler(h);
  return out;
}

void Speed(const char* name, const std::vector<uint8_t>& unit, const char* call) {
  Counted counted = RunFunction(unit, call, true);
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    Counted timed = RunFunction(unit, call, false);
    if (!timed.ok) std::fprintf(stderr, "%s failed\n", name);
    if (timed.seconds < best) best = timed.seconds;
  }
  std::printf("%-22s %12lld instructions %8.3f s %8.2f M instructions/s (goal 5)\n", name, counted.instructions, best,
              counted.instructions / best / 1e6);
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  std::string script = GenerateScript(5000);
  fs::path dir = fs::temp_directory_path() / "bench-wmlscript";
  fs::create_directories(dir);
  fs::path src = dir / "big.wmls";
  std::ofstream(src) << script;

  double ours = 0;
  std::vector<uint8_t> unit = Compile(script, &ours);
  auto start = Clock::now();
  int rc = std::system(("/usr/bin/wmlsc " + src.string() + " > /dev/null 2>&1").c_str());
  double peer = Seconds(start);
  std::printf("compile 5000 lines       ours %.4f s (%zu bytes)   wmlsc %.4f s (exit %d, whole process)   %s\n", ours,
              unit.size(), peer, rc, ours < peer ? "faster" : "SLOWER");

  std::vector<uint8_t> fib = Compile(
      "extern function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n"
      "extern function build(n) { var s = \"\"; for (var i = 0; i < n; i++) { s += \"ab\" + i; } "
      "return String.length(s); }\n"
      "extern function floats(n) { var x = 0.5; for (var i = 0; i < n; i++) { x = x * 1.0001 + 0.25; } return x; }",
      nullptr);
  Speed("fib(25)", fib, "b#fib(25)");
  Speed("string loop 5000", fib, "b#build(5000)");
  Speed("float loop 5000", fib, "b#floats(5000)");
  return 0;
}
