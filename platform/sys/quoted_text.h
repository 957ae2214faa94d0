// Text written on one line between double quotes, as the registry file and
// the command-line tools print it: a quote or backslash gets a backslash
// before it, a control character (and DEL) becomes \xNN.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string QuoteText(std::string_view bytes);

}  // namespace platform
