/*
 * Reads, writes, lists and deletes values under the current user's registry key, at a path made of
 * kRootPath, the base set by OpenBase and the caller's subkey. Writes create a missing key, while
 * reads, listing and deletes only open one and so leave no empty keys behind. The methods open
 * their key anew and close it before returning, so m_base is what carries over between calls.
 * Value writes hold a RegistryUpdate around the existence check and the write, and return its
 * Finish code when the write itself succeeded.
 */
#include "shell/settings/registry_store.h"

#include <cstring>
#include <vector>

namespace {

// Used for reading too, so a key has to grant write access even for a lookup.
constexpr REGSAM kAccess = KEY_READ | KEY_WRITE;

// Closes an opened key at the end of the scope.
class KeyCloser {
 public:
  explicit KeyCloser(HKEY key) : m_key(key) {}
  ~KeyCloser() { RegCloseKey(m_key); }
  // A copy would close the same handle twice.
  KeyCloser(const KeyCloser&) = delete;
  KeyCloser& operator=(const KeyCloser&) = delete;

 private:
  HKEY m_key;
};

// The text of REG_SZ data: up to its first terminator, or the whole data.
WideStringView TextOf(const char16_t* data, std::size_t characters) {
  // The result is a view into `data` and lives no longer than that buffer. For example, `ab\0cd`
  // gives `ab`.
  WideStringView text(data, characters);
  const std::size_t end = text.find(u'\0');
  return end == WideStringView::npos ? text : text.substr(0, end);
}

}  // namespace

RegistryStore& RegistryStore::Instance() {
  static RegistryStore store;
  return store;
}

WideString RegistryStore::PathOf(WideStringView subkey) const {
  WideString path(kRootPath);
  for (WideStringView part : {WideStringView(m_base), subkey}) {
    // Skipping an empty part avoids a doubled or trailing backslash: without a base, subkey `B`
    // gives the root path followed by `\B`.
    if (part.empty()) continue;
    path += u'\\';
    path += part;
  }
  return path;
}

LONG RegistryStore::Create(WideStringView subkey, HKEY& key) const {
  return RegCreateKeyExW(HKEY_CURRENT_USER, PathOf(subkey).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, kAccess,
                         nullptr, &key, nullptr);
}

LONG RegistryStore::Open(WideStringView subkey, HKEY& key) const {
  return RegOpenKeyExW(HKEY_CURRENT_USER, PathOf(subkey).c_str(), 0, kAccess, &key);
}

bool RegistryStore::Exists(HKEY key, WideStringView name) const {
  BYTE probe[4];
  DWORD size = sizeof probe;
  const LONG result = RegQueryValueExW(key, WideString(name).c_str(), nullptr, nullptr, probe, &size);
  // Four bytes are enough to probe with: a longer value answers ERROR_MORE_DATA, which also proves
  // that it exists.
  return result == ERROR_SUCCESS || result == ERROR_MORE_DATA;
}

// Finish runs even after a failed write, but the write's own error is the one returned.
LONG RegistryStore::Written(platform::RegistryUpdate& update, LONG result) {
  const LONG written = update.Finish();
  return result == ERROR_SUCCESS ? written : result;
}

LONG RegistryStore::WriteTyped(WideStringView subkey, WideStringView name, DWORD type, const void* bytes,
                               DWORD length, bool overwrite) {
  // Whether the value is there, and the write, are one step for the other programs of the device.
  platform::RegistryUpdate update;
  HKEY key = nullptr;
  if (LONG result = Create(subkey, key); result != ERROR_SUCCESS) return result;
  KeyCloser closer(key);
  // ERROR_MORE_DATA is the code for a value that was there and has been kept, whatever its type.
  if (!overwrite && Exists(key, name)) return ERROR_MORE_DATA;
  return Written(update,
                 RegSetValueExW(key, WideString(name).c_str(), 0, type, static_cast<const BYTE*>(bytes), length));
}

LONG RegistryStore::WriteString(WideStringView subkey, WideStringView name, WideStringView text, bool overwrite) {
  const WideString data(text);
  // The size includes the terminator, which ReadString insists on: `abc` is stored as (3 + 1) * 2
  // = 8 bytes.
  return WriteTyped(subkey, name, REG_SZ, data.c_str(), static_cast<DWORD>((data.size() + 1) * sizeof(char16_t)),
                    overwrite);
}

LONG RegistryStore::WriteBinary(WideStringView subkey, WideStringView name, const void* bytes, DWORD length,
                                bool overwrite) {
  return WriteTyped(subkey, name, REG_BINARY, bytes, length, overwrite);
}

LONG RegistryStore::WriteDword(WideStringView subkey, WideStringView name, DWORD number, bool overwrite) {
  platform::RegistryUpdate update;
  HKEY key = nullptr;
  if (LONG result = Create(subkey, key); result != ERROR_SUCCESS) return result;
  KeyCloser closer(key);
  const WideString valueName(name);
  if (!overwrite) {
    DWORD type = REG_NONE;
    DWORD existing = 0;
    DWORD size = sizeof existing;
    const LONG read = RegQueryValueExW(key, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&existing), &size);
    // Unlike WriteTyped, this keeps only a REG_DWORD or a value longer than four bytes. A shorter
    // value of another type, such as a one-letter string, is replaced even without `overwrite`.
    if (read == ERROR_MORE_DATA || (read == ERROR_SUCCESS && type == REG_DWORD)) return ERROR_MORE_DATA;
  }
  return Written(update,
                 RegSetValueExW(key, valueName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number));
}

