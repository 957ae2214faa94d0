// The edit text model alone: typing over a selection, filters, the limit,
// deleting, one level of undo and caret steps over line breaks.
#include <gtest/gtest.h>

#include "platform/ui/edit/edit_text.h"

using platform::EditText;

namespace {

using Source = EditText::Source;

struct Setup {
  bool multiLine = false;
  bool numberOnly = false;
  EditText::Case letterCase = EditText::Case::Any;
  bool readOnly = false;
  std::size_t limit = 32767;
};

EditText Make(std::u16string_view text, std::size_t anchor, std::size_t caret, const Setup& setup) {
  EditText t;
  t.SetMultiLine(setup.multiLine);
  t.SetNumberOnly(setup.numberOnly);
  t.SetCase(setup.letterCase);
  t.SetLimit(setup.limit);
  t.SetText(text);
  t.Select(anchor, caret);
  t.SetReadOnly(setup.readOnly);
  return t;
}

struct InsertCase {
  const char* name;
  std::u16string text;
  std::size_t anchor, caret;
  std::u16string insert;
  Source source;
  Setup setup;
  std::u16string expected;
  std::size_t caretAfter;
  bool limited;
  bool refused;
};

class Insert : public ::testing::TestWithParam<InsertCase> {};

TEST_P(Insert, ReplacesTheSelectionAsTheFiltersAllow) {
  const InsertCase& c = GetParam();
  EditText t = Make(c.text, c.anchor, c.caret, c.setup);
  const EditText::Outcome outcome = t.Insert(c.insert, c.source);
  EXPECT_EQ(t.Text(), c.expected);
  EXPECT_EQ(t.Caret(), c.caretAfter);
  EXPECT_FALSE(t.HasSelection() && outcome.changed);
  EXPECT_EQ(outcome.limited, c.limited);
  EXPECT_EQ(outcome.refused, c.refused);
  EXPECT_EQ(outcome.changed, t.Text() != c.text);
  EXPECT_EQ(t.Modified(), outcome.changed);
}

Setup Multi() { return Setup{.multiLine = true}; }
Setup Number() { return Setup{.numberOnly = true}; }
Setup Limit(std::size_t n, bool multi = false) { return Setup{.multiLine = multi, .limit = n}; }

INSTANTIATE_TEST_SUITE_P(
    Cases, Insert,
    ::testing::Values(
        InsertCase{"TypeAtCaret", u"held", 2, 2, u"X", Source::Typed, {}, u"heXld", 3, false, false},
        InsertCase{"ReplaceSelectionBackwards", u"hello", 4, 1, u"ipp", Source::Typed, {}, u"hippo", 4, false, false},
        InsertCase{"NumberOnlyTakesDigits", u"12", 2, 2, u"3", Source::Typed, Number(), u"123", 3, false, false},
        InsertCase{"NumberOnlyRefusesLetter", u"12", 2, 2, u"a", Source::Typed, Number(), u"12", 2, false, true},
        InsertCase{"NumberOnlyRefusesMixedPaste", u"12", 0, 2, u"3a4", Source::Pasted, Number(), u"12", 2, false,
                   true},
        InsertCase{"ProgramBypassesNumberOnly", u"1", 1, 1, u"x", Source::Program, Number(), u"1x", 2, false, false},
        InsertCase{"UpperCase", u"", 0, 0, u"aB1", Source::Pasted, Setup{.letterCase = EditText::Case::Upper}, u"AB1",
                   3, false, false},
        InsertCase{"LowerCase", u"", 0, 0, u"aB1", Source::Typed, Setup{.letterCase = EditText::Case::Lower}, u"ab1",
                   3, false, false},
        InsertCase{"SingleLinePasteKeepsFirstLine", u"", 0, 0, u"one\r\ntwo", Source::Pasted, {}, u"one", 3, false,
                   false},
        InsertCase{"MultiLineBreaksBecomeCrLf", u"", 0, 0, u"a\nb\rc\r\nd", Source::Pasted, Multi(),
                   u"a\r\nb\r\nc\r\nd", 10, false, false},
        InsertCase{"LimitTruncatesPaste", u"abc", 3, 3, u"defgh", Source::Pasted, Limit(5), u"abcde", 5, true, false},
        InsertCase{"LimitCountsTheReplacedSelection", u"abc", 0, 3, u"wxyz", Source::Pasted, Limit(4), u"wxyz", 4,
                   false, false},
        InsertCase{"FullLimitKeepsTextAndSelection", u"abcd", 1, 3, u"xyz", Source::Pasted, Limit(2), u"abcd", 3, true,
                   false},
        InsertCase{"LimitNeverSplitsALineBreak", u"ab", 2, 2, u"c\r\nd", Source::Pasted, Limit(4, true), u"abc", 3,
                   true, false},
        InsertCase{"ProgramInsertHonoursLimit", u"ab", 2, 2, u"cd", Source::Program, Limit(3), u"abc", 3, true, false},
        InsertCase{"ReadOnlyRefusesTyping", u"ro", 2, 2, u"x", Source::Typed, Setup{.readOnly = true}, u"ro", 2, false,
                   true},
        InsertCase{"ReadOnlyTakesProgramText", u"ro", 2, 2, u"x", Source::Program, Setup{.readOnly = true}, u"rox", 3,
                   false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EditTextSetText, IgnoresLimitAndClearsUndoAndModify) {
  EditText t = Make(u"", 0, 0, Limit(3));
  t.Insert(u"ab", Source::Typed);
  t.SetText(u"much longer than three");
  EXPECT_EQ(t.Text(), u"much longer than three");
  EXPECT_EQ(t.Caret(), 0u);
  EXPECT_FALSE(t.CanUndo());
  EXPECT_FALSE(t.Modified());
}

struct DeleteCase {
  const char* name;
  std::u16string text;
  std::size_t anchor, caret;
  bool backward;
  std::u16string expected;
  std::size_t caretAfter;
};

class Delete : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(Delete, RemovesSelectionOrOneCharacter) {
  const DeleteCase& c = GetParam();
  EditText t = Make(c.text, c.anchor, c.caret, Multi());
  c.backward ? t.DeleteBackward() : t.DeleteForward();
  EXPECT_EQ(t.Text(), c.expected);
  EXPECT_EQ(t.Caret(), c.caretAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, Delete,
                         ::testing::Values(DeleteCase{"Back", u"abc", 2, 2, true, u"ac", 1},
                                           DeleteCase{"BackAtStart", u"abc", 0, 0, true, u"abc", 0},
                                           DeleteCase{"Forward", u"abc", 1, 1, false, u"ac", 1},
                                           DeleteCase{"ForwardAtEnd", u"abc", 3, 3, false, u"abc", 3},
                                           DeleteCase{"BackSelection", u"abcdef", 4, 1, true, u"aef", 1},
                                           DeleteCase{"BackOverLineBreak", u"a\r\nb", 3, 3, true, u"ab", 1},
                                           DeleteCase{"ForwardOverLineBreak", u"a\r\nb", 1, 1, false, u"ab", 1},
                                           DeleteCase{"BackOverSurrogatePair", u"a\U0001F600", 3, 3, true, u"a", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EditTextReadOnly, RefusesDeletingAndUndo) {
  EditText t = Make(u"keep", 0, 4, {});
  t.Insert(u"x", Source::Typed);
  t.SetReadOnly(true);
  EXPECT_TRUE(t.DeleteBackward().refused);
  EXPECT_TRUE(t.DeleteSelection().refused);
  EXPECT_FALSE(t.Undo());
  EXPECT_EQ(t.Text(), u"x");
}

TEST(EditTextUndo, TypingRunUndoesAsOneStepAndUndoAgainRedoes) {
  EditText t = Make(u"say ", 4, 4, {});
  for (char16_t c : std::u16string_view(u"hello")) t.Insert(std::u16string_view(&c, 1), Source::Typed);
  ASSERT_TRUE(t.CanUndo());
  ASSERT_TRUE(t.Undo());
  EXPECT_EQ(t.Text(), u"say ");
  ASSERT_TRUE(t.Undo());
  EXPECT_EQ(t.Text(), u"say hello");
  EXPECT_EQ(t.SelectedText(), u"hello");
}

TEST(EditTextUndo, OnlyTheLastStepIsKept) {
  EditText t = Make(u"", 0, 0, {});
  t.Insert(u"a", Source::Typed);
  t.Insert(u"b", Source::Typed);
  t.Select(0, 0);  // moving the caret ends the typing run
  t.Insert(u"c", Source::Typed);
  ASSERT_TRUE(t.Undo());
  EXPECT_EQ(t.Text(), u"ab");
}

TEST(EditTextUndo, ReplacedSelectionComesBackSelected) {
  EditText t = Make(u"one two three", 4, 7, {});
  t.Insert(u"2", Source::Pasted);
  EXPECT_EQ(t.Text(), u"one 2 three");
  ASSERT_TRUE(t.Undo());
  EXPECT_EQ(t.Text(), u"one two three");
  EXPECT_EQ(t.SelectionStart(), 4u);
  EXPECT_EQ(t.SelectionEnd(), 7u);
}

TEST(EditTextUndo, DeletingRunsUndoTogether) {
  EditText t = Make(u"abcdef", 4, 4, {});
  t.DeleteBackward();
  t.DeleteBackward();
  t.DeleteForward();
  EXPECT_EQ(t.Text(), u"abf");
  ASSERT_TRUE(t.Undo());
  EXPECT_EQ(t.Text(), u"abcdef");
}

TEST(EditTextUndo, NotUndoableInsertEmptiesTheBuffer) {
  EditText t = Make(u"", 0, 0, {});
  t.Insert(u"a", Source::Typed);
  t.Insert(u"b", Source::Program, false);
  EXPECT_FALSE(t.CanUndo());
  t.Insert(u"c", Source::Typed);
  t.EmptyUndo();
  EXPECT_FALSE(t.Undo());
  EXPECT_EQ(t.Text(), u"abc");
}

TEST(EditTextCaret, StepsOverLineBreaksAndSurrogatePairsAsOne) {
  EditText t = Make(u"a\r\n\U0001F600b", 0, 0, Multi());
  EXPECT_EQ(t.Next(1), 3u);
  EXPECT_EQ(t.Next(3), 5u);
  EXPECT_EQ(t.Previous(5), 3u);
  EXPECT_EQ(t.Previous(3), 1u);
  t.Select(2, 4);  // inside the break and inside the pair
  EXPECT_EQ(t.Anchor(), 1u);
  EXPECT_EQ(t.Caret(), 3u);
  t.Select(100, 100);
  EXPECT_EQ(t.Caret(), t.Length());
}

TEST(EditTextFits, KeepsTheLongestBeginningThatFits) {
  EditText t = Make(u"ab", 2, 2, {});
  t.SetFits([&t](std::size_t start, std::size_t end, std::u16string_view insert) {
    return t.Length() - (end - start) + insert.size() <= 5;
  });
  const EditText::Outcome outcome = t.Insert(u"cdefg", Source::Pasted);
  EXPECT_EQ(t.Text(), u"abcde");
  EXPECT_TRUE(outcome.limited);
  EXPECT_TRUE(t.Insert(u"x", Source::Typed).limited);
  EXPECT_EQ(t.Text(), u"abcde");
  EXPECT_TRUE(t.Insert(u"xyz", Source::Program).changed);  // a program is not held to the width
}

}  // namespace
