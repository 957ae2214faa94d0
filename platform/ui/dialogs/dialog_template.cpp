// Reads the dialog template text: one statement per line, words, quoted
// texts and style lists checked against the tables below.
#include "platform/ui/dialogs/dialog_template.h"

#include <charconv>
#include <cstdint>

#include "platform/ui/commctrl/commctrl.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combobox.h"
#include "platform/ui/controls/listbox.h"
#include "platform/ui/controls/static_control.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/edit/edit.h"

namespace platform {
namespace {

// Which statement or class a style name belongs to.
enum class StyleSet { Window, Extended, Dialog, Button, Edit, Static, ListBox, ComboBox, UpDown, ListView, Custom };

struct StyleName {
  std::string_view name;
  DWORD value;
  StyleSet set;
};

#define MARLIX_STYLE(name, set) {#name, name, StyleSet::set}
constexpr StyleName kStyleNames[] = {
    MARLIX_STYLE(WS_OVERLAPPED, Window), MARLIX_STYLE(WS_POPUP, Window), MARLIX_STYLE(WS_CHILD, Window),
    MARLIX_STYLE(WS_VISIBLE, Window), MARLIX_STYLE(WS_DISABLED, Window), MARLIX_STYLE(WS_CLIPSIBLINGS, Window),
    MARLIX_STYLE(WS_CLIPCHILDREN, Window), MARLIX_STYLE(WS_CAPTION, Window), MARLIX_STYLE(WS_BORDER, Window),
    MARLIX_STYLE(WS_DLGFRAME, Window), MARLIX_STYLE(WS_VSCROLL, Window), MARLIX_STYLE(WS_HSCROLL, Window),
    MARLIX_STYLE(WS_SYSMENU, Window), MARLIX_STYLE(WS_GROUP, Window), MARLIX_STYLE(WS_TABSTOP, Window),

    MARLIX_STYLE(WS_EX_TOPMOST, Extended), MARLIX_STYLE(WS_EX_CONTROLPARENT, Extended),
    MARLIX_STYLE(WS_EX_CLIENTEDGE, Extended), MARLIX_STYLE(WS_EX_NOACTIVATE, Extended),

    MARLIX_STYLE(DS_ABSALIGN, Dialog), MARLIX_STYLE(DS_SYSMODAL, Dialog), MARLIX_STYLE(DS_3DLOOK, Dialog),
    MARLIX_STYLE(DS_FIXEDSYS, Dialog), MARLIX_STYLE(DS_NOFAILCREATE, Dialog), MARLIX_STYLE(DS_LOCALEDIT, Dialog),
    MARLIX_STYLE(DS_SETFONT, Dialog), MARLIX_STYLE(DS_MODALFRAME, Dialog), MARLIX_STYLE(DS_NOIDLEMSG, Dialog),
    MARLIX_STYLE(DS_SETFOREGROUND, Dialog), MARLIX_STYLE(DS_CONTROL, Dialog), MARLIX_STYLE(DS_CENTER, Dialog),
    MARLIX_STYLE(DS_CENTERMOUSE, Dialog), MARLIX_STYLE(DS_CONTEXTHELP, Dialog),

    MARLIX_STYLE(BS_PUSHBUTTON, Button), MARLIX_STYLE(BS_DEFPUSHBUTTON, Button), MARLIX_STYLE(BS_CHECKBOX, Button),
    MARLIX_STYLE(BS_AUTOCHECKBOX, Button), MARLIX_STYLE(BS_RADIOBUTTON, Button), MARLIX_STYLE(BS_3STATE, Button),
    MARLIX_STYLE(BS_AUTO3STATE, Button), MARLIX_STYLE(BS_GROUPBOX, Button),
    MARLIX_STYLE(BS_AUTORADIOBUTTON, Button), MARLIX_STYLE(BS_OWNERDRAW, Button), MARLIX_STYLE(BS_LEFTTEXT, Button),
    MARLIX_STYLE(BS_LEFT, Button), MARLIX_STYLE(BS_RIGHT, Button), MARLIX_STYLE(BS_CENTER, Button),
    MARLIX_STYLE(BS_TOP, Button), MARLIX_STYLE(BS_BOTTOM, Button), MARLIX_STYLE(BS_VCENTER, Button),
    MARLIX_STYLE(BS_PUSHLIKE, Button), MARLIX_STYLE(BS_MULTILINE, Button), MARLIX_STYLE(BS_NOTIFY, Button),
    MARLIX_STYLE(BS_FLAT, Button),

    MARLIX_STYLE(ES_LEFT, Edit), MARLIX_STYLE(ES_CENTER, Edit), MARLIX_STYLE(ES_RIGHT, Edit),
    MARLIX_STYLE(ES_MULTILINE, Edit), MARLIX_STYLE(ES_UPPERCASE, Edit), MARLIX_STYLE(ES_LOWERCASE, Edit),
    MARLIX_STYLE(ES_PASSWORD, Edit), MARLIX_STYLE(ES_AUTOVSCROLL, Edit), MARLIX_STYLE(ES_AUTOHSCROLL, Edit),
    MARLIX_STYLE(ES_NOHIDESEL, Edit), MARLIX_STYLE(ES_OEMCONVERT, Edit), MARLIX_STYLE(ES_READONLY, Edit),
    MARLIX_STYLE(ES_WANTRETURN, Edit), MARLIX_STYLE(ES_NUMBER, Edit),

    MARLIX_STYLE(SS_LEFT, Static), MARLIX_STYLE(SS_CENTER, Static), MARLIX_STYLE(SS_RIGHT, Static),
    MARLIX_STYLE(SS_ICON, Static), MARLIX_STYLE(SS_BLACKRECT, Static), MARLIX_STYLE(SS_GRAYRECT, Static),
    MARLIX_STYLE(SS_WHITERECT, Static), MARLIX_STYLE(SS_BLACKFRAME, Static), MARLIX_STYLE(SS_GRAYFRAME, Static),
    MARLIX_STYLE(SS_WHITEFRAME, Static), MARLIX_STYLE(SS_SIMPLE, Static), MARLIX_STYLE(SS_LEFTNOWORDWRAP, Static),
    MARLIX_STYLE(SS_OWNERDRAW, Static), MARLIX_STYLE(SS_BITMAP, Static), MARLIX_STYLE(SS_NOPREFIX, Static),
    MARLIX_STYLE(SS_NOTIFY, Static), MARLIX_STYLE(SS_CENTERIMAGE, Static), MARLIX_STYLE(SS_REALSIZEIMAGE, Static),
    MARLIX_STYLE(SS_SUNKEN, Static),
    MARLIX_STYLE(SS_ENDELLIPSIS, Static),

    MARLIX_STYLE(LBS_NOTIFY, ListBox), MARLIX_STYLE(LBS_SORT, ListBox), MARLIX_STYLE(LBS_NOREDRAW, ListBox),
    MARLIX_STYLE(LBS_MULTIPLESEL, ListBox), MARLIX_STYLE(LBS_OWNERDRAWFIXED, ListBox),
    MARLIX_STYLE(LBS_OWNERDRAWVARIABLE, ListBox), MARLIX_STYLE(LBS_HASSTRINGS, ListBox),
    MARLIX_STYLE(LBS_USETABSTOPS, ListBox), MARLIX_STYLE(LBS_NOINTEGRALHEIGHT, ListBox),
    MARLIX_STYLE(LBS_MULTICOLUMN, ListBox), MARLIX_STYLE(LBS_WANTKEYBOARDINPUT, ListBox),
    MARLIX_STYLE(LBS_EXTENDEDSEL, ListBox), MARLIX_STYLE(LBS_DISABLENOSCROLL, ListBox),
    MARLIX_STYLE(LBS_NODATA, ListBox), MARLIX_STYLE(LBS_NOSEL, ListBox), MARLIX_STYLE(LBS_STANDARD, ListBox),

    MARLIX_STYLE(CBS_SIMPLE, ComboBox), MARLIX_STYLE(CBS_DROPDOWN, ComboBox),
    MARLIX_STYLE(CBS_DROPDOWNLIST, ComboBox), MARLIX_STYLE(CBS_OWNERDRAWFIXED, ComboBox),
    MARLIX_STYLE(CBS_OWNERDRAWVARIABLE, ComboBox), MARLIX_STYLE(CBS_AUTOHSCROLL, ComboBox),
    MARLIX_STYLE(CBS_OEMCONVERT, ComboBox), MARLIX_STYLE(CBS_SORT, ComboBox), MARLIX_STYLE(CBS_HASSTRINGS, ComboBox),
    MARLIX_STYLE(CBS_NOINTEGRALHEIGHT, ComboBox), MARLIX_STYLE(CBS_DISABLENOSCROLL, ComboBox),
    MARLIX_STYLE(CBS_UPPERCASE, ComboBox), MARLIX_STYLE(CBS_LOWERCASE, ComboBox),

    MARLIX_STYLE(UDS_WRAP, UpDown), MARLIX_STYLE(UDS_SETBUDDYINT, UpDown), MARLIX_STYLE(UDS_ALIGNRIGHT, UpDown),
    MARLIX_STYLE(UDS_ALIGNLEFT, UpDown), MARLIX_STYLE(UDS_AUTOBUDDY, UpDown), MARLIX_STYLE(UDS_ARROWKEYS, UpDown),
    MARLIX_STYLE(UDS_HORZ, UpDown), MARLIX_STYLE(UDS_NOTHOUSANDS, UpDown), MARLIX_STYLE(UDS_HOTTRACK, UpDown),
    MARLIX_STYLE(UDS_EXPANDABLE, UpDown),

    MARLIX_STYLE(LVS_ICON, ListView), MARLIX_STYLE(LVS_REPORT, ListView), MARLIX_STYLE(LVS_SMALLICON, ListView),
    MARLIX_STYLE(LVS_LIST, ListView), MARLIX_STYLE(LVS_SINGLESEL, ListView),
    MARLIX_STYLE(LVS_SHOWSELALWAYS, ListView), MARLIX_STYLE(LVS_SORTASCENDING, ListView),
    MARLIX_STYLE(LVS_SORTDESCENDING, ListView), MARLIX_STYLE(LVS_SHAREIMAGELISTS, ListView),
    MARLIX_STYLE(LVS_NOLABELWRAP, ListView), MARLIX_STYLE(LVS_AUTOARRANGE, ListView),
    MARLIX_STYLE(LVS_EDITLABELS, ListView), MARLIX_STYLE(LVS_NOSCROLL, ListView),
    MARLIX_STYLE(LVS_NOCOLUMNHEADER, ListView), MARLIX_STYLE(LVS_NOSORTHEADER, ListView),
};
#undef MARLIX_STYLE

struct ClassKeyword {
  std::string_view keyword;
  const char16_t* className;
  StyleSet styles;
};

constexpr ClassKeyword kClassKeywords[] = {
    {"BUTTON", u"BUTTON", StyleSet::Button},
    {"EDIT", u"EDIT", StyleSet::Edit},
    {"STATIC", u"STATIC", StyleSet::Static},
    {"LISTBOX", u"LISTBOX", StyleSet::ListBox},
    {"COMBOBOX", u"COMBOBOX", StyleSet::ComboBox},
    {"msctls_updown32", u"msctls_updown32", StyleSet::UpDown},
    {"SysListView32", u"SysListView32", StyleSet::ListView},
};

constexpr DWORD kDefaultDialogStyle = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
constexpr int kMaxCoordinate = 4096;
constexpr std::size_t kMaxItems = 1024;

struct Token {
  enum class Kind { Word, Text, Bar } kind;
  std::string_view value;  // a text token holds its raw inside, escapes unread
};

// Splits one line into tokens; false with a reason for an unclosed text.
bool Tokenize(std::string_view line, std::vector<Token>& tokens, std::string& reason) {
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '|') {
      tokens.push_back({Token::Kind::Bar, line.substr(i, 1)});
      ++i;
    } else if (c == '"') {
      std::size_t j = i + 1;
      while (j < line.size() && line[j] != '"') j += line[j] == '\\' ? 2 : 1;
      if (j >= line.size()) {
        reason = "text without its closing quote";
        return false;
      }
      tokens.push_back({Token::Kind::Text, line.substr(i + 1, j - i - 1)});
      i = j + 1;
    } else {
      std::size_t j = i;
      while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r' && line[j] != '|' &&
             line[j] != '"')
        ++j;
      tokens.push_back({Token::Kind::Word, line.substr(i, j - i)});
      i = j;
    }
  }
  return true;
}

