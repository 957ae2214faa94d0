/*
 * Turns a list type and an item number into marker text. Numbers a roman or letter style can't
 * show fall back to decimal, the one form that ends in a dot.
 */
#include "render/list_marker.h"

#include <string>

#include "base/text/text_conversion.h"

namespace {

struct RomanRow {
  std::int32_t value;
  const char16_t* text;
};

// Must stay in descending order with the subtractive pairs included, because ToRoman takes the
// largest value that fits: 1994 gives m, cm, xc, iv.
constexpr RomanRow kRoman[] = {{1000, u"m"}, {900, u"cm"}, {500, u"d"}, {400, u"cd"}, {100, u"c"},
                               {90, u"xc"},  {50, u"l"},   {40, u"xl"}, {10, u"x"},   {9, u"ix"},
                               {5, u"v"},    {4, u"iv"},   {1, u"i"}};

WideString Decimal(std::int32_t number) { return NarrowToWide(std::to_string(number) + "."); }

}  // namespace

WideString ToRoman(std::int32_t n, bool upper) {
  WideString text;
  for (const RomanRow& row : kRoman) {
    while (n >= row.value) {
      text += row.text;
      n -= row.value;
    }
  }
  if (upper) {
    for (char16_t& c : text) c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return text;
}

bool MarkerText(int type, std::int32_t number, WideString& text) {
  switch (type) {
    case ListStyle::kDecimal:
      text = Decimal(number);
      return true;
    case ListStyle::kLowerRoman:
    case ListStyle::kUpperRoman:
      // The upper bound also limits the length, since ToRoman adds one m per thousand.
      text = number >= 1 && number <= kMaxRoman ? ToRoman(number, type == ListStyle::kUpperRoman) : Decimal(number);
      return true;
    case ListStyle::kLowerAlpha:
    case ListStyle::kUpperAlpha:
      // Below 1 the remainder could be negative and give a character before the first letter.
      if (number < 1) {
        text = Decimal(number);
      } else {
        const char16_t first = type == ListStyle::kUpperAlpha ? u'A' : u'a';
        // Letters wrap after 26: 28 gives (28 - 1) % 26 = 1, which is b.
        text = WideString(1, static_cast<char16_t>(first + (number - 1) % 26));
      }
      return true;
    default:
      return false;
  }
}
