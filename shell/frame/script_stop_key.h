// While a page's script waits in one of its dialogs, the frame under the
// dialog takes no keys, yet its left soft key reads "Stop": for as long as
// the dialog is open this key stays the frame's Stop. It stops the page's
// loading and the script, which ends once its dialog is closed, and closes
// the dialog; a script that asks again and again can so be ended.
#pragma once

#include "platform/ui/ui_types.h"

class ScriptStopKey {
 public:
  // `frame` takes the Stop command.
  explicit ScriptStopKey(HWND frame);
  ~ScriptStopKey();
  ScriptStopKey(const ScriptStopKey&) = delete;
  ScriptStopKey& operator=(const ScriptStopKey&) = delete;

 private:
  static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_frame;
  // Hidden, owned by no window: not disabled by the dialog as the frame is,
  // so the soft key reaches it.
  HWND m_window = nullptr;
};
