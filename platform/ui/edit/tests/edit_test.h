// An edit inside a parent window that keeps every notification it gets,
// with the deterministic test font (8 pixels a character, 16 high).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/clipboard.h"
#include "platform/ui/edit/edit.h"
#include "testing/test_window.h"

namespace edit_test {

constexpr int kEditId = 21;
constexpr int kCharWidth = 8;

struct Notice {
  int id;
  WORD code;
  bool operator==(const Notice&) const = default;
};

inline std::vector<WORD> Codes(const std::vector<Notice>& notices) {
  std::vector<WORD> codes;
  for (const Notice& n : notices) codes.push_back(n.code);
  return codes;
}

class Parent {
 public:
  Parent()
      : window_([this](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
          return Procedure(window, message, wParam, lParam);
        }) {
    LOGFONTW lf{};
    lf.lfHeight = -16;
    for (int i = 0; kTestFontFace[i]; ++i) lf.lfFaceName[i] = kTestFontFace[i];
    font_ = CreateFontIndirectW(&lf);
  }
  ~Parent() {
    if (IsWindow(window_.hwnd)) DestroyWindow(window_.hwnd);  // the edits go before their font
    DeleteObject(font_);
  }
  Parent(const Parent&) = delete;
  Parent& operator=(const Parent&) = delete;

  // An edit of the given client size at (10, 10) in the test font.
  HWND Create(DWORD style, int width, int height, const char16_t* text = u"", DWORD exStyle = 0) {
    HWND edit = CreateWindowExW(exStyle, WC_EDITW, text, WS_CHILD | WS_VISIBLE | style, 10, 10, width, height,
                                window_.hwnd, reinterpret_cast<HMENU>(std::intptr_t{kEditId}), nullptr, nullptr);
    if (edit) SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font_), 0);
    return edit;
  }

  HWND window() const { return window_.hwnd; }
  std::vector<Notice> Take() { return std::exchange(notices_, {}); }
  // The brush answered to WM_CTLCOLOREDIT / WM_CTLCOLORSTATIC (null: default).
  void Colour(UINT request, HBRUSH brush) { colours_.emplace_back(request, brush); }
  std::vector<UINT> colourRequests;

 private:
  LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) notices_.push_back({LOWORD(wParam), HIWORD(wParam)});
    if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORSTATIC) {
      colourRequests.push_back(message);
      for (const auto& [request, brush] : colours_)
        if (request == message) return reinterpret_cast<LRESULT>(brush);
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  HFONT font_ = nullptr;
  std::vector<Notice> notices_;
  std::vector<std::pair<UINT, HBRUSH>> colours_;
  ui_test::TestWindow window_;  // last: its procedure reads the members above
};

inline std::u16string Text(HWND edit) {
  std::u16string text(std::size_t(GetWindowTextLengthW(edit)) + 1, u'\0');
  text.resize(std::size_t(GetWindowTextW(edit, text.data(), int(text.size()))));
  return text;
}

inline std::pair<DWORD, DWORD> Selection(HWND edit) {
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return {start, end};
}

inline void Type(HWND edit, std::u16string_view text) {
  for (char16_t c : text) SendMessageW(edit, WM_CHAR, c, 1);
}

inline void Key(HWND edit, UINT key) { SendMessageW(edit, WM_KEYDOWN, key, 1); }

// Keys as the screen delivers them: posted, translated and dispatched.
inline void PostKey(HWND edit, UINT key) {
  PostMessageW(edit, WM_KEYDOWN, key, 1);
  ui_test::Drain();
}

inline void Shifted(HWND edit, UINT key, int times = 1) {
  SendMessageW(edit, WM_KEYDOWN, VK_SHIFT, 1);
  for (int i = 0; i < times; ++i) Key(edit, key);
  SendMessageW(edit, WM_KEYUP, VK_SHIFT, LPARAM(0xC0000001));
}

inline void PutOnClipboard(std::u16string_view text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
  auto* data = static_cast<char16_t*>(GlobalLock(block));
  std::copy(text.begin(), text.end(), data);
  data[text.size()] = 0;
  GlobalUnlock(block);
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
}

inline std::u16string FromClipboard() {
  std::u16string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
    const auto* data = static_cast<const char16_t*>(GlobalLock(block));
    if (data) text = data;
    GlobalUnlock(block);
  }
  CloseClipboard();
  return text;
}

}  // namespace edit_test
