// Our parser against expat on well-formed WML and XHTML files: the start,
// end and text events must agree once adjacent text is joined, white-space
// runs are left out and character references are decoded.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "base/tables/element_tables.h"
#include "markup/parser/markup_parser.h"
#include "platform/sys/wide_string.h"

namespace {

// Built from the source directory, so the test finds its files whatever directory it is started
// from.
const std::filesystem::path kData = std::filesystem::path(MARLIX_SOURCE_DIR) / "markup/tests/data/oracle";

// Tabs and newlines separate the fields and lines of the event list, so those inside a value must
// be escaped. The backslash is doubled to keep a written backslash and n apart from a real
// newline.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  return out;
}

std::string Decode(const std::string& bytes) {
  WideString wide(platform::ToWide(bytes));
  return platform::ToUtf8(DecodeEntities(wide));
}

// Writes one line for each event: S with name and tab-separated attributes, E with a name, T with
// text. Text is only collected in Characters and written by the next tag, which is what joins
// adjacent runs.
class LineWriter : public ParseEventHandler {
 public:
  void StartElement(const char*, const char*, const char* name,
                    const ParseAttributes& attributes) override {
    Flush();
    std::string line = std::string("S ") + name;
    for (const ParseAttribute& a : attributes)
      line += "\t" + Escape(a.qualifiedName) + "=" + Escape(Decode(a.value));
    lines += line + "\n";
  }
  void EndElement(const char*, const char*, const char* name) override {
    Flush();
    lines += std::string("E ") + name + "\n";
  }
  void Characters(const char* bytes, std::size_t length) override { text.append(bytes, length); }

  // Decodes after joining and before the blank test, so a run that consists only of references to
  // blanks is left out too.
  void Flush() {
    const std::string decoded = Decode(text);
    text.clear();
    if (decoded.find_first_not_of(" \t\r\n") != std::string::npos)
      lines += "T " + Escape(decoded) + "\n";
  }

  std::string lines;
  std::string text;
};

std::string ExpatEvents(const std::filesystem::path& file) {
  // Two steps up from data/oracle lead to markup/tests, where the script is. The quotes keep a
  // file path with blanks in one piece.
  const std::string command = "python3 " + (kData.parent_path().parent_path() / "expat_events.py").string() +
                              " '" + file.string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0) << "python3 with expat is needed: " << command;
  return out;
}

class ExpatOracle : public testing::TestWithParam<std::string> {};

TEST_P(ExpatOracle, SameEvents) {
  const std::filesystem::path file = kData / GetParam();
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in) << file;
  std::stringstream content;
  content << in.rdbuf();
  const std::string page = content.str();

  CharSource source(page.data(), page.size());
  LineWriter writer;
  MarkupParser parser;
  int code = parser.Parse(source, &writer, true);
  // A page that declares its encoding stops the parser once, and Resume reads the rest.
  if (code == kParseEncodingDeclared) code = parser.Resume();
  EXPECT_EQ(code, kParseOk);
  writer.Flush();

  const std::string expected = ExpatEvents(file);
  // ExpatEvents returns an empty string when the pipe cannot be opened, which must not count as a
  // result.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(writer.lines, expected);
}

INSTANTIATE_TEST_SUITE_P(Files, ExpatOracle,
                         testing::Values("deck.wml", "markup.wml", "page.xhtml"),
                         [](const testing::TestParamInfo<std::string>& info) {
                           // Test names may hold only letters, digits and underscores, so deck.wml
                           // becomes deck_wml.
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '.') c = '_';
                           return name;
                         });

}  // namespace