// Reads the statements of one line, token by token; every reader answers
// false with a reason.
class LineReader {
 public:
  explicit LineReader(const std::vector<Token>& tokens) : m_tokens(tokens) {}

  // How many words that read as numbers follow.
  std::size_t NumbersAhead() const {
    std::size_t count = 0;
    std::int64_t ignored = 0;
    for (std::size_t i = m_next; i < m_tokens.size(); ++i, ++count)
      if (m_tokens[i].kind != Token::Kind::Word || !ParseNumber(m_tokens[i].value, ignored)) break;
    return count;
  }

  bool AtEnd() const { return m_next >= m_tokens.size(); }
  const Token* Peek() const { return AtEnd() ? nullptr : &m_tokens[m_next]; }

  bool Expect(std::string_view what, Token::Kind kind, std::string_view& value, std::string& reason) {
    const Token* token = Peek();
    if (!token || token->kind != kind) {
      reason = "expected " + std::string(what);
      if (token) reason += " at '" + std::string(token->value) + "'";
      return false;
    }
    value = token->value;
    ++m_next;
    return true;
  }

  bool Number(std::string_view what, std::int64_t low, std::int64_t high, std::int64_t& out, std::string& reason) {
    std::string_view word;
    if (!Expect(what, Token::Kind::Word, word, reason)) return false;
    if (!ParseNumber(word, out) || out < low || out > high) {
      reason = std::string(what) + " '" + std::string(word) + "' is not a number from " + std::to_string(low) +
               " to " + std::to_string(high);
      return false;
    }
    return true;
  }

