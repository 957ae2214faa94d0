// Input format masks: which texts a mask takes, how it completes them, and
// how typing in an edit is repaired or taken back.
#include <gtest/gtest.h>

#include "forms/nodes/text_attributes.h"
#include "testing/case_names.h"

namespace {

struct CheckCase {
  const char16_t* mask;
  const char16_t* text;
  std::size_t caret;
  bool accepted;
  const char16_t* result;  // the completed text when accepted
  std::size_t resultCaret;
};

class MaskCheckTest : public testing::TestWithParam<CheckCase> {};

INSTANTIATE_TEST_SUITE_P(
    Masks, MaskCheckTest,
    testing::Values(
        // The default mask: letters, digits, blanks and punctuation as typed.
        CheckCase{u"", u"Hello, World 1!", 15, true, u"Hello, World 1!", 15},
        CheckCase{u"*m", u"\u00e9t\u00e9\tx\r\n", 7, true, u"\u00e9t\u00e9\tx\r\n", 7},
        CheckCase{u"*m", u"a\x01", 2, false, nullptr, 0},
        CheckCase{u"*m", u"a\x7f", 2, false, nullptr, 0},
        // Letters converted to the case the item asks for.
        CheckCase{u"A", u"b", 1, true, u"B", 1},
        CheckCase{u"A", u"1", 1, false, nullptr, 0},
        CheckCase{u"A", u"-", 1, true, u"-", 1},
        CheckCase{u"a", u"\u00c9", 1, true, u"\u00e9", 1},
        CheckCase{u"A*a", u"hELLO wORLD", 11, true, u"Hello world", 11},
        CheckCase{u"X", u"7", 1, true, u"7", 1},
        CheckCase{u"xx", u"Q9", 2, true, u"q9", 2},
        CheckCase{u"N", u" ", 1, false, nullptr, 0},
        CheckCase{u"n", u" ", 1, true, u" ", 1},
        CheckCase{u"n", u"a", 1, false, nullptr, 0},
        CheckCase{u"M", u"Z", 1, true, u"Z", 1},
        // Counts: up to k of the item, and nothing after the mask ran out.
        CheckCase{u"3N", u"1", 1, true, u"1", 1},
        CheckCase{u"3N", u"123", 3, true, u"123", 3},
        CheckCase{u"3N", u"1234", 4, false, nullptr, 0},
        CheckCase{u"3N", u"12a", 3, false, nullptr, 0},
        CheckCase{u"2\\-N", u"--5", 3, true, u"--5", 3},
        // Literals: the typed character moves past an inserted literal.
        CheckCase{u"NN\\-NN", u"123", 3, true, u"12-3", 4},
        CheckCase{u"NN\\-NN", u"12-3", 4, true, u"12-3", 4},
        CheckCase{u"NN\\-NN", u"12-3a", 5, false, nullptr, 0},
        CheckCase{u"NN\\-NN", u"12", 2, true, u"12", 2},  // the hyphen is not the end of the mask
        CheckCase{u"N\\)", u"5", 1, true, u"5)", 1},
        CheckCase{u"(NNN)", u"1", 1, true, u"(1", 2},
        CheckCase{u"0N", u"07", 2, true, u"07", 2},
        CheckCase{u"0N", u"17", 2, false, nullptr, 0},
        // Malformed masks take the rest of the text as it is.
        CheckCase{u"**", u"any text", 8, true, u"any text", 8},
        CheckCase{u"*", u"abc", 3, true, u"abc", 3},
        CheckCase{u"A*\\-", u"bcd", 3, true, u"bcd", 3},
        CheckCase{u"A9", u"bcd", 3, true, u"bcd", 3},
        CheckCase{u"9", u"x", 1, true, u"x", 1},
        CheckCase{u"N\\", u"5x", 2, true, u"5x", 2},
        // More text than mask.
        CheckCase{u"NN", u"123", 3, false, nullptr, 0},
        CheckCase{u"N", u"", 0, true, u"", 0}),
    [](const auto& info) { return CaseName(info.index, info.param.mask, info.param.text); });

TEST_P(MaskCheckTest, AcceptsAndCompletes) {
  TextAttributes attributes;
  attributes.SetFormat(GetParam().mask);
  WideString text = GetParam().text;
  std::size_t caret = GetParam().caret;
  ASSERT_EQ(attributes.Check(text, caret), GetParam().accepted);
  if (!GetParam().accepted) return;
  EXPECT_EQ(text, WideString(GetParam().result));
  EXPECT_EQ(caret, GetParam().resultCaret);
}

TEST(MaskCheckTest, LongTextsTakeLinearTime) {
  TextAttributes attributes;
  attributes.SetFormat(u"A*a");
  WideString text(1 << 20, u'Q');
  std::size_t caret = text.size();
  ASSERT_TRUE(attributes.Check(text, caret));
  EXPECT_EQ(text[0], u'Q');
  EXPECT_EQ(text.back(), u'q');
}

// One edit after another, as the user types.
struct EditCase {
  const char* name;
  const char16_t* mask;
  const char16_t* seed;  // the text the edit showed before
  const char16_t* typed;
  std::size_t caret;
  const char16_t* shown;
  std::size_t shownCaret;
};

class MaskEditTest : public testing::TestWithParam<EditCase> {};

INSTANTIATE_TEST_SUITE_P(
    Edits, MaskEditTest,
    testing::Values(EditCase{"case_converted", u"A", u"", u"b", 1, u"B", 1},
                    EditCase{"rejected_back_to_empty", u"A", u"", u"1", 1, u"", 0},
                    EditCase{"literal_inserted", u"NN\\-NN", u"12", u"123", 3, u"12-3", 4},
                    EditCase{"letter_in_last_place", u"NN\\-NN", u"12-3", u"12-3a", 5, u"12-3", 4},
                    EditCase{"fourth_character", u"3N", u"123", u"1234", 4, u"123", 3},
                    EditCase{"deleting_at_end_unchecked", u"NN\\-NN", u"12-3", u"12-", 3, u"12-", 3},
                    EditCase{"deleting_all", u"A", u"B", u"", 0, u"", 0},
                    // A wrong character in the middle types over the one after the caret.
                    EditCase{"overwrite", u"NNN", u"123", u"1923", 2, u"193", 2},
                    EditCase{"overwrite_rejected", u"NNN", u"123", u"1a23", 2, u"123", 1},
                    // The loaded text counts as accepted: a rejected first key keeps it.
                    EditCase{"seeded", u"NNN", u"42", u"42x", 3, u"42", 2},
                    EditCase{"pasted_text_repaired", u"NN\\-NN", u"", u"1", 1, u"1", 1},
                    EditCase{"control_character", u"*m", u"ab", u"ab\x01", 3, u"ab", 2}),
    NameField());

TEST_P(MaskEditTest, RepairsOrTakesBack) {
  TextAttributes attributes;
  attributes.SetFormat(GetParam().mask);
  attributes.SeedAcceptedText(GetParam().seed);
  WideString text = GetParam().typed;
  std::size_t caret = GetParam().caret;
  attributes.CheckValue(text, caret);
  EXPECT_EQ(text, WideString(GetParam().shown));
  EXPECT_EQ(caret, GetParam().shownCaret);
  EXPECT_EQ(attributes.GetLastAcceptedText(), WideString(GetParam().shown));
}

TEST(MaskEditTest, TypingAPhoneNumberKeyByKey) {
  TextAttributes attributes;
  attributes.SetFormat(u"\\(NNN\\) NNN");
  WideString text;
  std::size_t caret = 0;
  for (char16_t key : std::u16string_view(u"0201a5x5")) {
    text.insert(caret, 1, key);
    ++caret;
    attributes.CheckValue(text, caret);
  }
  EXPECT_EQ(text, u"(020) 155");
  EXPECT_EQ(caret, text.size());
}

}  // namespace
