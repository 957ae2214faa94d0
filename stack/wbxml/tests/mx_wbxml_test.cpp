// The mx-wbxml driver: XML on standard output, the charset on standard error,
// a non-zero exit with the decoder's error on bad input.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/memory/address_sanitizer.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDriver = fs::path(MARLIX_BINARY_DIR) / "tools/mx-wbxml/mx-wbxml";

struct Outcome {
  int exitCode;
  std::string out;
  std::string err;
};

class MxWbxml : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kDriver)) << kDriver << " is not built";
    char pattern[] = "/tmp/mx-wbxml-driver.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  fs::path Write(const std::string& name, const std::string& bytes) {
    fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // Runs the driver with `argument`, standard input from `input` when given,
  // after the shell commands of `limits`.
  Outcome Run(const std::string& argument, const fs::path& input = {}, const std::string& limits = "") {
    fs::path out = dir_ / "stdout", err = dir_ / "stderr";
    std::string command = limits + " '" + kDriver.string() + "' '" + argument + "' > '" + out.string() +
                          "' 2> '" + err.string() + "'";
    if (!input.empty()) command += " < '" + input.string() + "'";
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(out), Read(err)};
  }

  fs::path dir_;
};

const std::string kDeck("\x03\x04\x04\x00\x7F\x03hi\x00\x01", 10);  // WML 1.1, ISO-8859-1

TEST_F(MxWbxml, DecodesAFile) {
  Outcome o = Run(Write("deck.wmlc", kDeck).string());
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_EQ(o.out, "<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" \"\"><wml>hi</wml>");
  EXPECT_EQ(o.err, "charset: 4\n");
}

TEST_F(MxWbxml, ReadsStandardInput) {
  Outcome o = Run("-", Write("deck.wmlc", kDeck));
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_NE(o.out.find("<wml>hi</wml>"), std::string::npos);
}

TEST_F(MxWbxml, FailsWithTheDecodersError) {
  const struct {
    std::string bytes;
    std::string message;
  } cases[] = {
      {std::string("\x05\x04\x6A\x00\x3F", 5), "unsupported WBXML version (-3)"},
      {std::string("\x03\x04\x6A\x00\x7F", 5), "the document ends before it is complete (-1)"},
      {std::string("\x03\x04\x6A\x00\x3A", 5), "unknown or misplaced tag token (-7)"},
  };
  for (const auto& c : cases) {
    Outcome o = Run(Write("bad.wmlc", c.bytes).string());
    EXPECT_NE(o.exitCode, 0);
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
  }
  Outcome missing = Run((dir_ / "absent.wmlc").string());
  EXPECT_NE(missing.exitCode, 0);
  EXPECT_NE(missing.err.find("absent.wmlc"), std::string::npos);
}

// A "$" in a compiled SI or SL (libwbxml's xml2wbxml) comes out as it was
// written; only WML, whose decks hold variables, escapes it as "$$": a deck
// saying "$$5" compiled by Kannel's WML compiler comes out so again.
TEST_F(MxWbxml, DollarIsEscapedInWmlAlone) {
  const fs::path fixtures = fs::path(MARLIX_SOURCE_DIR) / "stack/wbxml/tests/fixtures";
  const struct {
    const char* compile;  // the compiler's command line before its input
    const char* fixture;
    const char* expected;
  } cases[] = {
      {"xml2wbxml -o", "dollar.si",
       "<indication href=\"http://x.example/pay?amount=$5\" si-id=\"pay$1\">Pay $5 now</indication>"},
      {"xml2wbxml -o", "dollar.sl", "<sl href=\"http://x.example/pay?amount=$5\" action=\"execute-high\"/>"},
      {nullptr, "vars.wml", "short $(name) price $$5</p>"},
  };
  for (const auto& c : cases) {
    const fs::path compiled = dir_ / "compiled.wbxml";
    const std::string source = "'" + (fixtures / c.fixture).string() + "'";
    // Kannel's compiler writes to standard output.
    const std::string command =
        c.compile != nullptr ? std::string(c.compile) + " '" + compiled.string() + "' " + source + " >/dev/null 2>&1"
                             : "/usr/lib/kannel/test/wml_tester -b " + source + " > '" + compiled.string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command << ": install libwbxml2-utils and kannel-extras";
    const Outcome o = Run(compiled.string());
    EXPECT_EQ(o.exitCode, 0) << c.fixture;
    EXPECT_NE(o.out.find(c.expected), std::string::npos) << c.fixture << ": " << o.out;
  }
}

// Documents much larger than twice their input still come out whole.
TEST_F(MxWbxml, GrowsItsBufferForLargeOutput) {
  std::string deck("\x03\x04\x6A\x00\x7F", 5);
  for (int i = 0; i < 5000; ++i) deck += "\x26";  // <br/> from one byte each
  deck += "\x01";
  Outcome o = Run(Write("big.wmlc", deck).string());
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_EQ(o.out.size(), std::string("<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" \"\">").size() +
                              5 + 5000 * 5 + 6);
}

// A document of 260 KB whose string table of 60 KB is referenced 100,000
// times would decode to 6 GB: the tool stops where the browser stops, at the
// bound of a decoded deck, and says so, quickly and within a small memory
// (the address sanitizer's shadow needs more room than the bound).
TEST_F(MxWbxml, StopsAStringTableBombAtTheBrowsersBound) {
  const std::string entry(60 * 1024 - 1, 'a');
  std::string bomb("\x03\x04\x6A", 3);
  bomb += std::string("\x83\xE0\x00", 3);  // the table's length, 61,440, as an mb_u_int32
  bomb += entry + '\0';
  bomb += "\x7F";  // <wml> with content
  for (int i = 0; i < 100000; ++i) bomb += std::string("\x83\x00", 2);  // the table's string
  bomb += "\x01";
  ASSERT_GT(bomb.size(), 250000u);
  const std::string limits = std::string(kAddressSanitized ? "" : "ulimit -v 1048576;") + " timeout -s KILL 60";
  const Outcome o = Run(Write("bomb.wmlc", bomb).string(), {}, limits);
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_NE(o.err.find("the decoded document is larger than the 20971520 bytes the browser takes"),
            std::string::npos)
      << o.err;
}

}  // namespace
