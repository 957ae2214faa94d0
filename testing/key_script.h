// Keys typed into a modal window (a dialog or a message box) while it runs
// on this thread: once the active window has the expected caption, one key
// per timer tick goes where the screen would deliver it: to the window that
// takes it as a hot key, else to the window with the focus. Ticks come only
// when the queue is empty, so each key has been handled before the next.
// Scripts for several captions may run at once.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/screen/virtual_keys.h"
#include "platform/sys/wide_string.h"
#include "platform/ui/hot_keys.h"
#include "platform/ui/windows.h"

class KeyScript {
 public:
  // A character typed, or a key pressed and released.
  struct Key {
    char16_t character = 0;
    UINT virtualKey = 0;
  };

  explicit KeyScript(WideString caption) : m_caption(std::move(caption)) {
    m_timer = SetTimer(nullptr, 0, 20, Tick);
    Running().push_back(this);
  }
  ~KeyScript() {
    KillTimer(nullptr, m_timer);
    std::erase(Running(), this);
  }
  KeyScript(const KeyScript&) = delete;
  KeyScript& operator=(const KeyScript&) = delete;

  KeyScript& Type(const std::u16string& text) {
    for (char16_t c : text) m_keys.push_back({c, 0});
    return *this;
  }
  KeyScript& Press(UINT virtualKey) {
    m_keys.push_back({0, virtualKey});
    return *this;
  }
  bool Done() const { return m_keys.empty(); }
  // How often the window with the caption was seen coming up.
  int Appearances() const { return m_appearances; }

 private:
  // Several scripts may run at once, each for its own caption on its own timer.
  static std::vector<KeyScript*>& Running() {
    static std::vector<KeyScript*> running;
    return running;
  }
  static void Tick(HWND, UINT, UINT_PTR timer, DWORD) {
    for (KeyScript* script : Running()) {
      if (script->m_timer == timer) script->Step();
    }
  }

  void Step() {
    HWND active = GetActiveWindow();
    WCHAR text[128] = {};
    if (active != nullptr) GetWindowTextW(active, text, 128);
    const bool shown = active != nullptr && m_caption == text;
    if (shown && active != m_seen) ++m_appearances;
    m_seen = shown ? active : nullptr;
    if (!shown || m_keys.empty()) return;
    const Key key = m_keys.front();
    m_keys.pop_front();
    HWND target = GetFocus() != nullptr ? GetFocus() : active;
    if (key.virtualKey != 0) {
      // A key taken as a hot key (a soft key, by the bar in front) goes
      // there, as the screen delivers it; any other to the focus.
      if (!platform::DeliverHotKey(key.virtualKey, false)) PostMessageW(target, WM_KEYDOWN, key.virtualKey, 1);
      if (!platform::DeliverHotKey(key.virtualKey, true)) PostMessageW(target, WM_KEYUP, key.virtualKey, 0xC0000001);
    } else {
      PostMessageW(target, WM_CHAR, key.character, 1);
    }
  }

  WideString m_caption;
  std::deque<Key> m_keys;
  UINT_PTR m_timer = 0;
  HWND m_seen = nullptr;
  int m_appearances = 0;
};