  bool Text(WideString& out, std::string& reason) {
    std::string_view raw;
    if (!Expect("a text in double quotes", Token::Kind::Text, raw, reason)) return false;
    std::string utf8;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '\\') {
        utf8 += raw[i];
        continue;
      }
      switch (i + 1 < raw.size() ? raw[++i] : '\0') {
        case '"': utf8 += '"'; break;
        case '\\': utf8 += '\\'; break;
        case 'n': utf8 += '\n'; break;
        case 't': utf8 += '\t'; break;
        default:
          reason = "unknown escape in text (\\\" \\\\ \\n \\t are known)";
          return false;
      }
    }
    out = ToWide(utf8);
    return true;
  }

  bool Box(TemplateBox& box, std::string& reason) {
    std::int64_t x = 0, y = 0, width = 0, height = 0;
    if (!Number("x", -kMaxCoordinate, kMaxCoordinate, x, reason) ||
        !Number("y", -kMaxCoordinate, kMaxCoordinate, y, reason) ||
        !Number("width", 0, kMaxCoordinate, width, reason) || !Number("height", 0, kMaxCoordinate, height, reason))
      return false;
    box = TemplateBox{int(x), int(y), int(width), int(height)};
    return true;
  }

  bool Size(SIZE& size, std::string& reason) {
    std::int64_t width = 0, height = 0;
    if (!Number("width", 1, kMaxCoordinate, width, reason) || !Number("height", 1, kMaxCoordinate, height, reason))
      return false;
    size = SIZE{LONG(width), LONG(height)};
    return true;
  }

  // A style list up to the end of the line or the word `stop`. Names of
  // `set` (and window names) are allowed; NOT clears a bit.
  bool Styles(StyleSet set, DWORD& style, DWORD& exStyle, std::string_view stop, std::string& reason) {
    bool expectStyle = true;
    while (const Token* token = Peek()) {
      if (token->kind == Token::Kind::Word && token->value == stop && !stop.empty()) break;
      ++m_next;
      if (token->kind == Token::Kind::Bar) {
        if (expectStyle) {
          reason = "'|' without a style before it";
          return false;
        }
        expectStyle = true;
        continue;
      }
      if (token->kind != Token::Kind::Word) {
        reason = "expected a style name, not a text";
        return false;
      }
      bool clear = false;
      std::string_view name = token->value;
      if (name == "NOT") {
        std::string_view next;
        if (!Expect("a style name after NOT", Token::Kind::Word, next, reason)) return false;
        clear = true;
        name = next;
      }
      DWORD value = 0;
      bool extended = false;
      if (!StyleValue(set, name, value, extended, reason)) return false;
      DWORD& target = extended ? exStyle : style;
      target = clear ? (target & ~value) : (target | value);
      expectStyle = false;
    }
    if (expectStyle && m_next > 0 && m_tokens[m_next - 1].kind == Token::Kind::Bar) {
      reason = "style list ends with '|'";
      return false;
    }
    return true;
  }

 private:
  static bool ParseNumber(std::string_view word, std::int64_t& out) {
    bool negative = !word.empty() && word[0] == '-';
    if (negative) word.remove_prefix(1);
    int base = 10;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
      word.remove_prefix(2);
      base = 16;
    }
    if (word.empty() || word.size() > 10) return false;
    std::uint64_t value = 0;
    auto [end, failure] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    if (failure != std::errc() || end != word.data() + word.size()) return false;
    out = negative ? -std::int64_t(value) : std::int64_t(value);
    return true;
  }

  static bool StyleValue(StyleSet set, std::string_view name, DWORD& value, bool& extended, std::string& reason) {
    if (!name.empty() && name[0] >= '0' && name[0] <= '9') {
      std::int64_t number = 0;
      if (!ParseNumber(name, number) || number > 0xFFFFFFFFll) {
        reason = "style number '" + std::string(name) + "' is not a 32-bit number";
        return false;
      }
      value = DWORD(number);
      return true;
    }
    for (const StyleName& row : kStyleNames) {
      if (row.name != name) continue;
      const bool windowName = row.set == StyleSet::Window || row.set == StyleSet::Extended;
      if (row.set != set && !(windowName && set != StyleSet::Extended)) {
        reason = "style " + std::string(name) + " does not apply here";
        return false;
      }
      value = row.value;
      extended = row.set == StyleSet::Extended;
      return true;
    }
    reason = "unknown style " + std::string(name);
    return false;
  }

  const std::vector<Token>& m_tokens;
  std::size_t m_next = 0;
};

