// Inside the platform layer: a realized font (a face at one pixel size)
// with its metrics and rendered glyphs.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdi/gdi_types.h"

namespace platform {

// One glyph's coverage (0-255), placed relative to the pen position on the
// baseline: columns from `left`, rows from `top` rows above the baseline.
struct Glyph {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int advance = 0;
  std::vector<std::uint8_t> coverage;
};

class FontFace {
 public:
  FontFace() {
    for (auto& advance : asciiAdvances_) advance.store(-1, std::memory_order_relaxed);
  }
  virtual ~FontFace() = default;
  const TEXTMETRICW& Metrics() const { return metrics_; }
  const std::u16string& FaceName() const { return face_; }
  bool Underline() const { return underline_; }
  bool StrikeOut() const { return strikeOut_; }
  // Rendered once and kept; safe from any thread.
  const Glyph& GlyphOf(char32_t c);
  int Advance(char32_t c) {
    // Measuring text asks for the same few characters over and over: the
    // advances of ASCII are kept apart, read without the lock.
    if (c >= kAsciiEnd) return GlyphOf(c).advance;
    int advance = asciiAdvances_[c].load(std::memory_order_relaxed);
    if (advance < 0) {
      advance = GlyphOf(c).advance;
      asciiAdvances_[c].store(advance, std::memory_order_relaxed);
    }
    return advance;
  }

 protected:
  virtual Glyph Render(char32_t c) = 0;
  TEXTMETRICW metrics_{};
  std::u16string face_;
  bool underline_ = false;
  bool strikeOut_ = false;

 private:
  static constexpr char32_t kAsciiEnd = 128;
  std::mutex lock_;
  std::unordered_map<char32_t, std::unique_ptr<Glyph>> glyphs_;
  std::array<std::atomic<int>, kAsciiEnd> asciiAdvances_;  // -1: not known yet
};

// The face for a logical font: the deterministic test face for its reserved
// name, otherwise the best system face that fontconfig finds.
std::shared_ptr<FontFace> RealizeFont(const LOGFONTW& font);
std::shared_ptr<FontFace> CreateTestFontFace(const LOGFONTW& font);
std::shared_ptr<FontFace> CreateSystemFontFace(const LOGFONTW& font);

// Installed families whose name is `face` (any family for an empty face)
// and that have glyphs for the character set; each call of `found` gets the
// family name. Names that fontconfig maps onto an installed family by its
// aliases (for example a common Windows face) count as present.
void EnumerateSystemFamilies(const std::u16string& face, BYTE charSet,
                             const std::function<bool(const std::u16string&)>& found);

bool IsTestFace(const WCHAR* face);

}  // namespace platform
