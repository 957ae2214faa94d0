// Documents compiled by independent encoders (libwbxml's xml2wbxml, Kannel's
// WML compiler) decoded by DecodeWbxml, compared with libwbxml's own decoder
// after canonicalising both with xmllint.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "stack/wbxml/wbxml_decoder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(MARLIX_SOURCE_DIR) / "stack/wbxml/tests/fixtures";

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Runs a shell command; its standard output, or a failure.
::testing::AssertionResult RunCommand(const std::string& command, std::string* out) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return ::testing::AssertionFailure() << "cannot run: " << command;
  std::string text;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, n);
  int status = pclose(pipe);
  if (status != 0) return ::testing::AssertionFailure() << "failed (" << status << "): " << command;
  if (out) *out = text;
  return ::testing::AssertionSuccess();
}

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
}

class PeerTools : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"xml2wbxml", "wbxml2xml", "xmllint", "/usr/lib/kannel/test/wml_tester"}) {
      ASSERT_TRUE(RunCommand(std::string("command -v ") + tool + " >/dev/null", nullptr))
          << tool << " is missing: install libwbxml2-utils, libxml2-utils and kannel-extras";
    }
    char pattern[] = "/tmp/mx-wbxml-test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // XML text in canonical form, read from standard input only (no network DTD).
  ::testing::AssertionResult Canonical(const std::string& xml, std::string* out) {
    fs::path file = dir_ / "canonical-input.xml";
    WriteFile(file, xml);
    return RunCommand("xmllint --nonet --c14n - < " + Quote(file) + " 2>/dev/null", out);
  }

  ::testing::AssertionResult DecodeOurs(const fs::path& wbxml, std::string* xml) {
    std::string bytes = ReadFile(wbxml);
    std::vector<char> out(bytes.size() * 8 + 4096);
    uint32_t length = static_cast<uint32_t>(out.size());
    WbxmlResult r = DecodeWbxml(reinterpret_cast<const uint8_t*>(bytes.data()),
                                static_cast<uint32_t>(bytes.size()), out.data(), &length, nullptr);
    if (r != kWbxmlOk) return ::testing::AssertionFailure() << WbxmlResultText(r) << " (" << r << ")";
    xml->assign(out.data(), length);
    return ::testing::AssertionSuccess();
  }

  fs::path dir_;
};

struct Compiled {
  const char* fixture;
  const char* version;
  bool stringTable;
};

class LibwbxmlDocuments : public PeerTools, public ::testing::WithParamInterface<Compiled> {};

TEST_P(LibwbxmlDocuments, DecodeLikeWbxml2xml) {
  const Compiled& c = GetParam();
  fs::path wbxml = dir_ / "doc.wbxml";
  ASSERT_TRUE(RunCommand(std::string("xml2wbxml ") + (c.stringTable ? "" : "-n ") + "-v " + c.version +
                      " -o " + Quote(wbxml) + " " + Quote(kFixtures / c.fixture) + " >/dev/null 2>&1",
                  nullptr));
  std::string bytes = ReadFile(wbxml);
  ASSERT_GT(bytes.size(), 4u);
  if (!c.stringTable) {
    EXPECT_EQ(bytes[3], 0) << "a string table was written";
  }

  std::string theirs, ours, theirsCanonical, oursCanonical;
  ASSERT_TRUE(RunCommand("wbxml2xml -m 0 -o - " + Quote(wbxml) + " 2>/dev/null", &theirs));
  ASSERT_TRUE(DecodeOurs(wbxml, &ours));
  ASSERT_TRUE(Canonical(theirs, &theirsCanonical));
  ASSERT_TRUE(Canonical(ours, &oursCanonical)) << ours;
  EXPECT_FALSE(oursCanonical.empty());
  EXPECT_EQ(oursCanonical, theirsCanonical);
}

std::vector<Compiled> AllCompiled() {
  std::vector<Compiled> cases;
  for (const char* fixture :
       {"deck11.wml", "deck12.wml", "deck13.wml", "pre13.wml", "cdata13.wml", "indication.si", "load.sl", "dollar.si",
        "dollar.sl"}) {
    for (const char* version : {"1.1", "1.2", "1.3"}) {
      for (bool table : {true, false}) cases.push_back({fixture, version, table});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LibwbxmlDocuments, ::testing::ValuesIn(AllCompiled()),
                         [](const ::testing::TestParamInfo<Compiled>& info) {
                           std::string name = std::string(info.param.fixture) + "_" + info.param.version +
                                              (info.param.stringTable ? "_table" : "_notable");
                           for (char& ch : name) {
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// xml2wbxml writes a CDATA section as OPAQUE in the element's content,
// with a length of two bytes once the section passes 127 bytes.
TEST_F(PeerTools, CdataBecomesOpaqueContent) {
  fs::path wbxml = dir_ / "doc.wbxml";
  ASSERT_TRUE(RunCommand("xml2wbxml -v 1.3 -o " + Quote(wbxml) + " " + Quote(kFixtures / "cdata13.wml") +
                      " >/dev/null 2>&1",
                  nullptr));
  const std::string bytes = ReadFile(wbxml);
  EXPECT_NE(bytes.find("\xC3\x81"), std::string::npos);
  std::string ours;
  ASSERT_TRUE(DecodeOurs(wbxml, &ours));
  EXPECT_NE(ours.find("x &lt; y &amp; \"quoted\" $$"), std::string::npos) << ours;
}

// The WML decks really use string tables when allowed to.
TEST_F(PeerTools, WmlDecksGetStringTables) {
  for (const char* fixture : {"deck11.wml", "deck12.wml", "deck13.wml"}) {
    fs::path wbxml = dir_ / "doc.wbxml";
    ASSERT_TRUE(RunCommand("xml2wbxml -v 1.3 -o " + Quote(wbxml) + " " + Quote(kFixtures / fixture) +
                        " >/dev/null 2>&1",
                    nullptr));
    EXPECT_NE(ReadFile(wbxml)[3], 0) << fixture;
  }
}

// Kannel's compiler writes variables as extension tokens; they come back in
// the $(name:E) forms and a literal dollar stays escaped.
TEST_F(PeerTools, KannelCompiledVariables) {
  fs::path wbxml = dir_ / "vars.wmlc";
  ASSERT_TRUE(RunCommand("/usr/lib/kannel/test/wml_tester -b " + Quote(kFixtures / "vars.wml") + " > " +
                      Quote(wbxml) + " 2>/dev/null",
                  nullptr));
  std::string ours, oursCanonical, expectedCanonical;
  ASSERT_TRUE(DecodeOurs(wbxml, &ours));
  EXPECT_NE(ours.find("$(name:E)"), std::string::npos) << ours;
  ASSERT_TRUE(Canonical(ours, &oursCanonical));
  ASSERT_TRUE(Canonical(ReadFile(kFixtures / "vars.expected.xml"), &expectedCanonical));
  EXPECT_EQ(oursCanonical, expectedCanonical);
}

}  // namespace
