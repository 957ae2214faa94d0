// Selector matching and specificity compared with an independent
// implementation (cssselect over lxml) on the same trees: type, class and id
// selectors with the descendant, child and adjacent-sibling combinators.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "style/tests/fake_tree.h"

namespace {

const char* const kTrees[] = {
    "<body><div id=\"x\" class=\"a\"><p class=\"a b\">t<span class=\"b\">s</span></p><p id=\"y\">u</p>"
    "<p class=\"b\"><em>e</em></p></div><ul><li class=\"a\">1</li><li>2</li><li class=\"b\">3<ul><li>4</li>"
    "</ul></li></ul><p><a id=\"z\" class=\"a\"><b>x</b></a></p></body>",
    "<body><div><div class=\"a\"><div id=\"x\"><p><span id=\"y\" class=\"b a\">deep</span></p></div></div></div>"
    "<p class=\"ab\"/><p class=\"b\"/><span/><p/></body>",
    "<body><ul class=\"a\"><li><p>x</p><p class=\"a\">y</p></li><li class=\"a b\"/><li id=\"x\"><em>z</em>"
    "<b>w</b></li></ul><div><span>q</span><em class=\"b\">r</em></div></body>",
};

const char* const kSelectors[] = {
    "p", "*", "div p", "div > p", "p + p", "ul li", ".a", "p.a", "#x", "div#x p.b", "* > p", "div.a.b",
    "li + li + li", "body > div p > span", "div > * + p", "span.b", "#y", "#x .a", ".a .a", "ul > li.b + li",
    "li li", "ul ul > li", "div div p span", "body div", "p + span", "em + b", "div.a > p + p", ".b",
    "li.a.b", "#x > p", "#z b", "ul.a > li#x em", "p > em", "body > *", "div + ul > li", "* *", "* + *",
    ".ab", "div.a p.a span.b", "li > p + p.a"};

std::vector<std::string> RunOracle() {
  const std::string path = std::string(MARLIX_BINARY_DIR) + "/style_selector_oracle_input.txt";
  {
    std::ofstream input(path);
    for (const char* tree : kTrees) input << "T " << tree << "\n";
    for (const char* selector : kSelectors) input << "S " << selector << "\n";
  }
  std::string command = std::string("/usr/bin/python3 ") + MARLIX_SOURCE_DIR + "/style/tests/cssselect_oracle.py " + path;
  FILE* pipe = popen(command.c_str(), "r");
  std::vector<std::string> lines;
  if (pipe) {
    char buffer[4096];
    std::string text;
    while (std::size_t got = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, got);
    int status = pclose(pipe);
    EXPECT_EQ(status, 0) << "the selector oracle (python3-cssselect, python3-lxml) must be installed";
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
  }
  std::remove(path.c_str());
  return lines;
}

const Selector& OnlySelector(const StyleSheet& sheet) {
  EXPECT_EQ(sheet.Rules().size(), 1u);
  return *sheet.Rules().front()->m_selectors;
}

TEST(SelectorOracle, MatchesAndSpecificitiesAgreeWithCssselect) {
  std::vector<std::string> lines = RunOracle();
  ASSERT_EQ(lines.size(), std::size(kSelectors) * (1 + std::size(kTrees)));
  std::vector<std::unique_ptr<StyleSheet>> sheets;
  for (const char* selector : kSelectors) {
    sheets.push_back(ParseSheet(std::string(selector) + " { color: red }"));
    ASSERT_EQ(sheets.back()->Rules().size(), 1u) << selector;
  }
  std::vector<std::unique_ptr<FakeTree>> trees;
  for (const char* tree : kTrees) trees.push_back(std::make_unique<FakeTree>(tree));
  int compared = 0;
  for (const std::string& line : lines) {
    std::istringstream fields(line);
    std::string tag;
    std::size_t s = 0, t = 0;
    fields >> tag;
    if (tag == "S") {
      unsigned a, b, c;
      fields >> s >> a >> b >> c;
      EXPECT_EQ(OnlySelector(*sheets[s]).m_specificity, 0x10000 * a + 0x100 * b + c) << kSelectors[s];
      continue;
    }
    fields >> t >> s;
    std::vector<std::size_t> expected;
    for (std::size_t index; fields >> index;) expected.push_back(index);
    std::vector<std::size_t> actual;
    std::vector<FakeNode*> elements = trees[t]->Elements();
    for (std::size_t i = 0; i < elements.size(); ++i) {
      if (MatchSelector(*OnlySelector(*sheets[s]).m_chain, *elements[i], false)) actual.push_back(i);
    }
    EXPECT_EQ(actual, expected) << kSelectors[s] << " on tree " << t;
    ++compared;
  }
  EXPECT_EQ(compared, static_cast<int>(std::size(kSelectors) * std::size(kTrees)));
}

}  // namespace
