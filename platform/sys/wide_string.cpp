// The wide string's allocator and locale-free UTF-16 helpers.
#include <loki/SmallObj.h>

#include <clocale>
#include <cwctype>
#include <mutex>

#include "platform/sys/wide_string.h"

namespace platform {
namespace {

// Never destroyed, so strings in static objects may still be freed while the
// program exits. Loki's allocator does not lock by itself when called
// directly, so every call goes through PoolLock(); that lock also guards the
// singleton's creation.
using Pool = Loki::AllocatorSingleton<Loki::SingleThreaded, 4096, 256, 4, Loki::NoDestroy>;

std::mutex& PoolLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

// Character classes come from one fixed locale object, never from the
// process locale, so a user's LANG cannot change how text is compared.
locale_t CharacterLocale() {
  static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

}  // namespace

void* SmallObjectAllocate(std::size_t bytes) {
  std::lock_guard guard(PoolLock());
  void* p = Pool::Instance().Allocate(bytes, true);
  if (!p) throw std::bad_alloc();
  return p;
}

void SmallObjectDeallocate(void* pointer, std::size_t bytes) noexcept {
  if (!pointer) return;
  std::lock_guard guard(PoolLock());
  Pool::Instance().Deallocate(pointer, bytes);
}

bool IsSpace16(char16_t c) {
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  locale_t l = CharacterLocale();
  return !IsSurrogate(c) && l && iswspace_l(static_cast<wint_t>(c), l);
}

bool IsDigit16(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsAlpha16(char16_t c) {
  if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  locale_t l = CharacterLocale();
  return !IsSurrogate(c) && l && iswalpha_l(static_cast<wint_t>(c), l);
}

bool IsAlnum16(char16_t c) { return IsDigit16(c) || IsAlpha16(c); }

bool IsUpper16(char16_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  locale_t l = CharacterLocale();
  return !IsSurrogate(c) && l && iswupper_l(static_cast<wint_t>(c), l);
}

bool IsLower16(char16_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z';
  locale_t l = CharacterLocale();
  return !IsSurrogate(c) && l && iswlower_l(static_cast<wint_t>(c), l);
}

bool IsPunct16(char16_t c) {
  if (c < 0x80) return c > ' ' && c < 0x7F && !IsAlnum16(c);
  locale_t l = CharacterLocale();
  return !IsSurrogate(c) && l && iswpunct_l(static_cast<wint_t>(c), l);
}

bool IsCntrl16(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

char16_t ToLower16(char16_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c + 32) : c;
  locale_t l = CharacterLocale();
  if (IsSurrogate(c) || !l) return c;
  wint_t lower = towlower_l(static_cast<wint_t>(c), l);
  return lower <= 0xFFFF ? static_cast<char16_t>(lower) : c;
}

char16_t ToUpper16(char16_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? static_cast<char16_t>(c - 32) : c;
  locale_t l = CharacterLocale();
  if (IsSurrogate(c) || !l) return c;
  wint_t upper = towupper_l(static_cast<wint_t>(c), l);
  return upper <= 0xFFFF ? static_cast<char16_t>(upper) : c;
}

int CompareNoCase16(WideStringView a, WideStringView b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    char16_t x = ToLower16(a[i]), y = ToLower16(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool EqualsNoCase16(WideStringView a, WideStringView b) {
  return a.size() == b.size() && CompareNoCase16(a, b) == 0;
}

WideString ToWide(std::string_view s) {
  WideString out;
  ToWide(s, out);
  return out;
}

void ToWide(std::string_view s, WideString& out) {
  // Every byte gives at most one UTF-16 unit (four give two): the text
  // fits in as many units as it has bytes.
  out.resize(s.size());
  char16_t* to = out.data();
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      *to++ = c;
      i += 1;
      continue;
    }
    unsigned cp = 0xFFFD;
    std::size_t extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
    if (extra <= 3 && i + extra < s.size()) {
      unsigned value = c & (0x3F >> extra);
      bool good = true;
      for (std::size_t k = 1; k <= extra; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) {
          good = false;
          break;
        }
        value = (value << 6) | (d & 0x3F);
      }
      static const unsigned kMinimum[] = {0, 0x80, 0x800, 0x10000};
      if (good && value >= kMinimum[extra] && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF)) {
        cp = value;
        i += extra + 1;
      } else {
        i += 1;  // one bad byte becomes one replacement character
      }
    } else {
      i += 1;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      *to++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *to++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      *to++ = static_cast<char16_t>(cp);
    }
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
}

std::string ToUtf8(WideStringView text) {
  std::size_t ascii = 0;
  while (ascii < text.size() && text[ascii] < 0x80) ++ascii;
  // Most texts are ASCII: one byte a unit, with no room checked for each.
  std::string out(ascii, '\0');
  for (std::size_t i = 0; i < ascii; ++i) out[i] = static_cast<char>(text[i]);
  if (ascii == text.size()) return out;
  out.reserve(text.size() + (text.size() - ascii) * 2);
  for (std::size_t i = ascii; i < text.size(); ++i) {
    unsigned cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

}  // namespace platform
