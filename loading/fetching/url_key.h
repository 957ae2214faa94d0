// The one text form of a URL under which the stack session sends it and the
// disk cache and the visited store file it, so that storing and looking up
// always agree.
#pragma once

#include <string>
#include <string_view>

// Escapes every byte outside the URL character set as "%" and two lower-case
// hexadecimal digits; letters, digits, "-_.!~*'()", ";/?:@&=+$," and an
// existing "%xx" escape stay. Escaping an escaped text changes nothing.
std::string EscapeUrl(std::string_view text);

// The escaped whole URL without fragment; a text that does not parse as an
// absolute URL is escaped as it stands, without its fragment.
std::string NormalizedUrlKey(std::string_view url);
