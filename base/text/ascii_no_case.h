// ASCII comparison without regard to case, for protocol and markup names
// (header and parameter names, charset names, attribute values such as
// http-equiv, CSS keywords). Only A-Z and a-z are folded; every other
// character, ASCII or not, compares as it is.
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>

template <typename Char>
constexpr Char LowerAscii(Char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<Char>(c + ('a' - 'A')) : c;
}

// <0, 0 or >0 as `a` sorts before, with or after `b`, characters compared as
// unsigned values after folding.
template <typename A, typename B>
constexpr int CompareNoCaseAscii(std::basic_string_view<A> a, std::basic_string_view<B> b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    using UA = std::make_unsigned_t<A>;
    using UB = std::make_unsigned_t<B>;
    const char32_t x = static_cast<UA>(LowerAscii(a[i]));
    const char32_t y = static_cast<UB>(LowerAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

template <typename A, typename B>
constexpr bool EqualsNoCaseAscii(std::basic_string_view<A> a, std::basic_string_view<B> b) {
  return a.size() == b.size() && CompareNoCaseAscii(a, b) == 0;
}

constexpr bool EqualsNoCaseAscii(std::string_view a, std::string_view b) { return EqualsNoCaseAscii<char, char>(a, b); }
constexpr bool EqualsNoCaseAscii(std::u16string_view a, std::string_view b) {
  return EqualsNoCaseAscii<char16_t, char>(a, b);
}
constexpr int CompareNoCaseAscii(std::string_view a, std::string_view b) { return CompareNoCaseAscii<char, char>(a, b); }

// An ordering for maps and sets keyed by names whose case does not matter.
struct NoCaseAsciiLess {
  bool operator()(std::string_view a, std::string_view b) const { return CompareNoCaseAscii(a, b) < 0; }
};