struct Header {
  bool caption = false, style = false, exStyle = false, size = false, landscape = false, font = false;
};

bool ReadControl(LineReader& in, DialogTemplate& dialog, std::string& reason) {
  DialogItemTemplate item;
  StyleSet styles = StyleSet::Custom;
  const Token* classToken = in.Peek();
  if (!classToken || classToken->kind == Token::Kind::Bar) {
    reason = "expected a control class";
    return false;
  }
  if (classToken->kind == Token::Kind::Text) {
    if (!in.Text(item.className, reason)) return false;
    if (item.className.empty()) {
      reason = "empty control class name";
      return false;
    }
  } else {
    std::string_view keyword;
    in.Expect("a control class", Token::Kind::Word, keyword, reason);
    const ClassKeyword* known = nullptr;
    for (const ClassKeyword& row : kClassKeywords)
      if (row.keyword == keyword) known = &row;
    if (!known) {
      reason = "unknown control class " + std::string(keyword) + " (a program's own class is written in quotes)";
      return false;
    }
    item.className = known->className;
    styles = known->styles;
  }
  if (!in.Text(item.text, reason)) return false;
  if (in.NumbersAhead() < 5) {
    reason = "a control needs its id, x, y, width and height (id -1 for a control nobody addresses)";
    return false;
  }
  std::int64_t id = 0;
  if (!in.Number("control id", -1, 0xFFFF, id, reason) || !in.Box(item.box, reason))
    return false;
  item.id = int(id);
  item.style = WS_CHILD | WS_VISIBLE;
  if (!in.Styles(styles, item.style, item.exStyle, "landscape", reason)) return false;
  if (!in.AtEnd()) {
    std::string_view word;
    in.Expect("landscape", Token::Kind::Word, word, reason);
    TemplateBox landscape;
    if (!in.Box(landscape, reason)) return false;
    item.landscape = landscape;
  }
  if (!in.AtEnd()) {
    reason = "unexpected '" + std::string(in.Peek()->value) + "' after the landscape position";
    return false;
  }
  if (dialog.items.size() >= kMaxItems) {
    reason = "more than " + std::to_string(kMaxItems) + " controls";
    return false;
  }
  dialog.items.push_back(std::move(item));
  return true;
}

