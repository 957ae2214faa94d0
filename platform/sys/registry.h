// The registry of the current user, kept in one file under the device root
// that every program of the device shares. Every change is made under the
// file's lock to what the file holds at that moment and saved at once,
// atomically (temporary file, flush, rename), so that no program's change
// is lost to another's; what another program saved is read again at the
// next call.
#pragma once

#include <string>
#include <vector>

#include "platform/sys/clock.h"
#include "platform/sys/win_types.h"

using HKEY = HANDLE;
using PHKEY = HKEY*;
using REGSAM = DWORD;

inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u));

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;
constexpr REGSAM KEY_QUERY_VALUE = 0x1;
constexpr REGSAM KEY_SET_VALUE = 0x2;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Results are system error numbers: 0 success, 2 no such key or value,
// 13 (ERROR_INVALID_DATA) for bad data, 234 (ERROR_MORE_DATA) when the
// buffer is too small (the needed size is stored), 259 at the end of an
// enumeration, 32 (ERROR_SHARING_VIOLATION) for a change while another
// program held the file's lock past its bounded wait.
LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR className, DWORD options,
                     REGSAM access, void* security, PHKEY result, LPDWORD disposition);
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegCloseKey(HKEY key);
LONG RegFlushKey(HKEY key);
LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize);
LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD dataSize);
LONG RegDeleteValueW(HKEY key, LPCWSTR name);
// Deletes the key with everything below it.
LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey);
LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved,
                   LPDWORD type, LPBYTE data, LPDWORD dataSize);
LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved,
                   LPWSTR className, LPDWORD classLength, FILETIME* lastWrite);
LONG RegQueryInfoKeyW(HKEY key, LPWSTR className, LPDWORD classLength, LPDWORD reserved,
                      LPDWORD subKeys, LPDWORD maxSubKeyLength, LPDWORD maxClassLength,
                      LPDWORD values, LPDWORD maxValueNameLength, LPDWORD maxValueLength,
                      LPDWORD securityDescriptor, FILETIME* lastWrite);

namespace platform {
// What the registry file's last load could not read, one text per damaged
// record (names, never data); empty when the file read whole. A damaged
// file is kept beside the registry as "registry.dat.damaged".
std::vector<std::string> RegistryLosses();
// Drops the registry held in memory so that the next call reads the file
// again (tests and a changed device root).
void ReloadRegistry();

// Makes the registry calls of this thread inside the scope one step for
// the other programs of the device: the file is read under its lock when
// the scope begins, and what the calls change is written together when it
// ends. When the lock could not be had (StoreLock), every change inside
// fails with ERROR_SHARING_VIOLATION and the file stays as it was.
class RegistryUpdate {
 public:
  RegistryUpdate();
  ~RegistryUpdate();
  RegistryUpdate(const RegistryUpdate&) = delete;
  RegistryUpdate& operator=(const RegistryUpdate&) = delete;

  // Whether the lock was had: the changes inside can be made.
  bool Held() const;
};
}  // namespace platform
