// Look-ups in response header texts (lines separated by CR LF, names
// compared without regard to case).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The value of the first header `name` at or after `from`; `end` receives
// the position after the value so the next call finds the next header of
// that name. An empty value counts as not found.
std::optional<std::string> FindHeaderValue(std::string_view headers, std::string_view name, std::size_t from = 0,
                                           std::size_t* end = nullptr);
// The value of `name=` anywhere in a header value, up to ";" (quotes kept).
std::optional<std::string> FindHeaderParameter(std::string_view value, std::string_view name);
// The three digits after "HTTP/x.y "; 0 without a status line.
int ParseStatusLine(std::string_view headers);
// The comma-separated tokens of a Cache-Control value include `token` (any case).
bool HasDirective(std::string_view value, std::string_view token);
// The header text without every line of the named header (any case) and
// the lines that continue them.
std::string WithoutHeader(std::string_view headers, std::string_view name);
// A delta-seconds text such as a max-age value (blanks, a sign, then
// digits; no digits read as 0), held at the ends of the 64-bit range.
std::int64_t ParseDeltaSeconds(std::string_view text);
// `now` plus `seconds`, held at the ends of the 64-bit range instead of
// overflowing: a server's huge max-age means "as late as can be".
std::int64_t AddSeconds(std::int64_t now, std::int64_t seconds);
