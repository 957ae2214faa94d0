// File dialog names: folders kept in one canonical form so that no typed or
// passed-in text can name anything outside the device tree.
#include "platform/ui/filedialog/file_names.h"

#include "platform/sys/wide_string.h"

namespace platform::filedialog {
namespace {

// Each mismatch after a star lets that star take one more character and retries the rest:
// "a.b.txt" against "*.txt" fails at "b" after the first dot, then matches from the second.
// Earlier stars need no retry.
bool MatchFrom(std::u16string_view name, std::u16string_view pattern) {
  // Iterative wildcard match with one back-tracking point for the last "*".
  std::size_t n = 0, p = 0, star = std::u16string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || ToLower16(pattern[p]) == ToLower16(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      resume = n;
    } else if (star != std::u16string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  // The name is used up, so what is left of the pattern may only be stars: "a" matches "a*" but
  // not "a?".
  return p == pattern.size();
}

}  // namespace

// JoinPath checks nothing, so a name has to pass here before it is joined to a folder.
bool IsPlainName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (char16_t c : name) {
    if (c < 0x20 || std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos) return false;
  }
  return true;
}

// Empty parts are dropped, so "/My Documents//Sub/" gives "\My Documents\Sub", a relative "Sub"
// gives "\Sub" and an empty path gives the root.
std::optional<std::u16string> CanonicalFolder(std::u16string_view path) {
  std::u16string folder;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of(u"\\/", start);
    if (end == std::u16string_view::npos) end = path.size();
    const std::u16string_view part = path.substr(start, end - start);
    if (!part.empty()) {
      // A ".." rejects the whole path instead of being resolved.
      if (!IsPlainName(part)) return std::nullopt;
      folder += u'\\';
      folder += part;
    }
    start = end + 1;
  }
  return folder.empty() ? u"\\" : folder;
}

std::u16string JoinPath(const std::u16string& folder, std::u16string_view name) {
  std::u16string path = folder;
  // The root already ends in a backslash; adding another would give "\\a.txt".
  if (path.empty() || path.back() != u'\\') path += u'\\';
  path += name;
  return path;
}

// Expects the canonical form: "\a\b" gives "\a", and "\a", whose only slash is at 0, gives the
// root.
std::u16string ParentFolder(const std::u16string& folder) {
  const std::size_t slash = folder.find_last_of(u'\\');
  if (slash == std::u16string::npos || slash == 0) return u"\\";
  return folder.substr(0, slash);
}

// A pair without patterns still gets an empty entry, because the caller indexes the result with
// nFilterIndex - 1.
std::vector<std::vector<std::u16string>> FilterPatterns(const char16_t* filter) {
  std::vector<std::vector<std::u16string>> pairs;
  if (!filter) return pairs;
  while (*filter) {
    const std::u16string_view text(filter);
    filter += text.size() + 1;
    const std::u16string_view spec(filter);
    // An empty pattern means the list's final null has been reached; stepping over it would read
    // past the list.
    filter += spec.size() + (spec.empty() ? 0 : 1);
    std::vector<std::u16string> patterns;
    std::size_t start = 0;
    while (start <= spec.size()) {
      std::size_t end = spec.find(u';', start);
      if (end == std::u16string_view::npos) end = spec.size();
      std::u16string_view one = spec.substr(start, end - start);
      while (!one.empty() && one.front() == u' ') one.remove_prefix(1);
      if (!one.empty()) patterns.emplace_back(one);
      start = end + 1;
    }
    pairs.push_back(std::move(patterns));
    if (spec.empty()) break;  // a text without its pattern ends the list
  }
  return pairs;
}

bool MatchesPattern(std::u16string_view name, std::u16string_view pattern) {
  // MatchFrom would demand a dot for "*.*", yet by Win32 custom it also takes "README".
  if (pattern == u"*.*" || pattern == u"*") return true;
  return MatchFrom(name, pattern);
}

std::u16string WithDefaultExtension(std::u16string name, const char16_t* extension) {
  // "new.bin" stays as it is; "report." counts as having no extension and becomes "report.txt"
  // without a second dot.
  if (!extension || !*extension || ExtensionOffset(name) != 0) return name;
  if (extension[0] == u'.') ++extension;
  if (name.empty() || name.back() != u'.') name += u'.';
  name += extension;
  return name;
}

std::size_t ExtensionOffset(std::u16string_view path) {
  const std::size_t dot = path.find_last_of(u'.');
  const std::size_t slash = path.find_last_of(u'\\');
  // A dot before the last slash belongs to a folder, so "\a.b\c" has no extension. A found offset
  // is at least 1, which leaves 0 free to mean none.
  if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash) ||
      dot + 1 == path.size()) {
    return 0;
  }
  return dot + 1;
}

}  // namespace platform::filedialog
