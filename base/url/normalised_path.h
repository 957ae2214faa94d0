// The path of an http URL as a server reads it to find what it serves, for
// comparing the paths of two addresses.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// `path` normalised (RFC 3986, 6.2.2): escapes of unreserved characters
// (letters, digits and "-._~") decoded and the hex digits of the other
// escapes in upper case, then empty and "." segments dropped and each ".."
// taking the segment before it away, never above the root; a final "/" goes
// with the empty segment after it. So /wap/%2E%2e/x and /w%61p//../x both
// give /x. None for a path that servers read in two ways: one that holds a
// backslash or an escaped "/" or "\", which some take for a separator and
// others for a character of the segment, and one with a segment that
// parameters (";x") make a dot segment or empty, which servers that cut
// them before they remove dot segments read otherwise than the others.
std::optional<std::string> NormalisedPath(std::string_view path);
