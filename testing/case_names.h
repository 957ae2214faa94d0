// Names for the cases of parameterised tests. CTest lists every case by its
// test and this name (Suite.Test/Name), so the name must stay the same from
// one run to the next and tell the case from the others: the case's own name,
// or the inputs that set it apart, made into a name of ASCII letters, digits
// and single '_' between them.
//
//   INSTANTIATE_TEST_SUITE_P(Hosts, BypassTest, testing::ValuesIn(kBypassCases),
//                            [](const auto& info) { return CaseName(info.param.host); });
//
// Parts are texts (narrow or UTF-16; a null pointer reads "null"), numbers (a
// negative one reads "minus_<n>") and lists of either; a yes-or-no part is
// given as a word ("decoded"). A name with nothing left in it is "Empty".
// Where the inputs differ only in punctuation, the case's index goes first.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace case_names {

void Append(std::string& text, std::string_view part);
void Append(std::string& text, std::u16string_view part);
void Append(std::string& text, const char* part);
void Append(std::string& text, const char16_t* part);
void Append(std::string& text, long long number);

template <typename Number, typename = std::enable_if_t<std::is_integral_v<Number> && !std::is_same_v<Number, bool>>>
void Append(std::string& text, Number number) {
  Append(text, static_cast<long long>(number));
}

template <typename Part>
void Append(std::string& text, const std::vector<Part>& parts) {
  for (const Part& part : parts) Append(text, part);
}

std::string Clean(const std::string& text);

}  // namespace case_names

template <typename... Parts>
std::string CaseName(const Parts&... parts) {
  std::string text;
  (case_names::Append(text, parts), ...);
  return case_names::Clean(text);
}

// The name generator for cases that carry their name in a `name` field.
struct NameField {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return CaseName(info.param.name);
  }
};
