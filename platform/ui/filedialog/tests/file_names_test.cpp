// Names, folders and filter patterns of the file dialogs.
#include <gtest/gtest.h>

#include "platform/ui/filedialog/file_names.h"

using namespace platform::filedialog;

namespace {

TEST(FileDialogNames, OnlyPlainNamesAreTaken) {
  // Only the exact names "." and ".." are refused for their dots, so "...x" passes; inner spaces
  // and non-ASCII letters are fine too.
  for (const char16_t* name : {u"a.txt", u"My Documents", u"...x", u"ä ö.bin"}) EXPECT_TRUE(IsPlainName(name));
  for (const char16_t* name : {u"", u".", u"..", u"a\\b", u"a/b", u"c:", u"*.txt", u"a?", u"a\"b", u"<", u">",
                               u"|", u"a\tb"}) {
    // A char16_t string has no readable form in the narrow failure message, so its length hints at
    // the case that failed.
    EXPECT_FALSE(IsPlainName(name)) << int(std::u16string_view(name).size());
  }
}

TEST(FileDialogNames, FoldersHaveOneFormAndNeverClimb) {
  struct Case {
    const char16_t* in;
    // nullopt means the folder is refused: a "." or ".." part is not resolved, so "\a\..\b" does
    // not become "\b".
    std::optional<std::u16string> out;
  };
  const Case cases[] = {
      {u"", u"\\"},
      {u"\\", u"\\"},
      {u"/My Documents/", u"\\My Documents"},
      {u"\\\\a\\\\b", u"\\a\\b"},
      {u"a/b", u"\\a\\b"},
      {u"\\a\\..\\b", std::nullopt},
      {u"..", std::nullopt},
      {u"\\a\\.\\b", std::nullopt},
      {u"\\a:b", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CanonicalFolder(c.in), c.out) << int(std::u16string_view(c.in).size());
  // The root already ends in a separator, so joining must not add a second one.
  EXPECT_EQ(JoinPath(u"\\", u"a"), u"\\a");
  EXPECT_EQ(JoinPath(u"\\a", u"b"), u"\\a\\b");
  EXPECT_EQ(ParentFolder(u"\\a\\b"), u"\\a");
  EXPECT_EQ(ParentFolder(u"\\a"), u"\\");
  // The root is its own parent, so going up repeatedly stops there.
  EXPECT_EQ(ParentFolder(u"\\"), u"\\");
}

TEST(FileDialogNames, FiltersAndPatterns) {
  // Labels and patterns alternate, each ended by a NUL; the written last \0 and the literal's own
  // terminator make the empty string that closes the list.
  const auto pairs = FilterPatterns(u"Text\0*.txt; *.LOG\0All\0*.*\0");
  // ASSERT ends the test here on a wrong count, before pairs[0] and pairs[1] are indexed.
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0], (std::vector<std::u16string>{u"*.txt", u"*.LOG"}));
  EXPECT_EQ(pairs[1], (std::vector<std::u16string>{u"*.*"}));
  EXPECT_TRUE(FilterPatterns(nullptr).empty());
  struct Match {
    const char16_t* name;
    const char16_t* pattern;
    bool matches;
  };
  // Case is ignored and the pattern must cover the whole name, so "*.txt" misses "a.txt.bak";
  // "*.*" also takes a name without a dot.
  const Match matches[] = {
      {u"a.txt", u"*.txt", true},    {u"A.TXT", u"*.txt", true},   {u"a.txt.bak", u"*.txt", false},
      {u"noext", u"*.*", true},      {u"ab.c", u"a?.c", true},     {u"abc.c", u"a?.c", false},
      {u"x.tar.gz", u"*.*.gz", true}, {u"readme", u"read*", true}, {u"x", u"", false},
  };
  for (const Match& m : matches) {
    EXPECT_EQ(MatchesPattern(m.name, m.pattern), m.matches)
        << int(std::u16string_view(m.name).size()) << " " << int(std::u16string_view(m.pattern).size());
  }
}

TEST(FileDialogNames, DefaultExtension) {
  EXPECT_EQ(WithDefaultExtension(u"report", u"txt"), u"report.txt");
  EXPECT_EQ(WithDefaultExtension(u"report", u".txt"), u"report.txt");
  // A trailing dot is reused, not doubled.
  EXPECT_EQ(WithDefaultExtension(u"report.", u"txt"), u"report.txt");
  EXPECT_EQ(WithDefaultExtension(u"report.pdf", u"txt"), u"report.pdf");
  EXPECT_EQ(WithDefaultExtension(u"report", nullptr), u"report");
  // 0 means no extension: the dot belongs to the folder. Otherwise the offset is just past the
  // dot, which is at index 4 in "\a\c.txt", giving 5.
  EXPECT_EQ(ExtensionOffset(u"\\a.b\\c"), 0u);
  EXPECT_EQ(ExtensionOffset(u"\\a\\c.txt"), 5u);
}

}  // namespace
