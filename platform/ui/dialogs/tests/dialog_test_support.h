// Small control classes for the dialog tests (a push button, a text field
// and controls that claim keys) and a log of what they saw.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/edit/edit.h"
#include "testing/scripted_screen.h"

namespace dialog_test {

inline std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// Test fields alive now: a dialog that fails half-built must take its
// controls with it.
inline int& LiveFields() {
  static int live = 0;
  return live;
}

inline std::string IdOf(HWND window) { return std::to_string(GetDlgCtrlID(window)); }

// Check state of a test button lives in GWLP_USERDATA.
inline LRESULT PushProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_BUTTON | ((GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON
                                ? DLGC_DEFPUSHBUTTON
                                : DLGC_UNDEFPUSHBUTTON);
    case BM_SETSTYLE:
      SetWindowLongW(window, GWL_STYLE, LONG((GetWindowLongW(window, GWL_STYLE) & ~BS_TYPEMASK) | wParam));
      return 0;
    case BM_SETCHECK:
      SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(wParam));
      return 0;
    case BM_GETCHECK:
      return GetWindowLongPtrW(window, GWLP_USERDATA);
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// A field selects its text on EM_SETSEL (logged) and types WM_CHAR.
inline LRESULT FieldProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_HASSETSEL | DLGC_WANTCHARS;
    case WM_CREATE:
      ++LiveFields();
      return 0;
    case WM_NCDESTROY:
      --LiveFields();
      return DefWindowProcW(window, message, wParam, lParam);
    case EM_SETSEL:
      Log().push_back("select " + IdOf(window));
      return 0;
    case WM_KEYDOWN:
      Log().push_back("key " + std::to_string(wParam) + " at " + IdOf(window));
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// Claims keys from the dialog manager: the arrows, or every key.
template <LRESULT kCode>
LRESULT ClaimProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE:
      return kCode;
    case WM_KEYDOWN:
      Log().push_back("key " + std::to_string(wParam) + " at " + IdOf(window));
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

inline void RegisterTestControls() {
  static const bool registered = [] {
    struct Row {
      const char16_t* name;
      WNDPROC procedure;
    };
    for (const Row& row : {Row{u"TestPush", PushProc}, Row{u"TestField", FieldProc}, Row{u"TestArrows", ClaimProc<DLGC_WANTARROWS>},
                          Row{u"TestAllKeys", ClaimProc<DLGC_WANTALLKEYS>}}) {
      WNDCLASSW info{};
      info.lpfnWndProc = row.procedure;
      info.lpszClassName = row.name;
      if (!RegisterClassW(&info)) return false;
    }
    return true;
  }();
  ASSERT_TRUE(registered);
}

// Template text as DialogBoxIndirectParamW takes it.
inline LPCDLGTEMPLATEW AsTemplate(const std::string& text) { return reinterpret_cast<LPCDLGTEMPLATEW>(text.c_str()); }

using ::ScriptedScreen;

}  // namespace dialog_test
