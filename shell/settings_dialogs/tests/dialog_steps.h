// Steps played into a modal dialog while it runs on this thread: once the
// active window has the expected caption, one step per timer tick (ticks
// come only when the queue is empty, so each step has been handled before
// the next). Keys go to the focused control as the screen would send them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/screen/virtual_keys.h"
#include "platform/sys/wide_string.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/edit/edit.h"
#include "platform/ui/hot_keys.h"
#include "platform/ui/windows.h"

class DialogSteps {
 public:
  using Step = std::function<void(HWND dialog)>;

  explicit DialogSteps(WideString caption) : m_caption(std::move(caption)) {
    m_timer = SetTimer(nullptr, 0, 15, Tick);
    Running().push_back(this);
  }
  ~DialogSteps() {
    KillTimer(nullptr, m_timer);
    std::erase(Running(), this);
  }
  DialogSteps(const DialogSteps&) = delete;
  DialogSteps& operator=(const DialogSteps&) = delete;

  DialogSteps& Then(Step step) {
    m_steps.push_back(std::move(step));
    return *this;
  }
  DialogSteps& Focus(int id) {
    return Then([id](HWND dialog) { SetFocus(GetDlgItem(dialog, id)); });
  }
  DialogSteps& Key(UINT key) {
    return Then([key](HWND) {
      // As the desktop hands on a key from the screen: to a window that
      // took it as a hot key (the soft keys, a Back key taken over), else
      // to the focused window.
      if (!platform::DeliverHotKey(key, false)) PostMessageW(GetFocus(), WM_KEYDOWN, key, 1);
      if (!platform::DeliverHotKey(key, true)) PostMessageW(GetFocus(), WM_KEYUP, key, 0xC0000001);
    });
  }
  // Replaces the field's text by typing.
  DialogSteps& Type(int id, const std::u16string& text) {
    Focus(id).Then([](HWND) { SendMessageW(GetFocus(), EM_SETSEL, 0, -1); });
    return Then([text](HWND) {
      PostMessageW(GetFocus(), WM_CHAR, u'\b', 1);  // the selection goes
      for (char16_t c : text) PostMessageW(GetFocus(), WM_CHAR, c, 1);
    });
  }
  DialogSteps& Click(int id) {
    return Then([id](HWND dialog) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); });
  }
  bool Done() const { return m_next == m_steps.size(); }

 private:
  static std::vector<DialogSteps*>& Running() {
    static std::vector<DialogSteps*> running;
    return running;
  }
  static void Tick(HWND, UINT, UINT_PTR timer, DWORD) {
    for (DialogSteps* steps : Running()) {
      if (steps->m_timer == timer) steps->Run();
    }
  }
  void Run() {
    HWND active = GetActiveWindow();
    WCHAR text[128] = {};
    if (active != nullptr) GetWindowTextW(active, text, 128);
    if (active == nullptr || m_caption != text || m_next == m_steps.size()) return;
    m_steps[m_next++](active);
  }

  WideString m_caption;
  std::vector<Step> m_steps;
  std::size_t m_next = 0;
  UINT_PTR m_timer = 0;
};