bool Once(bool& seen, std::string_view keyword, std::string& reason) {
  if (seen) {
    reason = "second '" + std::string(keyword) + "' statement";
    return false;
  }
  seen = true;
  return true;
}

bool ReadStatement(LineReader& in, DialogTemplate& dialog, Header& header, std::string& reason) {
  std::string_view keyword;
  if (!in.Expect("a statement", Token::Kind::Word, keyword, reason)) return false;
  bool ok = true;
  if (keyword == "control") return ReadControl(in, dialog, reason);
  if (keyword == "caption") {
    ok = Once(header.caption, keyword, reason) && in.Text(dialog.caption, reason);
  } else if (keyword == "style") {
    dialog.style = 0;
    ok = Once(header.style, keyword, reason) &&
         in.Styles(StyleSet::Dialog, dialog.style, dialog.exStyle, {}, reason);
  } else if (keyword == "exstyle") {
    ok = Once(header.exStyle, keyword, reason) &&
         in.Styles(StyleSet::Extended, dialog.exStyle, dialog.exStyle, {}, reason);
  } else if (keyword == "size") {
    ok = Once(header.size, keyword, reason) && in.Size(dialog.size, reason);
  } else if (keyword == "landscape") {
    SIZE size{};
    ok = Once(header.landscape, keyword, reason) && in.Size(size, reason);
    dialog.landscape = size;
  } else if (keyword == "font") {
    std::int64_t height = 0;
    ok = Once(header.font, keyword, reason) && in.Number("font height", 1, 200, height, reason);
    dialog.fontHeight = int(height);
  } else {
    reason = "unknown statement '" + std::string(keyword) + "'";
    return false;
  }
  if (ok && !in.AtEnd()) {
    reason = "unexpected '" + std::string(in.Peek()->value) + "' at the end of the line";
    return false;
  }
  return ok;
}

}  // namespace

bool ParseDialogTemplate(std::string_view text, std::string_view source, DialogTemplate& result,
                         std::string& error) {
  DialogTemplate dialog;
  dialog.style = kDefaultDialogStyle;
  Header header;
  std::size_t lineNumber = 0;
  std::string reason;
  auto fail = [&](std::size_t line) {
    error = std::string(source) + ":" + std::to_string(line) + ": " + reason;
    return false;
  };
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.find('\0') != std::string_view::npos) {
      reason = "NUL character in the text";
      return fail(lineNumber);
    }
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos || line[first] == '#') continue;
    std::vector<Token> tokens;
    if (!Tokenize(line, tokens, reason)) return fail(lineNumber);
    LineReader in(tokens);
    if (!ReadStatement(in, dialog, header, reason)) return fail(lineNumber);
  }
  if (!header.size) {
    reason = "no 'size' statement";
    return fail(lineNumber);
  }
  if (!(dialog.style & WS_CHILD)) dialog.style |= WS_POPUP;
  result = std::move(dialog);
  return true;
}

}  // namespace platform
