#include "testing/case_names.h"

namespace case_names {

void Append(std::string& text, std::string_view part) {
  text += ' ';
  text += part;
}

void Append(std::string& text, std::u16string_view part) {
  text += ' ';
  // Only ASCII letters and digits stay in a name; anything else separates.
  for (const char16_t c : part) text += c < 0x80 ? static_cast<char>(c) : ' ';
}

void Append(std::string& text, const char* part) { Append(text, std::string_view(part != nullptr ? part : "null")); }

void Append(std::string& text, const char16_t* part) {
  Append(text, part != nullptr ? std::u16string_view(part) : std::u16string_view(u"null"));
}

void Append(std::string& text, long long number) {
  const unsigned long long size = number < 0 ? 0ULL - static_cast<unsigned long long>(number) : number;
  Append(text, (number < 0 ? "minus " : "") + std::to_string(size));
}

std::string Clean(const std::string& text) {
  std::string name;
  bool gap = false;
  for (const char c : text) {
    if (!(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z')) {
      gap = true;
      continue;
    }
    if (gap && !name.empty()) name += '_';
    gap = false;
    name += c;
  }
  return name.empty() ? "Empty" : name;
}

}  // namespace case_names
