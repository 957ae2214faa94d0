// A long text for the pages of the program tests that fill a field.
#pragma once

#include <cstddef>
#include <string>

// `length` characters of "abcdefghij" over and over: letters that every
// encoding carries as they are. Two such texts begin alike, and end alike
// when their lengths differ by a multiple of ten.
inline std::string Pattern(std::size_t length) {
  std::string text;
  text.reserve(length);
  while (text.size() < length) text += "abcdefghij";
  text.resize(length);
  return text;
}
