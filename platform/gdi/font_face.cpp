#include "platform/gdi/font_face.h"

#include <map>
#include <string_view>
#include <tuple>

namespace platform {

const Glyph& FontFace::GlyphOf(char32_t c) {
  std::lock_guard guard(lock_);
  auto& slot = glyphs_[c];
  if (!slot) slot = std::make_unique<Glyph>(Render(c));
  return *slot;
}

bool IsTestFace(const WCHAR* face) {
  std::size_t length = 0;
  while (length < LF_FACESIZE && face[length]) ++length;
  return std::u16string_view(face, length) == std::u16string_view(kTestFontFace);
}

std::shared_ptr<FontFace> RealizeFont(const LOGFONTW& font) {
  // Realized faces are shared by every font object with the same description.
  using Key = std::tuple<std::u16string, LONG, LONG, BYTE, BYTE, BYTE, BYTE>;
  static std::mutex lock;
  static auto* cache = new std::map<Key, std::weak_ptr<FontFace>>;
  std::u16string face;
  for (int i = 0; i < LF_FACESIZE && font.lfFaceName[i]; ++i) face.push_back(font.lfFaceName[i]);
  Key key{face, font.lfHeight, font.lfWeight, font.lfItalic, font.lfUnderline, font.lfStrikeOut, font.lfCharSet};
  std::lock_guard guard(lock);
  if (auto existing = (*cache)[key].lock()) return existing;
  auto made = IsTestFace(font.lfFaceName) ? CreateTestFontFace(font) : CreateSystemFontFace(font);
  if (!made) made = CreateTestFontFace(font);  // no system font at all: still draw something measurable
  (*cache)[key] = made;
  return made;
}

namespace {

// The test face: every character advances half the cell height; printing
// characters draw a solid box of the advance less one column, from one row
// below the cell top down to the baseline.
class TestFontFace : public FontFace {
 public:
  explicit TestFontFace(const LOGFONTW& font) {
    const LONG height = font.lfHeight == 0 ? 16 : (font.lfHeight < 0 ? -font.lfHeight : font.lfHeight);
    const LONG cell = height < 2 ? 2 : height;
    descent_ = cell / 4;
    ascent_ = cell - descent_;
    advance_ = (cell + 1) / 2;
    metrics_.tmHeight = cell;
    metrics_.tmAscent = ascent_;
    metrics_.tmDescent = descent_;
    metrics_.tmAveCharWidth = advance_;
    metrics_.tmMaxCharWidth = advance_;
    metrics_.tmWeight = font.lfWeight ? font.lfWeight : FW_NORMAL;
    metrics_.tmItalic = font.lfItalic;
    metrics_.tmUnderlined = font.lfUnderline;
    metrics_.tmStruckOut = font.lfStrikeOut;
    metrics_.tmCharSet = font.lfCharSet;
    metrics_.tmPitchAndFamily = FIXED_PITCH;
    metrics_.tmFirstChar = 0x20;
    metrics_.tmLastChar = 0xFFFD;
    metrics_.tmDefaultChar = u'?';
    metrics_.tmBreakChar = u' ';
    metrics_.tmDigitizedAspectX = metrics_.tmDigitizedAspectY = 96;
    face_ = kTestFontFace;
    underline_ = font.lfUnderline;
    strikeOut_ = font.lfStrikeOut;
  }

 protected:
  Glyph Render(char32_t c) override {
    Glyph g;
    g.advance = (c < 0x20 || (c >= 0x7F && c < 0xA0)) ? 0 : advance_;
    if (c == U' ' || c == 0xA0 || g.advance == 0) return g;
    g.left = 0;
    g.top = ascent_ - 1;
    g.width = advance_ - 1 > 0 ? advance_ - 1 : 1;
    g.height = ascent_ - 1 > 0 ? ascent_ - 1 : 1;
    g.coverage.assign(std::size_t(g.width * g.height), 255);
    return g;
  }

 private:
  LONG ascent_ = 0;
  LONG descent_ = 0;
  LONG advance_ = 0;
};

}  // namespace

std::shared_ptr<FontFace> CreateTestFontFace(const LOGFONTW& font) { return std::make_shared<TestFontFace>(font); }

}  // namespace platform
