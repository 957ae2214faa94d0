/*
 * Builds the style sheet as one string from the settings handed in, without keeping state between
 * calls. Numbers pass through a clamp or Colour and are plain ASCII, while the font name, the one
 * free text, goes through QuotedCssText. The rules are then joined in a fixed order.
 */
#include "shell/settings/user_style_sheet.h"

#include <algorithm>
#include <cstdio>

#include "base/text/text_conversion.h"
#include "loading/settings/settings_store.h"

namespace {

// "#rrggbb" from a colour with red in the low byte.
std::string Colour(std::int32_t value) {
  // Unsigned, so that the shifts are plain for negative values too; the top byte is dropped.
  // 0x123456 gives "#563412".
  const auto bits = static_cast<std::uint32_t>(value);
  // Room for the #, six digits and the terminator.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", bits & 0xFF, (bits >> 8) & 0xFF, (bits >> 16) & 0xFF);
  return text;
}

// The contents of a double-quoted CSS string: quotes and backslashes
// escaped, and control characters as hexadecimal escapes, so that no font
// name ends the string or the rule early.
WideString QuotedCssText(WideStringView text) {
  WideString out;
  for (char16_t c : text) {
    if (c == u'"' || c == u'\\') {
      out += u'\\';
      out += c;
    } else if (platform::IsCntrl16(c)) {
      char escape[8];
      // The space ends the escape, so a following letter or digit is not read into the number.
      std::snprintf(escape, sizeof escape, "\\%x ", static_cast<unsigned>(c));
      for (const char* p = escape; *p != 0; ++p) out += static_cast<char16_t>(*p);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

WideString FormatUserStyleSheet(const SettingsStore& settings) {
  // Clamped here and not where it is stored, so an odd value from the registry cannot spoil the
  // page.
  const std::int32_t size =
      std::clamp(settings.GetInt(kSettingFontSize), kMinUserFontSize, kMaxUserFontSize);
  const std::string points = std::to_string(size) + "pt";
  const char* font = settings.GetString(kSettingFont);
  const WideString name = QuotedCssText(NarrowToWide(font != nullptr ? font : "", 0));
  const std::string background = Colour(settings.GetInt(kSettingBackgroundColor));
  const std::string text = Colour(settings.GetInt(kSettingFontColor));
  const std::string link = Colour(settings.GetInt(kSettingLinkColor));
  const std::string visited = Colour(settings.GetInt(kSettingVisitedLinkColor));
  const std::string focus = Colour(settings.GetInt(kSettingLinkFocusColor));
  const std::string focusBackground = Colour(settings.GetInt(kSettingLinkFocusBackgroundColor));

  // Widens character by character, which is right only for ASCII; the font name is therefore added
  // on its own.
  auto wide = [](const std::string& ascii) { return WideString(ascii.begin(), ascii.end()); };
  WideString sheet;
  sheet += wide("\t\tbody,card{background-color:" + background + ";color:" + text + ";font-family:\"");
  sheet += name;
  sheet += wide("\";font-size:" + points + ";}\n");
  sheet += wide("\t\t:link{color:" + link + ";}\n");
  sheet += wide("\t\t:visited{color:" + visited + ";}\n");
  sheet += wide("\t\ta:focus,anchor:focus{color:" + focus + ";background-color:" + focusBackground + ";}\n");
  sheet += wide("\t\timg:focus, area{border-color:" + focusBackground + ";}\n");
  sheet += wide(
      "\t\taddress,blockquote,body,card,dd,div,dl,dt,fieldset,form,h1,h2,h3,h4,h5,h6,object,ol,p,ul,hr,pre"
      "{display:block;font-size:" + points + ";}\n\t\t");
  return sheet;
}
