/*
 * Edits wide strings in place, from front to back.
 */
#include "base/text/text_conversion.h"

bool ReplaceAll(WideString& text, WideStringView what, WideStringView by) {
  if (what.empty()) return false;
  bool replaced = false;
  std::size_t at = text.find(what.data(), 0, what.size());
  while (at != WideString::npos) {
    text.replace(at, what.size(), by.data(), by.size());
    replaced = true;
    // Skipping the inserted text ends the loop even when `by` contains `what`: a to aa makes "aa"
    // "aaaa".
    at = text.find(what.data(), at + by.size(), what.size());
  }
  return replaced;
}

void CollapseWhitespace(WideString& text, bool stripLeading) {
  std::size_t out = 0;
  bool previousSpace = stripLeading;
  for (char16_t c : text) {
    if (c >= 9 && c <= 13) c = u' ';
    if (c == u' ' && previousSpace) continue;
    previousSpace = c == u' ';
    // `out` never passes the unit being read, so no unread unit is overwritten.
    text[out++] = c;
  }
  text.resize(out);
}
