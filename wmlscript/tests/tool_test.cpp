// The mx-wmls command-line driver.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "base/memory/address_sanitizer.h"
#include "wmlscript/tests/wmls_test_support.h"

using namespace wsctest;

namespace {

namespace fs = std::filesystem;

const std::string kTool = std::string(MARLIX_BINARY_DIR) + "/tools/mx-wmls/mx-wmls";

class Tool : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "mxwmls-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& text) {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  fs::path dir_;
};

const char* kScript =
    "extern function add(a, b) { return a + b; }\n"
    "extern function talk() { WMLBrowser.setVar(\"v\", \"1\"); var x = WMLBrowser.getVar(\"v\");\n"
    "  WMLBrowser.go(\"next.wml\"); WMLBrowser.prev(); WMLBrowser.refresh(); Dialogs.alert(\"hi\");\n"
    "  var c = Dialogs.confirm(\"ok?\", \"y\", \"n\"); return Dialogs.prompt(\"name\", \"dflt\") + x + String.toString(c); }\n"
    "extern function fail() { return Lang.min(1, \"x\"); }\n";

TEST_F(Tool, CompileWritesAUnitTheDisassemblerAccepts) {
  ASSERT_TRUE(fs::exists(kTool)) << kTool;
  std::string src = Write("s.wmls", kScript);
  std::string out = (dir_ / "s.wmlsc").string();
  std::string log;
  EXPECT_EQ(RunProgram(kTool + " compile " + src + " -o " + out, &log), 0) << log;
  std::ifstream in(out, std::ios::binary);
  Bytes unit((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(WmlsdasmAccepts(unit));
}

TEST_F(Tool, CompileErrorsGiveTheMessageAndExit1) {
  std::string src = Write("bad.wmls", "function f() {\n  break;\n}\n");
  std::string log;
  EXPECT_EQ(RunProgram(kTool + " compile " + src + " -o " + (dir_ / "bad.wmlsc").string(), &log), 1);
  EXPECT_EQ(log, "'Break' statement not allowed here.  in line#2   break; about 'break'\n");
  EXPECT_FALSE(fs::exists(dir_ / "bad.wmlsc"));
}

TEST_F(Tool, RunPrintsHostCallsAndTheResult) {
  std::string src = Write("s.wmls", kScript);
  struct {
    std::string args;
    int exit;
    std::string output;
  } cases[] = {
      {"'add(1, 2)'", 0, "result: integer 3\n"},
      {"'add(16777217, 1)'", 0, "result: integer 16777218\n"},
      {"'add(2147483647, 1)'", 0, "result: invalid \n"},
      {"'add(1.5, 2)'", 0, "result: float 3.5\n"},
      {"'add(\"a\", 2)'", 0, "result: string a2\n"},
      {"'talk()'", 0,
       "setVar(v, 1)\ngetVar(v)\ngo(next.wml)\nprev()\nrefresh()\nalert(hi)\nconfirm(ok?, y, n)\nprompt(name, dflt)\n"
       "result: string dflt1true\n"},
      {"'fail()'", 22, "error: 22 Invalid Variable Type\n"},
      {"'nothing()'", 14, "error: 14 External Function Not Found\n"},
  };
  for (const auto& c : cases) {
    std::string log;
    EXPECT_EQ(RunProgram(kTool + " run " + src + " " + c.args, &log), c.exit) << c.args;
    EXPECT_EQ(log, c.output) << c.args;
  }
}

TEST_F(Tool, RunsUnitsOfTheReferenceCompiler) {
  Bytes unit = CompileWithWmlsc(kScript);
  ASSERT_FALSE(unit.empty());
  std::string path = Write("peer.wmlsc", std::string(unit.begin(), unit.end()));
  std::string log;
  EXPECT_EQ(RunProgram(kTool + " run " + path + " 'add(40, 2)'", &log), 0);
  EXPECT_EQ(log, "result: integer 42\n");
  std::string broken = Write("broken.wmlsc", std::string(unit.begin(), unit.begin() + 10));
  EXPECT_EQ(RunProgram(kTool + " run " + broken + " 'add(1, 2)'", &log), 24);
  EXPECT_EQ(log, "error: 24 Bad Script Format\n");
}

// Runs the tool in a child process with little memory: its address space is
// limited (under AddressSanitizer, which reserves more address space than any
// such limit allows, the size of one allocation is). Gives the exit status,
// or 128 + the signal that ended it, and what it wrote.
int RunWithLittleMemory(const std::vector<std::string>& args, std::string* output) {
  int out[2];
  if (pipe(out) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    if constexpr (kAddressSanitized) {
      setenv("ASAN_OPTIONS", "allocator_may_return_null=1:max_allocation_size_mb=64", 1);
    } else {
      rlimit limit{100u << 20, 100u << 20};
      setrlimit(RLIMIT_AS, &limit);
    }
    std::vector<char*> argv{const_cast<char*>(kTool.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(kTool.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  output->clear();
  char buf[4096];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) output->append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// With the engine's own limits set far beyond what the process may have, the
// system refuses the memory first: the run ends with error 10, no crash.
TEST_F(Tool, RunsOutOfSystemMemoryWithAnError) {
  ASSERT_TRUE(fs::exists(kTool)) << kTool;
  std::string bombs = std::string(MARLIX_SOURCE_DIR) + "/wmlscript/tests/data/hostile/memory_bombs.wmls";
  std::vector<const char*> calls{"doubling()", "replaceGrowth()"};
  if (!kAddressSanitized) calls.push_back("deepCopies()");  // many blocks, none of them large
  for (const char* call : calls) {
    std::string log;
    int status = RunWithLittleMemory(
        {"run", "--max-instructions", "100000000000", "--max-memory", "100000000000", bombs, call}, &log);
    EXPECT_EQ(status, 10) << call << ": " << log;
    // The sanitizer's own warning may come first.
    EXPECT_TRUE(log.ends_with("\nerror: 10 Out OfMemory\n") || log == "error: 10 Out OfMemory\n") << call << ": " << log;
  }
}

}  // namespace
