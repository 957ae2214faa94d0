// A WML deck compiled by xml2wbxml (libwbxml), decoded back to text and
// parsed must give the same tree as the deck's own text.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "base/tables/element_tables.h"
#include "markup/parser/markup_parser.h"
#include "markup/tree/parse_tree_builder.h"
#include "platform/sys/wide_string.h"
#include "stack/wbxml/wbxml_decoder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(MARLIX_SOURCE_DIR) / "markup/tests/data/oracle";

// A file that cannot be opened gives an empty string and no error, so the caller has to check for
// one.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// Compiled WML loses the references and the layout of the text, so both
// trees are compared with references decoded and blanks collapsed.
std::string Normalise(std::string_view bytes) {
  WideString wide(platform::ToWide(bytes));
  // References are decoded before blanks are folded, so a blank written as &#32; counts like a
  // plain one.
  const std::string decoded = platform::ToUtf8(DecodeEntities(wide));
  std::string out;
  for (char c : decoded) {
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    // A run of blanks adds one space, and none while the output is still empty: "  a \n b " gives
    // "a b " here and "a b" once the last space is dropped.
    if (!blank) out += c;
    else if (!out.empty() && out.back() != ' ') out += ' ';
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

void Dump(const Element* element, std::string& out, int indent) {
  if (element->Id() == ElemText) {
    const std::string text = Normalise(static_cast<const TextElement*>(element)->Text());
    // Text that folds to nothing prints no line, so indentation between tags cannot make the two
    // trees differ.
    if (!text.empty()) out += std::string(indent * 2, ' ') + "'" + text + "'\n";
    return;
  }
  out += std::string(indent * 2, ' ') + std::string(ElementName(element->Id()));
  for (const ElementAttribute& a : element->Attributes())
    out += " " + std::string(AttributeName(a.id)) + "={" + Normalise(a.value) + "}";
  out += "\n";
  for (const auto& child : element->Children()) Dump(child.get(), out, indent + 1);
}

std::string BuildAndDump(const std::string& page) {
  CharSource source(page.data(), page.size());
  ParseTreeBuilder builder(&source);
  MarkupParser parser;
  int code = parser.Parse(source, &builder, true);
  // Parse can return early once the document declares its encoding, and Resume carries on from
  // there; a second such stop would fail the check below.
  if (code == kParseEncodingDeclared) code = parser.Resume();
  // EXPECT and not ASSERT, because gtest's ASSERT macros need a function that returns void.
  EXPECT_EQ(code, kParseOk);
  std::string out;
  if (builder.GetRoot()) Dump(builder.GetRoot(), out, 0);
  return out;
}

TEST(Wmlc, CompiledDeckGivesTheSameTree) {
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
  char folder[] = "/tmp/markup-wmlc-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const fs::path compiled = fs::path(folder) / "deck.wmlc";
  const std::string command = "xml2wbxml -v 1.3 -o '" + compiled.string() + "' '" +
                              (kData / "deck.wml").string() + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  // Read the result and remove the folder before checking either, because a failing ASSERT returns
  // at once and would leave the folder behind.
  const std::string wmlc = ReadFile(compiled);
  fs::remove_all(folder);
  ASSERT_EQ(status, 0) << "xml2wbxml (libwbxml2-utils) is needed: " << command;
  ASSERT_FALSE(wmlc.empty());

  std::vector<char> text(wmlc.size() * 8 + 1024);
  // Holds the buffer's capacity going in and the decoded size coming out; 200 compiled bytes get a
  // buffer of 2624.
  uint32_t length = static_cast<uint32_t>(text.size());
  int32_t charset = 0;
  ASSERT_EQ(DecodeWbxml(reinterpret_cast<const uint8_t*>(wmlc.data()),
                        static_cast<uint32_t>(wmlc.size()), text.data(), &length, &charset),
            kWbxmlOk);
  EXPECT_EQ(charset, 106);

  const std::string fromText = BuildAndDump(ReadFile(kData / "deck.wml"));
  const std::string fromWmlc = BuildAndDump(std::string(text.data(), length));
  // Two empty dumps would compare equal, so this makes sure that a card was really built.
  EXPECT_NE(fromText.find("wml:card id={main}"), std::string::npos) << fromText;
  EXPECT_EQ(fromWmlc, fromText);
}

}  // namespace
