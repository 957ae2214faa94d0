// While a page's script waits in one of its dialogs (alert, confirm,
// prompt), the dialog's left soft key is "Stop". It stops the page's
// loading and the script, which ends once its dialog is closed, and closes
// the dialog; a script that asks again and again can so be ended. What the
// left key did moves to the right key when that one is blank (the OK of an
// alert); otherwise the action key still does it.
#pragma once

#include "platform/ui/ui_types.h"

class ScriptStopKey {
 public:
  // `frame` takes the Stop command. Made just before the dialog is shown.
  explicit ScriptStopKey(HWND frame);
  ~ScriptStopKey();
  ScriptStopKey(const ScriptStopKey&) = delete;
  ScriptStopKey& operator=(const ScriptStopKey&) = delete;

 private:
  static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

  // Gives the dialog in front, the script's, its Stop key.
  void TakeLeftKey();
  void Stop();
  void Release();

  HWND m_frame;
  // Hidden: it hears, from the dialog's own loop, that the dialog is in front.
  HWND m_window = nullptr;
  HWND m_dialog = nullptr;
  WNDPROC m_dialogProc = nullptr;
};
