// Lookup in the resource tables compiled into the program.
#include "platform/sys/resources.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/sys/resource_data.h"
#include "platform/sys/wide_string.h"

namespace platform {
namespace {

// Resource handles are pointers to table rows offset by one tag bit: they
// are never confused with kernel handles, which are table indices.
HRSRC ToHandle(const resdata::DataEntry* entry) {
  return reinterpret_cast<HRSRC>(reinterpret_cast<std::uintptr_t>(entry) | 1);
}

const resdata::DataEntry* FromHandle(HANDLE handle) {
  auto value = reinterpret_cast<std::uintptr_t>(handle);
  if ((value & 1) == 0) return nullptr;
  auto* entry = reinterpret_cast<const resdata::DataEntry*>(value & ~std::uintptr_t{1});
  if (entry < resdata::kData || entry >= resdata::kData + resdata::kDataCount) return nullptr;
  return entry;
}

const resdata::StringEntry* FindString(UINT id) {
  const resdata::StringEntry* begin = resdata::kStrings;
  const resdata::StringEntry* end = begin + resdata::kStringCount;
  auto found = std::lower_bound(begin, end, id, [](const resdata::StringEntry& e, UINT key) { return e.id < key; });
  return found != end && found->id == id ? found : nullptr;
}

// Named types and names compare without regard to case, as on the device;
// "#123" names the integer 123.
bool SameKey(LPCWSTR wanted, const char16_t* name, unsigned id) {
  if (IS_INTRESOURCE(wanted)) return !name && reinterpret_cast<std::uintptr_t>(wanted) == id;
  std::u16string_view text(wanted);
  if (!text.empty() && text[0] == u'#') {
    unsigned value = 0;
    for (char16_t c : text.substr(1)) {
      if (c < u'0' || c > u'9') return false;
      value = value * 10 + (c - u'0');
      if (value > 0xFFFF) return false;
    }
    return !name && value == id;
  }
  return name && EqualsNoCase16(text, name);
}

}  // namespace
}  // namespace platform

using namespace platform;

int LoadStringW(HINSTANCE, UINT id, LPWSTR buffer, int bufferSize) {
  const resdata::StringEntry* entry = FindString(id);
  if (!entry) {
    SetLastError(ERROR_NOT_SUPPORTED);
    if (buffer && bufferSize > 0) buffer[0] = 0;
    return 0;
  }
  if (!buffer) return 0;
  if (bufferSize == 0) {
    *reinterpret_cast<const char16_t**>(buffer) = entry->text;
    return static_cast<int>(entry->length);
  }
  int copied = std::min<int>(static_cast<int>(entry->length), bufferSize - 1);
  std::memcpy(buffer, entry->text, static_cast<std::size_t>(copied) * sizeof(char16_t));
  buffer[copied] = 0;
  return copied;
}

HRSRC FindResourceW(HMODULE, LPCWSTR name, LPCWSTR type) {
  if (!name || !type) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  for (unsigned i = 0; i < resdata::kDataCount; ++i) {
    const resdata::DataEntry& entry = resdata::kData[i];
    if (SameKey(type, entry.typeName, entry.typeId) && SameKey(name, nullptr, entry.id)) return ToHandle(&entry);
  }
  SetLastError(1814);  // ERROR_RESOURCE_NAME_NOT_FOUND
  return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  return FromHandle(resource) ? static_cast<HGLOBAL>(resource) : nullptr;
}

LPVOID LockResource(HGLOBAL data) {
  const resdata::DataEntry* entry = FromHandle(data);
  return entry ? const_cast<unsigned char*>(entry->data) : nullptr;
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
  const resdata::DataEntry* entry = FromHandle(resource);
  return entry ? entry->size : 0;
}
