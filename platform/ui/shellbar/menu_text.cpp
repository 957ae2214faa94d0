// The MENU resource text format (see menus.h): parsing into menu handles,
// and LoadMenuW over the program's resources.
#include <optional>
#include <vector>

#include "platform/sys/codepage.h"
#include "platform/ui/shellbar/menus.h"

namespace platform {
namespace {

// Turns MENU resource text into a tree of menu handles, one line at a time, and fetches that text
// from the program's resources for LoadMenuW. ParseMenuText cuts the text into lines and hands
// them to ParseLine, which pulls words and quoted texts out of a LineReader and adds entries to
// the menu on top of a stack of open menus. The outer menu stays at the bottom of that stack. A
// pop-up is hung in its parent before its own items are read, so destroying the outer menu after a
// fault takes the whole tree with it.
constexpr int kMaxDepth = 8;

// Consumes one line from the front. The words it hands out are views into the caller's text and
// live no longer than that text.
class LineReader {
 public:
  explicit LineReader(std::string_view line) : rest_(line) {}

  void SkipBlanks() {
    while (!rest_.empty() && (rest_.front() == ' ' || rest_.front() == '\t')) rest_.remove_prefix(1);
  }
  bool AtEnd() {
    SkipBlanks();
    return rest_.empty();
  }
  // A run of characters up to the next blank.
  std::string_view Word() {
    // Answers an empty view at the end of the line. Only blanks end a word, so in `item 5"Home"`
    // the id word is `5"Home"`, which ParseId refuses.
    SkipBlanks();
    std::size_t n = 0;
    while (n < rest_.size() && rest_[n] != ' ' && rest_[n] != '\t') ++n;
    std::string_view word = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return word;
  }
  bool Quoted(std::u16string& text, std::string& error) {
    SkipBlanks();
    if (rest_.empty() || rest_.front() != '"') {
      error = "expected a text in double quotes";
      return false;
    }
    rest_.remove_prefix(1);
    std::string bytes;
    for (;;) {
      if (rest_.empty()) {
        error = "text has no closing quote";
        return false;
      }
      char c = rest_.front();
      rest_.remove_prefix(1);
      // An escaped quote does not get here, because the backslash branch below takes the character
      // after it as well.
      if (c == '"') break;
      if (c == '\\') {
        if (rest_.empty()) {
          error = "text has no closing quote";
          return false;
        }
        const char escaped = rest_.front();
        rest_.remove_prefix(1);
        if (escaped == 't') c = '\t';
        else if (escaped == '"' || escaped == '\\') c = escaped;
        else {
          error = std::string("unknown escape \\") + escaped;
          return false;
        }
      }
      bytes.push_back(c);
    }
    return Utf8(bytes, text, error);
  }

 private:
  static bool Utf8(const std::string& bytes, std::u16string& text, std::string& error) {
    text.clear();
    // MultiByteToWideChar answers 0 for empty input, which the length test below would take for
    // bad UTF-8; an empty text is allowed.
    if (bytes.empty()) return true;
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), nullptr, 0);
    if (length <= 0) {
      error = "text is not valid UTF-8";
      return false;
    }
    text.resize(std::size_t(length));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), text.data(), length);
    return true;
  }

  std::string_view rest_;
};

std::optional<UINT> ParseId(std::string_view word) {
  // Five digits keep `value` at 99999 or less, so it cannot overflow, and the range test below
  // then turns away 70000. Leading zeros count as digits: 00042 is 42, but 000042 is refused.
  if (word.empty() || word.size() > 5) return std::nullopt;
  UINT value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + UINT(c - '0');
  }
  if (value == 0 || value > 65535) return std::nullopt;
  return value;
}

// Reads the item flags after the text into MF_ bits.
bool ParseFlags(LineReader& line, bool allowCheck, UINT& flags, std::string& error) {
  while (!line.AtEnd()) {
    const std::string_view word = line.Word();
    if (word == "grayed") flags |= MF_GRAYED;
    else if (allowCheck && word == "checked") flags |= MF_CHECKED;
    else if (allowCheck && word == "radio") flags |= MFT_RADIOCHECK;
    else {
      error = "unknown flag '" + std::string(word) + "'";
      return false;
    }
  }
  return true;
}

struct Open {
  HMENU menu;
  int line;
};

