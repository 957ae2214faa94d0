// Code page conversions through iconv; UTF-8 (code page 0 and 65001) is
// converted directly.
#include "platform/sys/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/sys/wide_string.h"

namespace {

struct CodePageName {
  UINT codePage;
  const char* iconvName;
};

// Windows code page numbers and the iconv names of the same encodings.
constexpr CodePageName kCodePages[] = {
    {37, "IBM037"},        {437, "CP437"},         {500, "IBM500"},        {737, "CP737"},
    {775, "CP775"},        {850, "CP850"},         {852, "CP852"},         {855, "CP855"},
    {857, "CP857"},        {860, "CP860"},         {861, "CP861"},         {862, "CP862"},
    {863, "CP863"},        {864, "CP864"},         {865, "CP865"},         {866, "CP866"},
    {869, "CP869"},        {874, "CP874"},         {875, "CP875"},         {932, "CP932"},
    {936, "CP936"},        {949, "CP949"},         {950, "CP950"},         {1026, "IBM1026"},
    {1200, "UTF-16LE"},    {1201, "UTF-16BE"},     {1250, "CP1250"},       {1251, "CP1251"},
    {1252, "CP1252"},      {1253, "CP1253"},       {1254, "CP1254"},       {1255, "CP1255"},
    {1256, "CP1256"},      {1257, "CP1257"},       {1258, "CP1258"},       {1361, "JOHAB"},
    {10000, "MACINTOSH"},  {10007, "MAC-CYRILLIC"}, {12000, "UTF-32LE"},   {12001, "UTF-32BE"},
    {20127, "ASCII"},      {20866, "KOI8-R"},      {20932, "EUC-JP"},      {21866, "KOI8-U"},
    {28591, "ISO-8859-1"}, {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"},
    {28595, "ISO-8859-5"}, {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"},
    {28599, "ISO-8859-9"}, {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"}, {38598, "ISO-8859-8"},
    {50220, "ISO-2022-JP"}, {50221, "ISO-2022-JP"}, {50222, "ISO-2022-JP"}, {50225, "ISO-2022-KR"},
    {51932, "EUC-JP"},     {51936, "EUC-CN"},      {51949, "EUC-KR"},      {54936, "GB18030"},
    {65000, "UTF-7"},
};

bool IsUtf8(UINT codePage) { return codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_UTF8; }

const char* IconvName(UINT codePage) {
  for (const CodePageName& entry : kCodePages)
    if (entry.codePage == codePage) return entry.iconvName;
  return nullptr;
}

class Converter {
 public:
  Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return handle_; }

 private:
  iconv_t handle_;
};

// Copies the converted units out, or only counts them for a size of 0.
template <typename Unit, typename Text>
int Deliver(const Text& text, Unit* target, int targetLength) {
  if (text.size() > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int length = static_cast<int>(text.size());
  if (targetLength == 0) return length;
  if (!target || length > targetLength) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(target, text.data(), text.size() * sizeof(Unit));
  return length;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength, LPWSTR target,
                        int targetLength) {
  if (!source || sourceLength < -1 || sourceLength == 0 || targetLength < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::size_t length = sourceLength == -1 ? std::strlen(source) + 1 : static_cast<std::size_t>(sourceLength);
  const bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
  std::u16string out;
  if (IsUtf8(codePage)) {
    WideString wide = platform::ToWide(std::string_view(source, length));
    if (strict && platform::ToUtf8(wide) != std::string_view(source, length)) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
    out.assign(wide.begin(), wide.end());
    return Deliver(out, target, targetLength);
  }
  const char* name = IconvName(codePage);
  Converter converter("UTF-16LE", name ? name : "");
  if (!name || !converter.ok()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  char* in = const_cast<char*>(source);
  std::size_t inLeft = length;
  char16_t buffer[1024];
  while (inLeft > 0) {
    char* outPtr = reinterpret_cast<char*>(buffer);
    std::size_t outLeft = sizeof buffer;
    std::size_t result = iconv(converter.get(), &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, (sizeof buffer - outLeft) / sizeof(char16_t));
    if (result != static_cast<std::size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    if (strict) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
    // An invalid or cut-off sequence: one byte becomes U+FFFD and decoding goes on.
    out.push_back(u'\uFFFD');
    ++in;
    --inLeft;
    iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
  }
  return Deliver(out, target, targetLength);
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR source, int sourceLength, LPSTR target,
                        int targetLength, LPCSTR defaultChar, BOOL* usedDefaultChar) {
  if (!source || sourceLength < -1 || sourceLength == 0 || targetLength < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::size_t length = sourceLength == -1 ? std::char_traits<char16_t>::length(source) + 1
                                          : static_cast<std::size_t>(sourceLength);
  if (usedDefaultChar) *usedDefaultChar = FALSE;
  if (IsUtf8(codePage)) return Deliver(platform::ToUtf8(std::u16string_view(source, length)), target, targetLength);

  const char* name = IconvName(codePage);
  Converter converter(name ? name : "", "UTF-16LE");
  if (!name || !converter.ok()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::string replacement = defaultChar && *defaultChar ? std::string(defaultChar, 1) : std::string("?");
  std::string out;
  char* in = reinterpret_cast<char*>(const_cast<char16_t*>(source));
  std::size_t inLeft = length * sizeof(char16_t);
  char buffer[4096];
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    std::size_t result = iconv(converter.get(), &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, sizeof buffer - outLeft);
    if (result != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // A character the code page cannot hold (or a lone surrogate) becomes the default character.
    out += replacement;
    if (usedDefaultChar) *usedDefaultChar = TRUE;
    char16_t unit = *reinterpret_cast<const char16_t*>(in);
    std::size_t skip = (unit >= 0xD800 && unit <= 0xDBFF && inLeft >= 4) ? 4 : 2;
    skip = skip > inLeft ? inLeft : skip;
    in += skip;
    inLeft -= skip;
    iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
  }
  // Stateful encodings (ISO-2022) end with a shift back to ASCII.
  char* outPtr = buffer;
  std::size_t outLeft = sizeof buffer;
  iconv(converter.get(), nullptr, nullptr, &outPtr, &outLeft);
  out.append(buffer, sizeof buffer - outLeft);
  return Deliver(out, target, targetLength);
}

BOOL IsValidCodePage(UINT codePage) {
  if (IsUtf8(codePage)) return TRUE;
  const char* name = IconvName(codePage);
  if (!name) return FALSE;
  Converter converter("UTF-16LE", name);
  return converter.ok();
}

UINT GetACP() { return CP_UTF8; }
