/*
 * Both directions follow the same steps: cut at the first NUL, turn away empty or oversized input,
 * settle the code page, convert. The default page and UTF-8 go through the platform's converters,
 * while other pages call the system twice, to measure and then to fill. The NarrowToWide overloads
 * that return a string end in the one that fills the caller's.
 */
#include "base/text/text_conversion.h"

#include "base/tables/element_tables.h"
#include "platform/sys/codepage.h"

namespace {

// Code page 0 is the system default; one the system does not know falls
// back to it.
UINT EffectiveCodePage(UINT codePage) {
  if (codePage == CP_ACP || codePage == CP_UTF8) return codePage;
  return IsValidCodePage(codePage) ? codePage : CP_ACP;
}

template <typename CharT>
std::basic_string_view<CharT> UpToNul(std::basic_string_view<CharT> text) {
  std::size_t end = text.find(CharT());
  return end == text.npos ? text : text.substr(0, end);
}

}  // namespace

WideString NarrowToWide(std::string_view text, UINT codePage, bool decodeEntities) {
  WideString wide;
  NarrowToWide(text, codePage, decodeEntities, wide);
  return wide;
}

void NarrowToWide(std::string_view text, UINT codePage, bool decodeEntities, WideString& wide) {
  wide.clear();
  text = UpToNul(text);
  // The system calls below take lengths as int, so the size must fit one.
  if (text.empty() || text.size() > INT32_MAX - 1) return;
  UINT cp = EffectiveCodePage(codePage);
  if (cp == CP_ACP || cp == CP_UTF8) {
    // What the system's UTF-8 conversion does, in one pass instead of two.
    platform::ToWide(text, wide);
  } else {
    int length = static_cast<int>(text.size());
    int needed = MultiByteToWideChar(cp, 0, text.data(), length, nullptr, 0);
    if (needed <= 0) return;
    wide.assign(static_cast<std::size_t>(needed), u'\0');
    // A count other than the measured one means failure, and the partly filled text is dropped.
    if (MultiByteToWideChar(cp, 0, text.data(), length, wide.data(), needed) != needed) {
      wide.clear();
      return;
    }
  }
  if (decodeEntities) DecodeEntities(wide);
  // Cuts again at a NUL, since conversion or decoding may have put one into the wide text.
  wide.resize(UpToNul(WideStringView(wide)).size());
}

WideString NarrowToWide(const char* text, UINT codePage, bool decodeEntities) {
  return NarrowToWide(std::string_view(text == nullptr ? "" : text), codePage, decodeEntities);
}

std::string WideToNarrow(WideStringView text, UINT codePage) {
  text = UpToNul(text);
  // Even at four bytes a unit, the narrow length still fits an int.
  if (text.empty() || text.size() > INT32_MAX / 4) return std::string();
  UINT cp = EffectiveCodePage(codePage);
  // What the system's UTF-8 conversion does, in one pass instead of two.
  if (cp == CP_ACP || cp == CP_UTF8) return platform::ToUtf8(text);
  int length = static_cast<int>(text.size());
  int needed = WideCharToMultiByte(cp, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return std::string();
  std::string narrow(static_cast<std::size_t>(needed), '\0');
  if (WideCharToMultiByte(cp, 0, text.data(), length, narrow.data(), needed, nullptr, nullptr) !=
      needed) {
    return std::string();
  }
  return narrow;
}
