// The text an up-down control writes into its buddy window and reads back:
// decimal with optional thousands separators, or hexadecimal "0x" numbers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// base 10 (with "," between thousands when thousands is set) or 16.
std::u16string FormatUpDownNumber(int value, int base, bool thousands);

// Accepts surrounding blanks, a sign (base 10) and "," separators (base 10)
// or a "0x" prefix (base 16). No value for any other text or an overflow.
std::optional<int> ParseUpDownNumber(std::u16string_view text, int base);

}  // namespace platform
