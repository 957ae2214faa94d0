// Painting with the fixed test face, pixel for pixel: border styles,
// list markers, rules and underlined text, each as a small picture of
// characters ('#' black, '.' white, 'r' red, 'o' anything else).
#include <gtest/gtest.h>

#include <string>

#include "render/paint/border_painter.h"
#include "render/tests/render_fixture.h"

namespace {

// Turns the top left width x height pixels of the page into text, one row a line. Nothing checks
// the size against the view: a picture wider than the view would run on into the next row, and a
// higher one past the end of the pixels.
std::string Picture(RenderedPage& page, int width, int height) {
  const std::vector<std::uint32_t> pixels = page.Pixels();
  // Rows are as long as the view is wide, not as the picture is: with a view of 60, pixel (3, 2)
  // is at 2 * 60 + 3 = 123.
  const int stride = page.view->GetViewWidth();
  std::string out;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = pixels[std::size_t(y) * std::size_t(stride) + std::size_t(x)];
      // Colours are matched exactly, so a blended edge shows as 'o' and fails a picture drawn with
      // the other three characters.
      out += p == 0x000000 ? '#' : p == 0xFFFFFF ? '.' : p == 0xFF0000 ? 'r' : 'o';
    }
    out += '\n';
  }
  return out;
}

// The page is 60 x 40, which bounds the size a case may ask for. Without the body's padding the
// first element starts in the picture's corner.
std::string Paint(const std::string& body, int width, int height) {
  PageOptions options;
  options.width = 60;
  options.height = 40;
  RenderedPage page("<html><head><style>body{padding:0}</style></head><body>" + body + "</body></html>", options);
  return Picture(page, width, height);
}

// The name labels a failure and also becomes the test's name, so two names must still differ once
// their punctuation is replaced.
struct PaintCase {
  const char* name;
  const char* body;
  int width;
  int height;
  const char* picture;
};

// Pictures reach past the painted part so that a border one pixel too long shows. The solid box
// takes 2 + 4 + 2 = 8 of 10 columns and 2 + 2 + 2 = 6 of 7 rows. The dashed side has 4 + 3 + 3 =
// 10 pixels: its end cuts the second dash to 3. The disc's right edge is at 20 - 9 = 11, so its 6
// pixels fill columns 5 to 10.
const PaintCase kCases[] = {
    {"solid", "<div style='width:4px;height:2px;border:2px solid red'></div>", 10, 7,
     "rrrrrrrr..\n"
     "rrrrrrrr..\n"
     "rr....rr..\n"
     "rr....rr..\n"
     "rrrrrrrr..\n"
     "rrrrrrrr..\n"
     "..........\n"},
    {"a 3-pixel dashed side of length 10 has segments 4 and gaps 3",
     "<div style='width:10px;height:1px;border-top:3px dashed black'></div>", 12, 5,
     "####...###..\n"
     "####...###..\n"
     "####...###..\n"
     "............\n"
     "............\n"},
    {"a 1-pixel dotted side is one dotted line", "<div style='width:10px;height:1px;border-top:1px dotted black'></div>",
     12, 2,
     "#.#.#.#.#...\n"
     "............\n"},
    {"a 4-pixel double side is two lines", "<div style='width:3px;height:2px;border-left:4px double black'></div>", 8,
     3,
     "#..#....\n"
     "#..#....\n"
     "........\n"},
    {"a 6-pixel disc hangs 9 pixels left of the item's line",
     "<ul style='margin:0 0 0 20px;font-size:12px'><li>x</li></ul>", 20, 12,
     "....................\n"
     "....................\n"
     "....................\n"
     "......####..........\n"
     ".....######.........\n"
     ".....######.........\n"
     ".....######.........\n"
     ".....######.........\n"
     "......####..........\n"
     "....................\n"
     "....................\n"
     "....................\n"},
    {"a rule is a 2-pixel bar in the text colour", "<hr style='border:0;width:8px;margin:0;color:red'>", 10, 3,
     "rrrrrrrr..\n"
     "rrrrrrrr..\n"
     "..........\n"},
    {"text of a hidden element is not painted", "<div style='font-size:8px;visibility:hidden'>ab</div>", 8, 3,
     "........\n"
     "........\n"
     "........\n"},
    {"underlined text of the test face", "<div style='font-size:8px;text-decoration:underline'>ab</div>", 10, 9,
     "..........\n"
     "###.###...\n"
     "###.###...\n"
     "###.###...\n"
     "###.###...\n"
     "###.###...\n"
     "########..\n"
     "..........\n"
     "..........\n"},
};

class Painting : public ::testing::TestWithParam<PaintCase> {};

TEST_P(Painting, Picture) {
  const PaintCase& c = GetParam();
  EXPECT_EQ(Paint(c.body, c.width, c.height), c.picture) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, Painting, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  // GoogleTest takes only letters, digits and underscores here, so "a 1-pixel" becomes
  // "a_1_pixel". The cast is needed because isalnum is undefined for negative char values.
  for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

TEST(BorderShades, OutsetOnBlackTakesFactorsThirtyAndFifty) {
  // A black side on a dark background shades grey 96.
  const BorderShades shades = Get3DShades(0x000000, 0x000000);
  // Divisions drop the fraction: 159 * 50 / 100 is 79, and 96 + 79 = 175 = 0xAF.
  EXPECT_EQ(shades.light, 0xAFAFAFu);  // 96 + 159 * 50 / 100
  // 96 * 30 / 100 is 28, and 96 - 28 = 68 = 0x44.
  EXPECT_EQ(shades.dark, 0x444444u);   // 96 - 96 * 30 / 100
  // On white: factors 45 and 70.
  const BorderShades white = Get3DShades(0xFFFFFF, 0x808080);
  // The second argument is the colour being shaded, 0x80 = 128 a channel: 128 * 45 / 100 is 57,
  // and 128 - 57 = 71 = 0x47.
  EXPECT_EQ(white.dark, 0x474747u);
  EXPECT_EQ(white.light, 0xD8D8D8u);  // 128 + 127 * 70 / 100
}

}  // namespace