LONG RegistryStore::ReadValue(WideStringView subkey, WideStringView name, DWORD& number) {
  HKEY key = nullptr;
  if (LONG result = Open(subkey, key); result != ERROR_SUCCESS) return result;
  KeyCloser closer(key);
  DWORD type = REG_NONE;
  DWORD size = sizeof number;
  const LONG result = RegQueryValueExW(key, WideString(name).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&number), &size);
  if (result != ERROR_SUCCESS) return result;
  // `number` may already hold the bytes of another type here, so it counts only on ERROR_SUCCESS.
  return type == REG_DWORD ? ERROR_SUCCESS : ERROR_INVALID_DATA;
}

LONG RegistryStore::ReadRaw(WideStringView subkey, WideStringView name, DWORD& type, std::string& bytes,
                            DWORD maxBytes) {
  HKEY key = nullptr;
  if (LONG result = Open(subkey, key); result != ERROR_SUCCESS) return result;
  KeyCloser closer(key);
  const WideString valueName(name);
  DWORD size = 0;
  LONG result = RegQueryValueExW(key, valueName.c_str(), nullptr, &type, nullptr, &size);
  if (result != ERROR_SUCCESS) return result;
  // Checked before the buffer is allocated, so a huge value costs no memory. If the value grows
  // before the second query, that query fails instead of overrunning the buffer.
  if (size > maxBytes) return ERROR_MORE_DATA;
  bytes.assign(size, '\0');
  result = RegQueryValueExW(key, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()), &size);
  if (result != ERROR_SUCCESS) return result;
  bytes.resize(size);
  return ERROR_SUCCESS;
}

LONG RegistryStore::ReadString(WideStringView subkey, WideStringView name, WideString& text, DWORD maxLength) {
  DWORD type = REG_NONE;
  std::string bytes;
  const DWORD maxBytes = (maxLength + 1) * static_cast<DWORD>(sizeof(char16_t));
  if (LONG result = ReadRaw(subkey, name, type, bytes, maxBytes); result != ERROR_SUCCESS) return result;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
  // Data of no length is an empty text; it must return here because back() below needs at least
  // one character.
  if (bytes.empty()) {
    text.clear();
    return ERROR_SUCCESS;
  }
  if (bytes.size() % 2 != 0) return ERROR_INVALID_DATA;
  std::vector<char16_t> data(bytes.size() / 2);
  std::memcpy(data.data(), bytes.data(), bytes.size());
  if (data.back() != u'\0') return ERROR_INVALID_DATA;
  text.assign(TextOf(data.data(), data.size()));
  return ERROR_SUCCESS;
}

bool RegistryStore::Readable() const {
  return RegQueryInfoKeyW(HKEY_CURRENT_USER, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr) != ERROR_REGISTRY_IO_FAILED;
}

bool RegistryStore::ValueExists(WideStringView subkey, std::optional<WideStringView> name) {
  HKEY key = nullptr;
  if (Open(subkey, key) != ERROR_SUCCESS) return false;
  KeyCloser closer(key);
  return !name || Exists(key, *name);
}

void RegistryStore::DeleteValue(WideStringView subkey, WideStringView name) {
  HKEY key = nullptr;
  if (Open(subkey, key) != ERROR_SUCCESS) return;
  KeyCloser closer(key);
  RegDeleteValueW(key, WideString(name).c_str());
}

LONG RegistryStore::DeleteSubkey(WideStringView subkey) {
  // An empty subkey would make the path that of the base key itself.
  if (subkey.empty()) return ERROR_INVALID_PARAMETER;
  return RegDeleteKeyW(HKEY_CURRENT_USER, PathOf(subkey).c_str());
}

bool RegistryStore::EnumStringValues(WideStringView subkey, DWORD nameCapacity, DWORD textCapacity,
                                     const StringVisitor& visit) {
  HKEY key = nullptr;
  if (Open(subkey, key) != ERROR_SUCCESS) return false;
  KeyCloser closer(key);
  std::vector<char16_t> name(nameCapacity + 1);
  std::vector<char16_t> text(textCapacity + 1);
  for (DWORD index = 0;; ++index) {
    // Both sizes are set again on each pass because RegEnumValueW overwrites them with the actual
    // lengths.
    DWORD nameLength = nameCapacity;
    DWORD size = textCapacity * static_cast<DWORD>(sizeof(char16_t));
    DWORD type = REG_NONE;
    const LONG result = RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type,
                                      reinterpret_cast<BYTE*>(text.data()), &size);
    if (result == ERROR_MORE_DATA) continue;  // does not fit: left out, the others still count
    if (result != ERROR_SUCCESS) break;
    if (type != REG_SZ) continue;
    // Both views point into buffers the next pass reuses, so the visitor must copy what it keeps.
    visit(WideStringView(name.data(), nameLength), TextOf(text.data(), size / sizeof(char16_t)));
  }
  return true;
}

bool RegistryStore::OpenBase(WideStringView subkey) {
  // Create puts m_base in front of the path, so the old base has to go first or the new one would
  // be nested under it. After a failure the base stays empty and later calls work directly under
  // kRootPath.
  Close();
  HKEY key = nullptr;
  if (Create(subkey, key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  m_base = subkey;
  return true;
}

void RegistryStore::Close() { m_base.clear(); }
