// A parent window that records what the standard controls tell it, and
// helpers to drive controls and read their pictures.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/controls/button.h"
#include "testing/test_window.h"

namespace controls_test {

struct Notice {
  int id;
  WORD code;
  bool operator==(const Notice&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Notice& n) {
  return out << "{id " << n.id << ", code " << n.code << "}";
}

// The parent: records WM_COMMAND notices and owner-draw requests.
struct Parent {
  std::vector<Notice> notices;
  std::vector<DRAWITEMSTRUCT> drawn;
  std::vector<MEASUREITEMSTRUCT> measured;
  UINT measuredHeight = 0;  // answer to WM_MEASUREITEM when nonzero
  ui_test::TestWindow window;

  Parent()
      : window([this](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
          if (m == WM_COMMAND && lp) notices.push_back({LOWORD(wp), HIWORD(wp)});
          if (m == WM_DRAWITEM) drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
          if (m == WM_MEASUREITEM) {
            auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            if (measuredHeight) item->itemHeight = measuredHeight;
            measured.push_back(*item);
            return TRUE;
          }
          return DefWindowProcW(h, m, wp, lp);
        }) {}

  // Each new control goes below its siblings, so the sibling order is the
  // order of creation, as in a dialog.
  HWND Create(const char16_t* cls, const char16_t* text, DWORD style, RECT r, int id) {
    HWND made = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, window.hwnd, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)),
                           nullptr, nullptr);
    if (made) SetWindowPos(made, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return made;
  }

  std::vector<Notice> Take() {
    std::vector<Notice> out;
    out.swap(notices);
    return out;
  }
};

inline void Key(HWND w, UINT vk) {
  SendMessageW(w, WM_KEYDOWN, vk, 1);
  SendMessageW(w, WM_KEYUP, vk, LPARAM(1 | (1u << 30) | (1u << 31)));
}

inline void Tap(HWND w, int x, int y) {
  SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(WORD(x), WORD(y)));
  SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(WORD(x), WORD(y)));
}

// The deterministic test font at a pixel height.
struct TestFont {
  HFONT font;
  explicit TestFont(int height) {
    LOGFONTW lf{};
    lf.lfHeight = -height;
    for (int i = 0; kTestFontFace[i]; ++i) lf.lfFaceName[i] = kTestFontFace[i];
    font = CreateFontIndirectW(&lf);
  }
  ~TestFont() { DeleteObject(font); }
};

// The window's picture after painting, one character per pixel: '.' window
// colour, '#' black, 'H' highlight, 'g' grey text, 'o' any other colour.
inline std::vector<std::string> Picture(HWND w) {
  ui_test::Drain();
  UpdateWindow(w);
  RECT r;
  GetClientRect(w, &r);
  HDC dc = GetDC(w);
  std::vector<std::string> rows;
  for (int y = 0; y < r.bottom; ++y) {
    std::string row;
    for (int x = 0; x < r.right; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      if (c == GetSysColor(COLOR_WINDOW)) row += '.';
      else if (c == RGB(0, 0, 0)) row += '#';
      else if (c == GetSysColor(COLOR_HIGHLIGHT)) row += 'H';
      else if (c == GetSysColor(COLOR_GRAYTEXT)) row += 'g';
      else row += 'o';
    }
    rows.push_back(row);
  }
  ReleaseDC(w, dc);
  return rows;
}

inline std::string Joined(const std::vector<std::string>& rows) {
  std::string out;
  for (const auto& r : rows) out += r + "\n";
  return out;
}

}  // namespace controls_test
