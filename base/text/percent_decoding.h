// Percent-decoding as a search for a text in an address or a form body needs
// it: every "%xx" (either case of the digits) read as the byte it stands
// for, anything else as it stands, and where each decoded byte came from.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The value of a hexadecimal digit of either case, -1 for another character.
int HexDigitValue(char c);

// `bytes` decoded. With `from` given, it receives for each decoded byte the
// offset in `bytes` at which its source begins, and last the size of `bytes`,
// so that decoded bytes [i, j) came from [from[i], from[j]).
std::string PercentDecoded(std::string_view bytes, std::vector<std::size_t>* from = nullptr);
