// Each run of a text box is as wide as its characters measured together,
// whatever the characters and however long the text, in the test face and
// in a real one.
#include <gtest/gtest.h>

#include <string>

#include "markup/dom/node.h"
#include "render/paint/text_painter.h"
#include "render/tests/render_fixture.h"
#include "render/text_box.h"

namespace {

// The width that layout summed from the words must equal a fresh GetTextWidth of the same slice,
// so neither the one-pass sum of character advances nor the word by word way may drift from it by
// a pixel.
TEST(TextWidths, EveryRunIsAsWideAsItsCharactersMeasuredTogether) {
  std::string longText;
  // Ten words of six characters and seventy of seven, spaces included, make 550 characters: more
  // than the 512 TextBox::Measure takes in one pass, so this case goes word by word.
  for (int i = 0; i < 80; ++i) longText += "word" + std::to_string(i) + " ";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"ASCII words", "A paragraph of ordinary words that wraps over several lines on a narrow screen."},
      {"beyond Latin-1", "\xD1\x81\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xB0 and \xE2\x82\xAC 5 and caf\xC3\xA9 au lait, "
                         "\xD1\x81\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xB0 and \xE2\x82\xAC 5 and caf\xC3\xA9 au lait again"},
      {"outside the basic plane", "smile \xF0\x9F\x98\x80 and more words \xF0\x9F\x98\x80\xF0\x9F\x98\x80 after it"},
      {"longer than one pass", longText},
  };
  for (const bool realFace : {false, true}) {
    PageOptions options;
    if (realFace) options.userSheet.clear();
    for (const auto& c : cases) {
      RenderedPage page("<html><body><p id=\"p\">" + c.text + "</p></body></html>", options);
      auto* box = dynamic_cast<TextBox*>(BoxOf(page.Find("p")->Children()[0].get()));
      ASSERT_NE(box, nullptr) << c.name;
      const WideStringView text = box->GetText();
      // With a single run nothing would have wrapped, and the offsets and widths of later runs
      // would go untested.
      ASSERT_GT(box->GetFragments().size(), 1u) << c.name;
      for (const TextFragment& run : box->GetFragments()) {
        const WideStringView piece = text.substr(std::size_t(run.start), std::size_t(run.length));
        EXPECT_EQ(run.width, GetTextWidth(*page.view, piece, *box->GetStyle()))
            << c.name << (realFace ? " (real face)" : "") << " at " << run.start;
      }
    }
  }
}

}  // namespace
