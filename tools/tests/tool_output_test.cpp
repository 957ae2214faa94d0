// What a tool writes reaches where it goes, or the tool says that it did
// not: each tool whose output (its standard output, or a file it is told to
// write) is a full device ends with 1 and a line that names the
// output and why, and the device is still there afterwards; a file of the
// user's that a tool is told to write and cannot is left as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "testing/case_names.h"
#include "testing/full_device.h"
#include "testing/loopback_ports.h"
#include "testing/peer_process.h"
#include "testing/scoped_env.h"

namespace {

struct OutputCase {
  const char* name;
  const char* tool;
  // The command line: "OUTPUT" is the file written to, "PAGE" a deck the test's
  // server serves, "OWN" a loopback address of the test's own, and a name
  // starting with "FOLDER/" a file of the test's folder.
  std::vector<std::string> command;
  // Whether the standard output is OUTPUT (else the command names it).
  bool standardOutput;
};

void PrintTo(const OutputCase& c, std::ostream* out) { *out << c.name; }

const OutputCase kCases[] = {
    {"mx-fetch", "mx-fetch", {MX_FETCH, "PAGE"}, true},
    {"mx-fetch output", "mx-fetch", {MX_FETCH, "--output", "OUTPUT", "PAGE"}, false},
    {"mx-load", "mx-load", {MX_LOAD, "PAGE"}, true},
    {"mx-page", "mx-page", {MX_PAGE, "--no-times", "FOLDER/deck.wml"}, true},
    {"mx-page png", "mx-page", {MX_PAGE, "--no-times", "--png", "OUTPUT", "PAGE"}, false},
    {"mx-wbxml", "mx-wbxml", {MX_WBXML, "FOLDER/deck.wmlc"}, true},
    {"mx-wmls run", "mx-wmls", {MX_WMLS, "run", "FOLDER/calc.wmls", "add(2, 40)"}, true},
    {"mx-wmls compile", "mx-wmls", {MX_WMLS, "compile", "FOLDER/calc.wmls", "-o", "OUTPUT"}, false},
    {"mx-push", "mx-push", {MX_PUSH, "--bind", "OWN", "--peer", "127.0.0.1:9", "--count", "1"}, true},
    {"mx-setting", "mx-setting", {MX_SETTING, "update/address"}, true},
    {"mx-install help", "mx-install", {MX_INSTALL, "--help"}, true},
};

// The inputs the cases read.
constexpr const char kDeck[] = "<?xml version=\"1.0\"?>\n<wml><card id=\"main\"><p>Hello</p></card></wml>\n";
constexpr const char kCompiledDeck[] = "\x01\x04\x6a\x00\x7f\x67\x60\x03Hi\x00\x01\x01\x01";
constexpr const char kScript[] = "extern function add(a, b) {\n  return a + b;\n}\n";

class ToolOutputTest : public ::testing::TestWithParam<OutputCase> {
 protected:
  void SetUp() override {
    m_folder = MakeTempDir();
    ASSERT_FALSE(m_folder.empty());
    ASSERT_EQ(mkdir(File("device").c_str(), 0700), 0);
    m_env.Set("MARLIX_ROOT", File("device"));
    std::ofstream(File("deck.wml")) << kDeck;
    std::ofstream(File("deck.wmlc"), std::ios::binary).write(kCompiledDeck, sizeof kCompiledDeck - 1);
    std::ofstream(File("calc.wmls")) << kScript;
    ASSERT_EQ(RunCommand({MX_SETTING, "update/address", "http://updates.example/marlix"}), 0);
  }
  void TearDown() override { RemoveTree(m_folder); }

  std::string File(const std::string& name) const { return m_folder + "/" + name; }

  // The case's command run by `sh` after `setup` (within a time limit: a
  // tool that went on as if all had been written could wait for ever), with
  // `output` for "OUTPUT"; empty when the server could not be started.
  std::vector<std::string> Command(const OutputCase& c, const std::string& setup, const std::string& output) {
    std::vector<std::string> command{"sh", "-c", setup + "exec timeout -s KILL 60 \"$@\"", "sh"};
    if (c.standardOutput) command[2] += " > '" + output + "'";
    for (const std::string& argument : c.command) {
      if (argument == "PAGE") {
        if (!m_server.StartServer({Python(), PeerScript("http_peer.py")})) return {};
        command.push_back("http://127.0.0.1:" + std::to_string(m_server.Port()) + "/page.wml");
      } else if (argument == "OWN") {
        command.push_back(OwnLoopbackAddress({2948}));
      } else if (argument == "OUTPUT") {
        command.push_back(output);
      } else if (argument.starts_with("FOLDER/")) {
        command.push_back(File(argument.substr(7)));
      } else {
        command.push_back(argument);
      }
    }
    return command;
  }

  std::string m_folder;
  ScopedEnv m_env;
  PeerProcess m_server;
};

TEST_P(ToolOutputTest, EndsWithItsCodeAndALineNamingTheOutput) {
  const OutputCase& c = GetParam();
  const std::string full = FullDevice(m_folder);
  ASSERT_FALSE(full.empty()) << "no device node could be made";
  const std::vector<std::string> command = Command(c, "", full);
  ASSERT_FALSE(command.empty()) << m_server.Error();
  std::string output;
  std::string errors;
  EXPECT_EQ(RunCommand(command, "", &output, &errors), 1) << errors;
  const std::string named = c.standardOutput ? "the standard output" : full;
  EXPECT_NE(errors.find(std::string(c.tool) + ": cannot write " + named + ": No space left on device\n"),
            std::string::npos)
      << errors;
  EXPECT_TRUE(IsFullDevice(full));
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolOutputTest, ::testing::ValuesIn(kCases), NameField());

// The cases of the tools that write a file they are told to.
std::vector<OutputCase> FileCases() {
  std::vector<OutputCase> cases;
  for (const OutputCase& c : kCases) {
    if (!c.standardOutput) cases.push_back(c);
  }
  return cases;
}

using ToolFileTest = ToolOutputTest;

// The user's file is where the output goes, and the disk has no room for
// another byte: the tool ends with 1 and its line, and the file still holds
// what it held (it was not emptied before the write that failed).
TEST_P(ToolFileTest, LeavesTheUsersFileAsItWas) {
  const OutputCase& c = GetParam();
  const std::string users = File("users.out");
  const std::string kept = "what the user kept here\n";
  std::ofstream(users) << kept;
  const std::vector<std::string> command = Command(c, "trap '' XFSZ && ulimit -f 0 && ", users);
  ASSERT_FALSE(command.empty()) << m_server.Error();
  std::string errors;
  EXPECT_EQ(RunCommand(command, "", nullptr, &errors), 1) << errors;
  EXPECT_NE(errors.find(std::string(c.tool) + ": cannot write " + users + ": File too large\n"), std::string::npos)
      << errors;
  EXPECT_EQ(ReadFileText(users), kept) << "the user's file was changed";
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolFileTest, ::testing::ValuesIn(FileCases()), NameField());

}  // namespace
