#include "base/text/resource_string.h"

#include "platform/sys/files.h"
#include "platform/sys/resources.h"

LPCWSTR LoadResourceString(UINT id) {
  // With a buffer size of 0 the system stores a pointer to the string in
  // place (the string table keeps every string terminated) and leaves it
  // untouched when the id is missing; the length it answers cannot tell a
  // missing string from an empty one, so only the pointer is looked at.
  LPCWSTR text = nullptr;
  LoadStringW(GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&text), 0);
  return text;
}
