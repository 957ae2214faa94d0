// The browser's wide string: UTF-16 text whose storage comes from Loki's
// small-object allocator (chunks of 4096 bytes, objects up to 256 bytes,
// 4-byte alignment), locked so that every thread may use it.
#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <string_view>

namespace platform {

void* SmallObjectAllocate(std::size_t bytes);
void SmallObjectDeallocate(void* pointer, std::size_t bytes) noexcept;

template <typename T>
struct SmallObjectAllocator {
  using value_type = T;
  SmallObjectAllocator() noexcept = default;
  template <typename U>
  SmallObjectAllocator(const SmallObjectAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(SmallObjectAllocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { SmallObjectDeallocate(p, n * sizeof(T)); }
  template <typename U>
  bool operator==(const SmallObjectAllocator<U>&) const noexcept { return true; }
};

}  // namespace platform

using WideString = std::basic_string<char16_t, std::char_traits<char16_t>, platform::SmallObjectAllocator<char16_t>>;
using WideStringView = std::u16string_view;

// UTF-16 character classes and case mapping that do not depend on the
// process locale (the device's rules: Latin-1, Latin Extended, Greek,
// Cyrillic and the full-width Latin letters have case).
namespace platform {
bool IsSpace16(char16_t c);
bool IsDigit16(char16_t c);
bool IsAlpha16(char16_t c);
bool IsAlnum16(char16_t c);
bool IsUpper16(char16_t c);
bool IsLower16(char16_t c);
// Printable characters that are neither letters, digits nor spaces.
bool IsPunct16(char16_t c);
// The control characters (C0, DEL and C1: U+0000-U+001F, U+007F-U+009F),
// tab, CR and LF among them; spaces are not control characters.
bool IsCntrl16(char16_t c);
char16_t ToLower16(char16_t c);
char16_t ToUpper16(char16_t c);
int CompareNoCase16(WideStringView a, WideStringView b);  // <0, 0, >0
bool EqualsNoCase16(WideStringView a, WideStringView b);
WideString ToWide(std::string_view utf8);      // UTF-8 -> UTF-16 (invalid bytes become U+FFFD)
void ToWide(std::string_view utf8, WideString& out);  // the same into out, keeping its room
std::string ToUtf8(WideStringView text);       // UTF-16 -> UTF-8 (lone surrogates become U+FFFD)
}  // namespace platform
