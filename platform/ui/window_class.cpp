// Window classes: registration, lookup by name or atom, and calling window
// procedures.
#include <algorithm>
#include <map>

#include "platform/sys/wide_string.h"
#include "platform/ui/system_classes.h"
#include "platform/ui/window_class.h"
#include "platform/ui/window_manager.h"

namespace platform {
namespace {

struct ClassTable {
  std::mutex lock;
  std::map<std::u16string, std::shared_ptr<WindowClass>> byName;  // lower-case names
  ATOM nextAtom = 0xC000;
};

ClassTable& Classes() {
  static auto* table = new ClassTable;
  return *table;
}

std::u16string Lower(std::u16string_view text) {
  std::u16string out;
  for (char16_t c : text) out.push_back(ToLower16(c));
  return out;
}

std::u16string NameOf(LPCWSTR name) {
  std::u16string out;
  if (name) for (int i = 0; name[i]; ++i) out.push_back(name[i]);
  return out;
}

}  // namespace

std::shared_ptr<WindowClass> FindWindowClass(LPCWSTR name) {
  if (!name) return nullptr;
  RegisterSystemClasses();
  ClassTable& t = Classes();
  std::lock_guard guard(t.lock);
  if (IS_INTATOM(name)) {
    const ATOM atom = ATOM(reinterpret_cast<std::uintptr_t>(name));
    for (auto& [key, cls] : t.byName)
      if (cls->atom == atom) return cls;
    return nullptr;
  }
  auto it = t.byName.find(Lower(NameOf(name)));
  return it == t.byName.end() ? nullptr : it->second;
}

}  // namespace platform

using namespace platform;

ATOM RegisterClassW(const WNDCLASSW* info) {
  if (!info || !info->lpszClassName || !info->lpfnWndProc || IS_INTATOM(info->lpszClassName) ||
      info->cbWndExtra < 0 || info->cbClsExtra < 0 || info->cbWndExtra > 4096 || info->cbClsExtra > 4096) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto cls = std::make_shared<WindowClass>();
  cls->name = NameOf(info->lpszClassName);
  cls->info = *info;
  cls->info.lpszClassName = nullptr;  // the caller's text need not outlive the call
  cls->info.lpszMenuName = nullptr;
  cls->extra.assign(std::size_t(info->cbClsExtra), 0);
  ClassTable& t = Classes();
  std::lock_guard guard(t.lock);
  std::u16string key = Lower(cls->name);
  if (t.byName.count(key)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  cls->atom = t.nextAtom++;
  t.byName[key] = cls;
  return cls->atom;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE /*instance*/) {
  auto cls = FindWindowClass(className);
  if (!cls) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (ClassInUse(*cls)) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  ClassTable& t = Classes();
  std::lock_guard guard(t.lock);
  t.byName.erase(Lower(cls->name));
  return TRUE;
}

BOOL GetClassInfoW(HINSTANCE /*instance*/, LPCWSTR className, WNDCLASSW* info) {
  auto cls = FindWindowClass(className);
  if (!cls || !info) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *info = cls->info;
  info->lpszClassName = className;  // as on the device: the caller's own pointer
  return TRUE;
}

int GetClassNameW(HWND window, LPWSTR name, int count) {
  auto w = FindWindowRecord(window);
  if (!w || !name || count <= 0) return 0;
  const std::u16string& n = w->windowClass->name;
  int length = std::min<int>(int(n.size()), count - 1);
  std::copy_n(n.begin(), length, name);
  name[length] = 0;
  return length;
}

LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!procedure) return 0;
  return procedure(window, message, wParam, lParam);
}