// Goes through InsertMenuItemW because the radio mark is an item type, which AppendMenuW's flags
// do not carry into the item.
bool AddItem(HMENU menu, UINT flags, UINT_PTR idOrPopup, const std::u16string& text) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_TYPE | MIIM_STATE | ((flags & MF_POPUP) ? MIIM_SUBMENU : MIIM_ID);
  info.fType = flags & MFT_RADIOCHECK;
  info.fState = ((flags & MF_GRAYED) ? MFS_GRAYED : 0) | (flags & MF_CHECKED);
  if (flags & MF_POPUP) info.hSubMenu = reinterpret_cast<HMENU>(idOrPopup);
  else info.wID = UINT(idOrPopup);
  info.dwTypeData = const_cast<LPWSTR>(text.c_str());
  return InsertMenuItemW(menu, UINT(GetMenuItemCount(menu)), TRUE, &info) != 0;
}

// One line into the menu under construction; false with `error` on a fault.
bool ParseLine(std::string_view text, int number, std::vector<Open>& open, std::string& error) {
  LineReader line(text);
  if (line.AtEnd()) return true;
  const std::string_view keyword = line.Word();
  if (keyword.front() == '#') return true;
  HMENU current = open.back().menu;
  if (keyword == "end") {
    // The outer menu has to stay on the stack, as the next line takes its menu from open.back().
    if (open.size() == 1) {
      error = "'end' without an open popup";
      return false;
    }
    open.pop_back();
  } else if (keyword == "separator") {
    if (!AppendMenuW(current, MF_SEPARATOR, 0, nullptr)) {
      error = "cannot add the separator";
      return false;
    }
  } else if (keyword == "item") {
    const std::string_view idWord = line.Word();
    const std::optional<UINT> id = ParseId(idWord);
    if (!id) {
      error = "item id must be a number from 1 to 65535, not '" + std::string(idWord) + "'";
      return false;
    }
    std::u16string label;
    UINT flags = 0;
    if (!line.Quoted(label, error) || !ParseFlags(line, true, flags, error)) return false;
    if (!AddItem(current, flags, *id, label)) {
      error = "cannot add the item";
      return false;
    }
  } else if (keyword == "popup") {
    // The stack counts the outer menu too: the eighth nested pop-up is opened at size 8, and a
    // ninth is refused at size 9.
    if (int(open.size()) > kMaxDepth) {
      error = "popups nested more than " + std::to_string(kMaxDepth) + " deep";
      return false;
    }
    std::u16string label;
    UINT flags = MF_POPUP;
    if (!line.Quoted(label, error) || !ParseFlags(line, false, flags, error)) return false;
    HMENU popup = CreatePopupMenu();
    if (!AddItem(current, flags, reinterpret_cast<UINT_PTR>(popup), label)) {
      // Until AddItem succeeds no menu holds the new pop-up, so destroying the outer menu would
      // not reach it.
      DestroyMenu(popup);
      error = "cannot add the popup";
      return false;
    }
    open.push_back(Open{popup, number});
  } else {
    error = "unknown entry '" + std::string(keyword) + "'";
    return false;
  }
  // Matters for `end` and `separator`, which take nothing more; for items and pop-ups ParseFlags
  // has already read to the end.
  if (!line.AtEnd()) {
    error = "unexpected '" + std::string(line.Word()) + "' at the end of the line";
    return false;
  }
  return true;
}

}  // namespace

HMENU ParseMenuText(std::string_view text, std::string* error) {
  std::string why;
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  HMENU root = CreateMenu();
  std::vector<Open> open{Open{root, 0}};
  int number = 0;
  bool ok = true;
  while (ok && !text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    // Without a further newline `end` is npos and substr takes the rest, so the last line needs no
    // terminator.
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find('\0') != std::string_view::npos) {
      why = "NUL byte in the text";
      ok = false;
    } else {
      ok = ParseLine(line, number, open, why);
    }
  }
  // Names the innermost open pop-up, at the line that opened it and not at the end of the text.
  if (ok && open.size() > 1) {
    why = "popup opened on line " + std::to_string(open.back().line) + " has no 'end'";
    ok = false;
    number = open.back().line;
  }
  if (ok) return root;
  DestroyMenu(root);
  if (error) *error = "line " + std::to_string(number) + ": " + why;
  return nullptr;
}

}  // namespace platform

HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name) {
  HRSRC found = FindResourceW(instance, name, RT_MENU());
  if (!found) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  const auto* data = static_cast<const char*>(LockResource(LoadResource(instance, found)));
  const DWORD size = SizeofResource(instance, found);
  HMENU menu = data ? platform::ParseMenuText(std::string_view(data, size), nullptr) : nullptr;
  // Set after the parse, so it replaces any error code the menu calls left on the way. The
  // parser's own message is not passed on.
  if (!menu) SetLastError(ERROR_INVALID_DATA);
  return menu;
}
