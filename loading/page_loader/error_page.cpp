#include "loading/page_loader/error_page.h"

#include "base/text/resource_string.h"
#include "base/text/text_conversion.h"
#include "stack/wps.h"

namespace {

struct ErrorString {
  std::int32_t code;
  unsigned stringId;
};

// Failure codes of the stack and the loader, and the message shown for each.
constexpr ErrorString kErrorStrings[] = {
    {19, 9},  {23, 408}, {-3, 11},  {-6, 12},  {-7, 10},  {-8, 8},
    {-9, 13}, {-10, 1038}, {-11, 1036}, {-12, 1037}, {-13, 1040}, {-14, 1039},
    {kErrorPageReopensItself, 1041}, {kErrorUnreadableAddress, 1072}, {kErrorFileFromNetwork, 1073},
    // The named failures of the stack: a server or gateway past one of its bounds.
    {kWpsErrorHeadTooLarge, 1060}, {kWpsErrorBodyTooLarge, 1061}, {kWpsErrorDecodedTooLarge, 1062},
    {kWpsErrorHeadTimeout, 1063}, {kWpsErrorResponseTimeout, 1064}, {kWpsErrorBadStatus, 1065},
    {kWpsErrorCertificate, 1066}, {kWpsErrorReplyCut, 1067}, {kWpsErrorUndecodable, 1071},
    // The gateway's own failures, which name it.
    {kWpsErrorGatewayTimeout, 1068}, {kWpsErrorGatewayRefused, 1069}, {kWpsErrorGatewayGarbled, 1070},
};

bool HasReasonPhrase(std::int32_t status) {
  return (status >= 200 && status <= 206) || (status >= 300 && status <= 305) || status == 307 ||
         (status >= 400 && status <= 417) || (status >= 500 && status <= 505);
}

std::string ResourceText(unsigned id) {
  LPCWSTR text = LoadResourceString(id);
  return text != nullptr ? WideToNarrow(WideStringView(reinterpret_cast<const char16_t*>(text)), 0) : std::string();
}

// Expands %s and %d in turn with the given texts (already in their final
// form); "%%" gives "%". The template comes from the program's resources.
std::string Expand(const std::string& pattern, std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(pattern.size() + 256);
  auto next = values.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '%' && i + 1 < pattern.size()) {
      const char kind = pattern[i + 1];
      if (kind == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (kind == 's' || kind == 'd') {
        if (next != values.end()) out += *next++;
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

// The first `count` characters of UTF-8 text, never splitting a character.
std::string_view CutCharacters(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t seen = 0; i < text.size() && seen < count; ++seen) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return text.substr(0, i);
}

}  // namespace

std::string EscapeMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c; break;
    }
  }
  return out;
}

std::string ErrorMessage(std::int32_t errorCode, std::int32_t status, std::string_view gateway) {
  if (errorCode == 0) return ResourceText(HasReasonPhrase(status) ? static_cast<unsigned>(status) : kStringUnknownStatus);
  for (const ErrorString& row : kErrorStrings) {
    if (row.code == errorCode) return Expand(ResourceText(row.stringId), {gateway});
  }
  return "Cannot retrieve.";
}

std::string BuildErrorPage(std::string_view url, std::int32_t errorCode, std::int32_t status, bool makePage,
                           std::string_view gateway) {
  const std::string message = ErrorMessage(errorCode, status, gateway);
  if (!makePage) return message;
  // A time-out of the stack reads as the HTTP status it stands for.
  std::int32_t number = errorCode;
  bool httpPage = errorCode == 0;
  if (errorCode == 0) {
    number = status;
  } else if (errorCode == 23) {
    number = 408;
    httpPage = true;
  }
  const std::string pattern = ResourceText(httpPage ? kStringHttpErrorPage : kStringNetworkErrorPage);
  const std::string whole = EscapeMarkup(url);
  const std::string cut = EscapeMarkup(CutCharacters(url, 100));
  const std::string numberText = std::to_string(number);
  return Expand(pattern, {cut, whole, numberText, EscapeMarkup(message), numberText, whole});
}

const char kPicturePage[] =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE html PUBLIC \"-//WAPFORUM//DTD XHTML Mobile 1.0//EN\"\n"
    "    \"http://www.wapforum.org/DTD/xhtml-mobile10.dtd\">\n"
    "<html>\n"
    "\t<body>\n"
    "\t\t<p>\n"
    "\t\t\t<img src=\"\"/>\n"
    "\t\t</p>\n"
    "\t</body>\n"
    "</html>\n";
