// The characters that URL escaping and form encoding leave as they are:
// ASCII letters and digits and -_.!~*'(). Every other character or byte is
// written as %xx by whoever escapes it.
#pragma once

constexpr bool IsUrlUnreserved(char32_t c) {
  if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9')) return true;
  switch (c) {
    case U'-': case U'_': case U'.': case U'!': case U'~': case U'*': case U'\'': case U'(': case U')':
      return true;
    default:
      return false;
  }
}
