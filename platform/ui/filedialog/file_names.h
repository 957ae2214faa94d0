// Inside the platform layer: device folder paths, typed names and filter
// patterns for the file dialogs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::filedialog {

// A name the user may type for a file or folder: no separators, wildcards
// or control characters, not "." or "..", not empty.
bool IsPlainName(std::u16string_view name);

// A device folder path ("\", "\My Documents", with "\" or "/" between
// names) in the one form "\a\b"; nothing when a component is not a plain
// name (".." included).
std::optional<std::u16string> CanonicalFolder(std::u16string_view path);

std::u16string JoinPath(const std::u16string& folder, std::u16string_view name);
std::u16string ParentFolder(const std::u16string& folder);  // "\" stays "\"

// The patterns of each filter pair ("Text\0*.txt;*.log\0...\0\0"), in order.
std::vector<std::vector<std::u16string>> FilterPatterns(const char16_t* filter);
// "*" and "?" wildcards, without regard to case; "*.*" takes every name.
bool MatchesPattern(std::u16string_view name, std::u16string_view pattern);

// The name with "." + extension added when it has none ("report" ->
// "report.txt"); unchanged without an extension to add.
std::u16string WithDefaultExtension(std::u16string name, const char16_t* extension);
// Where the extension starts (after the last "."), or 0 when there is none.
std::size_t ExtensionOffset(std::u16string_view path);

}  // namespace platform::filedialog
