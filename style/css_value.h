// One parsed or computed CSS value (possibly the head of a list), the
// longhand property index, and the conversions of lengths to pixels and points.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/sys/wide_string.h"

// Value kinds. 257 and above are the scanner's token codes of the same text.
namespace CssKind {
constexpr std::int32_t kNone = 0;
constexpr std::int32_t kUri = 1;
constexpr std::int32_t kUri2 = 2;
constexpr std::int32_t kAuto = 3;
constexpr std::int32_t kInherit = 4;
constexpr std::int32_t kInteger = 5;
constexpr std::int32_t kRelative = 6;
constexpr std::int32_t kElementColor = 7;
constexpr std::int32_t kTransparent = 8;
constexpr std::int32_t kString = 262;
constexpr std::int32_t kIdent = 263;
constexpr std::int32_t kColor = 264;
constexpr std::int32_t kEm = 272;
constexpr std::int32_t kEx = 273;
constexpr std::int32_t kPx = 274;
constexpr std::int32_t kCm = 275;
constexpr std::int32_t kMm = 276;
constexpr std::int32_t kIn = 277;
constexpr std::int32_t kPt = 278;
constexpr std::int32_t kPc = 279;
constexpr std::int32_t kDeg = 280;
constexpr std::int32_t kKhz = 286;
constexpr std::int32_t kPercentage = 287;
constexpr std::int32_t kNumber = 288;

inline bool IsUri(std::int32_t kind) { return kind == kUri || kind == kUri2; }
inline bool IsLength(std::int32_t kind) { return kind >= kEm && kind <= kPc; }
}  // namespace CssKind

// What stood between a value and the next one in the source.
namespace CssSeparator {
constexpr std::int32_t kSpace = 257;
constexpr std::int32_t kComma = 44;
constexpr std::int32_t kSlash = 47;
}  // namespace CssSeparator

enum CssPropertyId : int {
  kBackgroundAttachment, kBackgroundColor, kBackgroundImage, kBackgroundPosition, kBackgroundRepeat,
  kBorderBottomColor, kBorderBottomStyle, kBorderBottomWidth,
  kBorderLeftColor, kBorderLeftStyle, kBorderLeftWidth,
  kBorderRightColor, kBorderRightStyle, kBorderRightWidth,
  kBorderTopColor, kBorderTopStyle, kBorderTopWidth,
  kClear, kColor, kDisplay, kFloat, kFontFamily, kFontSize, kFontStyle, kFontVariant, kFontWeight,
  kHeight, kListStyleImage, kListStylePosition, kListStyleType,
  kMarginBottom, kMarginLeft, kMarginRight, kMarginTop,
  kPaddingBottom, kPaddingLeft, kPaddingRight, kPaddingTop,
  kTextAlign, kTextDecoration, kTextIndent, kTextTransform, kVerticalAlign, kVisibility, kWhiteSpace,
  kWidth,
};
constexpr int kCssLonghandCount = 46;

class CssValue {
 public:
  CssValue() = default;
  explicit CssValue(std::int32_t kind) : m_kind(kind) {}
  static CssValue Integer(std::int32_t kind, std::int32_t value);
  static CssValue Number(std::int32_t kind, double value);
  static CssValue Text(std::int32_t kind, WideStringView text);

  // Copies and destroys the whole list, iteratively, so a long list cannot
  // exhaust the stack.
  CssValue(const CssValue& other);
  CssValue& operator=(const CssValue& other);
  ~CssValue();

  bool IsSingle() const { return !m_next && m_separator == CssSeparator::kSpace; }
  // Appends `value` at the end of the list that starts here.
  void Append(std::unique_ptr<CssValue> value);
  // Copy of this one value without the rest of its list.
  std::unique_ptr<CssValue> CopyOne() const;

  // Device pixels, truncated toward zero and kept within 32 bits.
  std::int32_t ToPixels(int dpi) const;
  // A font size in points.
  double ToPoints(int dpi) const;

  std::int32_t m_kind = CssKind::kNone;
  std::int32_t m_int = 0;
  double m_number = 0;
  WideString m_text;
  std::int32_t m_separator = CssSeparator::kSpace;
  std::unique_ptr<CssValue> m_next;
};

// The resolution used for points and the font-size keywords (96 until set).
void SetCssDpi(int dpi);
int GetCssDpi();

// A double kept within the 32-bit range (NaN becomes 0).
std::int32_t SaturateToInt32(double value);
