// What the tools read from files is bounded as the browser's reading is: an
// input of 2 GB (of nothing, taking no room) given to each tool that reads
// one, under a memory bound of 1 GB, ends the tool with its code and a line
// that names the file, within seconds, never with an abort.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/memory/address_sanitizer.h"
#include "testing/case_names.h"
#include "testing/peer_process.h"

namespace {

struct BoundCase {
  const char* name;
  // The command line; "BIG" stands for the 2 GB file, "OUT" for a file to write.
  std::vector<std::string> command;
  int exitCode;
  // Whether the file goes to the standard input.
  bool standardInput = false;
};

const BoundCase kCases[] = {
    {"mx-wbxml file", {MX_WBXML, "BIG"}, 1},
    {"mx-wbxml standard input", {MX_WBXML, "-"}, 1, true},
    {"mx-fetch post file", {MX_FETCH, "--post", "BIG", "http://127.0.0.1:9/"}, 1},
    {"mx-load post file", {MX_LOAD, "--post-file", "BIG", "http://127.0.0.1:9/"}, 2},
    {"mx-wmls run", {MX_WMLS, "run", "BIG", "f()"}, 2},
    {"mx-wmls compile", {MX_WMLS, "compile", "BIG", "-o", "OUT"}, 2},
};

class ToolInputBoundTest : public ::testing::TestWithParam<BoundCase> {};

TEST_P(ToolInputBoundTest, EndsWithItsCodeAndALine) {
  const BoundCase& c = GetParam();
  const std::string folder = MakeTempDir();
  ASSERT_FALSE(folder.empty());
  const std::string big = folder + "/big.wmls";
  ASSERT_EQ(RunCommand({"truncate", "-s", "2G", big}), 0);
  // The address sanitizer's shadow needs more room than the bound.
  std::string script = kAddressSanitized ? "" : "ulimit -v 1048576; ";
  script += "exec timeout -s KILL 60 \"$@\"";
  if (c.standardInput) script += " < '" + big + "'";
  std::vector<std::string> command{"sh", "-c", script, "sh"};
  for (const std::string& argument : c.command) {
    command.push_back(argument == "BIG" ? big : argument == "OUT" ? folder + "/out.wmlsc" : argument);
  }
  std::string output;
  std::string errors;
  EXPECT_EQ(RunCommand(command, "", &output, &errors), c.exitCode) << errors;
  const std::string named = c.standardInput ? "the standard input" : big;
  EXPECT_NE(errors.find("cannot read " + named + ": it holds more than the "), std::string::npos) << errors;
  RemoveTree(folder);
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolInputBoundTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return CaseName(info.param.name); });

}  // namespace
