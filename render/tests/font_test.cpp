// Fonts of computed styles: shared by description, released with the last
// style, the first family the device has, face names cut to fit, and the
// widths a font keeps measuring as the device does.
#include <gtest/gtest.h>

#include <string>

#include "render/font_cache.h"
#include "render/font_object.h"
#include "render/render_box.h"
#include "render/tests/render_fixture.h"
#include "style/computed_style.h"

namespace {

const FontObject* FontOfNode(RenderedPage& page, const std::string& id) {
  return static_cast<const FontObject*>(page.Find(id)->GetOwnStyle()->GetFontObject());
}

std::u16string Face(const FontObject& font) { return std::u16string(font.GetDescription().lfFaceName); }

TEST(Fonts, EqualDescriptionsShareOneSystemFontUntilTheLastGoes) {
  RenderedPage page("<html><body><p id=a>a</p><p id=b>b</p><p id=c style=\"font-size:30px\">c</p></body></html>");
  const FontObject* a = FontOfNode(page, "a");
  const FontObject* b = FontOfNode(page, "b");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetHandle(), b->GetHandle());
  EXPECT_NE(a->GetHandle(), FontOfNode(page, "c")->GetHandle());
  const LOGFONTW description = a->GetDescription();
  const int count = FontCache::Instance().Count(description);
  EXPECT_GE(count, 2);
  page.Find("a")->UpdateStyle();  // the old font object goes with the old style
  EXPECT_EQ(FontCache::Instance().Count(description), count);
  page.document.Clear();
  EXPECT_EQ(FontCache::Instance().Count(description), 0);
}

TEST(Fonts, TheFirstFamilyTheDeviceHasIsTaken) {
  PageOptions options;
  options.userSheet = u"";
  RenderedPage page(
      "<html><body><p id=a style=\"font-family: 'No Such Face At All', 'Marlix Test'\">a</p>"
      "<p id=b style=\"font-family: 'No Such Face At All', 'Neither This One'\">b</p></body></html>",
      options);
  EXPECT_EQ(Face(*FontOfNode(page, "a")), u"Marlix Test");
  // No family exists: the system's own face, under the default character set.
  EXPECT_EQ(Face(*FontOfNode(page, "b")), u"");
  EXPECT_EQ(FontOfNode(page, "b")->GetDescription().lfCharSet, DEFAULT_CHARSET);
  EXPECT_NE(FontOfNode(page, "b")->GetHandle(), nullptr);
}

TEST(Fonts, APageOfEverNewFaceNamesLeavesTheAnswersRight) {
  // More names than the device's answers are kept for: the early ones are
  // forgotten on the way and asked again.
  PageOptions options;
  options.userSheet = u"";
  std::string markup = "<html><body><p id=first style=\"font-family: 'Marlix Test'\">a</p>";
  for (int i = 0; i < 600; ++i) {
    markup += "<p style=\"font-family: 'Unknown Face " + std::to_string(i) + "'\">x</p>";
  }
  markup += "<p id=last style=\"font-family: 'Unknown Face 1', 'Marlix Test'\">b</p></body></html>";
  RenderedPage page(markup, options);
  EXPECT_EQ(Face(*FontOfNode(page, "first")), u"Marlix Test");
  EXPECT_EQ(Face(*FontOfNode(page, "last")), u"Marlix Test");
}

TEST(Fonts, AFaceNameOfThirtyTwoCharactersKeepsItsTerminator) {
  PageOptions options;
  options.userSheet = u"";
  RenderedPage page(
      "<html><body><p id=a style=\"font-family: 'ABCDEFGHIJKLMNOPQRSTUVWXYZ012345', 'Marlix Test'\">a</p>"
      "</body></html>",
      options);
  // Every face tried was cut to 31 characters and stayed terminated.
  const LOGFONTW& description = FontOfNode(page, "a")->GetDescription();
  EXPECT_EQ(description.lfFaceName[LF_FACESIZE - 1], u'\0');
}

TEST(Fonts, StyleAndDecorationReachTheFont) {
  RenderedPage page(
      "<html><body><p id=a style=\"font-style:oblique\">a</p><p id=b style=\"text-decoration:underline\">b</p>"
      "<p id=c style=\"text-decoration:line-through;font-weight:bold\">c</p>"
      "<p id=d style=\"text-decoration:overline\">d</p></body></html>");
  EXPECT_TRUE(FontOfNode(page, "a")->GetDescription().lfItalic);
  EXPECT_TRUE(FontOfNode(page, "b")->GetDescription().lfUnderline);
  EXPECT_TRUE(FontOfNode(page, "c")->GetDescription().lfStrikeOut);
  EXPECT_EQ(FontOfNode(page, "c")->GetDescription().lfWeight, 700);
  const LOGFONTW& overline = FontOfNode(page, "d")->GetDescription();
  EXPECT_FALSE(overline.lfUnderline || overline.lfStrikeOut);
  // 10pt at 96 dpi.
  EXPECT_EQ(FontOfNode(page, "a")->GetDescription().lfHeight, -13);
}

TEST(Fonts, KeptWidthsMeasureAsTheDeviceDoes) {
  PageOptions options;
  options.userSheet = u"";  // the system's face, whose characters differ in width
  RenderedPage page("<html><body><p id=a>a</p></body></html>", options);
  const FontObject* font = FontOfNode(page, "a");
  ASSERT_NE(font, nullptr);
  HDC dc = page.view->GetMemoryDC();
  // More characters than a font keeps beyond the first 256.
  std::u16string many;
  for (char16_t c = 0x4E00; c < 0x4E00 + 5000; ++c) many += c;
  const std::u16string cases[] = {
      u"",
      u"Words, spaces and digits 0123 of a paragraph.",
      u"caf\u00E9 \u00FCber na\u00EFve \u00A0",
      many,
      u"a \U0001F600 b",
      u"lone \xD83D",
      u"\xDE00 lone",
  };
  for (int round = 0; round < 2; ++round) {
    for (const std::u16string& text : cases) {
      SIZE kept{-1, -1};
      ASSERT_TRUE(font->Measure(dc, text.data(), int(text.size()), kept));
      SIZE device{0, 0};
      SelectObject(dc, font->GetHandle());
      GetTextExtentPoint32W(dc, text.data(), int(text.size()), &device);
      EXPECT_EQ(kept.cx, device.cx) << platform::ToUtf8(text.substr(0, 12)) << " round " << round;
      EXPECT_EQ(kept.cy, device.cy) << platform::ToUtf8(text.substr(0, 12)) << " round " << round;
    }
  }
}

}  // namespace
