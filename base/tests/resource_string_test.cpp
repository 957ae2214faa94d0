/*
 * Checks the compiled string table against the text files it is made from. SourceRows reads those
 * files into a map from id to text, and both tests build on that map: one looks up each id in it,
 * the other looks up ids that are absent from it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "base/text/resource_string.h"
#include "platform/sys/wide_string.h"

namespace {

// The rows of the string table source files, unescaped: the independent
// account of what the compiled table must hold.
std::map<unsigned, std::string> SourceRows() {
  std::map<unsigned, std::string> rows;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(MARLIX_SOURCE_DIR) + "/resources/strings")) {
    if (entry.path().extension() != ".txt") continue;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      std::size_t tab = line.find('\t');
      // Blank lines, lines starting with '#' and lines without a tab hold no row.
      if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
      std::string text;
      for (std::size_t i = tab + 1; i < line.size(); ++i) {
        char c = line[i];
        // A backslash that ends the line has nothing to escape and is kept. An escaped character
        // without a meaning of its own stands for itself, so two backslashes give one.
        if (c == '\\' && i + 1 < line.size()) {
          char e = line[++i];
          c = e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e == '0' ? '\0' : e;
        }
        text += c;
      }
      rows[static_cast<unsigned>(std::stoul(line.substr(0, tab)))] = text;
    }
  }
  return rows;
}

TEST(LoadResourceString, EveryTableRowReadsInPlaceTerminated) {
  std::map<unsigned, std::string> rows = SourceRows();
  ASSERT_FALSE(rows.empty());
  for (const auto& [id, text] : rows) {
    LPCWSTR loaded = LoadResourceString(id);
    ASSERT_NE(loaded, nullptr) << id;
    // The loaded text is read up to its terminator, so the expected text is cut at its first NUL
    // too; without one, find gives npos and the whole text is kept.
    WideString expected = platform::ToWide(text.substr(0, text.find('\0')));
    EXPECT_EQ(WideStringView(loaded), WideStringView(expected)) << id;
    EXPECT_EQ(LoadResourceString(id), loaded) << "not read in place: " << id;
  }
}

TEST(LoadResourceString, MissingIdGivesNone) {
  std::map<unsigned, std::string> rows = SourceRows();
  int checked = 0;
  for (unsigned id : {0u, 9999u, 65535u}) {
    if (rows.count(id) != 0) continue;
    EXPECT_EQ(LoadResourceString(id), nullptr) << id;
    ++checked;
  }
  // Ids that have a row are skipped above, so this makes sure at least one missing id was tried.
  EXPECT_GT(checked, 0);
}

}  // namespace
