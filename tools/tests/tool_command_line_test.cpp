// What every tool does alike on its command line: --help prints the usage
// on standard output and ends with 0, wherever it stands; and mx-wbxml
// refuses an empty document as the browser does.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "testing/case_names.h"
#include "testing/peer_process.h"

namespace {

struct Tool {
  const char* name;
  const char* program;
  // Arguments that stand before --help in the second case.
  std::vector<std::string> before;
};

const Tool kTools[] = {
    {"mx-fetch", MX_FETCH, {"--mode", "wsp"}},
    {"mx-load", MX_LOAD, {"--reload"}},
    {"mx-page", MX_PAGE, {"--boxes"}},
    {"mx-wbxml", MX_WBXML, {"deck.wmlc"}},
    {"mx-wmls", MX_WMLS, {"run"}},
    {"mx-push", MX_PUSH, {"--peer", "127.0.0.1:9200"}},
    {"mx-setting", MX_SETTING, {"update/address"}},
    {"mx-install", MX_INSTALL, {"--root=/nowhere"}},
};

class HelpTest : public ::testing::TestWithParam<Tool> {
 protected:
  void ExpectUsage(const std::vector<std::string>& arguments) {
    const Tool& tool = GetParam();
    std::vector<std::string> command{tool.program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::string output;
    std::string errors;
    EXPECT_EQ(RunCommand(command, "", &output, &errors), 0) << errors;
    EXPECT_EQ(output.rfind(std::string("usage: ") + tool.name + " ", 0), 0u) << output;
    EXPECT_EQ(errors, "");
  }
};

TEST_P(HelpTest, PrintsTheUsageAndEndsWithZero) { ExpectUsage({"--help"}); }

TEST_P(HelpTest, PrintsTheUsageAfterOtherArguments) {
  std::vector<std::string> arguments = GetParam().before;
  arguments.push_back("--help");
  ExpectUsage(arguments);
}

INSTANTIATE_TEST_SUITE_P(Tools, HelpTest, ::testing::ValuesIn(kTools),
                         [](const auto& info) { return CaseName(info.param.name); });

// The browser shows an empty compiled deck as one it cannot decode.
TEST(WbxmlToolTest, EmptyDocumentIsAnError) {
  const std::string folder = MakeTempDir();
  ASSERT_FALSE(folder.empty());
  const std::string empty = folder + "/empty.wbxml";
  std::ofstream{empty};
  std::string output;
  std::string errors;
  EXPECT_EQ(RunCommand({MX_WBXML, empty}, "", &output, &errors), 1);
  EXPECT_EQ(output, "");
  EXPECT_EQ(errors, "mx-wbxml: " + empty + ": the document is empty\n");
  RemoveTree(folder);
}

}  // namespace
