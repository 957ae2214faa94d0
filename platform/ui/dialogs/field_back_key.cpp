// Back as the delete key of a dialog's text field: the field claims the key
// from the dialog manager while it holds text.
#include <mutex>
#include <unordered_map>

#include "platform/screen/virtual_keys.h"
#include "platform/ui/dialogs/dialogs.h"

namespace platform {
namespace {

std::mutex g_lock;
std::unordered_map<HWND, WNDPROC>& Originals() {
  static auto* originals = new std::unordered_map<HWND, WNDPROC>;
  return *originals;
}

WNDPROC OriginalOf(HWND field) {
  std::lock_guard<std::mutex> hold(g_lock);
  const auto found = Originals().find(field);
  return found == Originals().end() ? nullptr : found->second;
}

bool IsBack(UINT message, WPARAM key) { return message == WM_KEYDOWN && key == VK_TBACK; }

LRESULT FieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam) {
  const WNDPROC original = OriginalOf(field);
  if (original == nullptr) return DefWindowProcW(field, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    {
      std::lock_guard<std::mutex> hold(g_lock);
      Originals().erase(field);
    }
    SetWindowLongPtrW(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
  } else {
    // The text's length is asked only for Back: asking sends this field a message.
    const auto* asked = message == WM_GETDLGCODE ? reinterpret_cast<const MSG*>(lParam) : nullptr;
    if (asked != nullptr && IsBack(asked->message, asked->wParam) && GetWindowTextLengthW(field) > 0) {
      return CallWindowProcW(original, field, message, wParam, lParam) | DLGC_WANTMESSAGE;
    }
    if (IsBack(message, wParam) && GetWindowTextLengthW(field) > 0) {
      return CallWindowProcW(original, field, WM_CHAR, VK_BACK, 0);
    }
  }
  return CallWindowProcW(original, field, message, wParam, lParam);
}

}  // namespace
}  // namespace platform

using namespace platform;

void LetBackDeleteInField(HWND field) {
  if (!IsWindow(field)) return;
  std::lock_guard<std::mutex> hold(g_lock);
  if (Originals().count(field) != 0) return;
  // Stored before the swap so that a message arriving in between finds it.
  Originals()[field] = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(field, GWLP_WNDPROC));
  SetWindowLongPtrW(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FieldProc));
}
