// The registry of the current user, kept in one file under the device root
// that every program of the device shares. Every change is made under the
// file's lock to what the file holds at that moment and saved at once,
// atomically (temporary file, flush, rename), so that no program's change
// is lost to another's; what another program saved is read again at the
// next call. Only a file that is not there counts as an empty registry: one
// that is there and cannot be read (another account's, say) is left as it
// is, byte for byte, for as long as it cannot be read; the error output
// says so once, and every call fails meanwhile. A change that does not
// reach the file fails too, and the error output says what was not saved
// and why.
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
// program held the file's lock past its bounded wait, 29 (ERROR_WRITE_FAULT)
// for a change the file could not take (a full disk), and
// ERROR_REGISTRY_IO_FAILED for every call while the file cannot be read.
constexpr LONG ERROR_REGISTRY_IO_FAILED = 1016;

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
// Why the last change of this program that did not reach the file did not,
// as the error output said it: "the registry file PATH cannot be written
// (No space left on device)", "... cannot be read (Permission denied)",
// "another program has held PATH for 5 s", "PATH cannot be opened
// (Read-only file system)".
std::string RegistryFailure();

// Makes the registry calls of this thread inside the scope one step for
// the other programs of the device: the file is read under its lock when
// the scope begins, and what the calls change is written together when it
// ends. When the lock could not be had (StoreLock), every change inside
// fails with ERROR_SHARING_VIOLATION, and while the file cannot be read
// with ERROR_REGISTRY_IO_FAILED; the file stays as it was. `unsaved` names
// what the scope saves ("the typed addresses") for the line that says it
// was not saved; a scope inside another one takes the outer one's.
class RegistryUpdate {
 public:
  explicit RegistryUpdate(const char* unsaved = nullptr);
  ~RegistryUpdate();
  RegistryUpdate(const RegistryUpdate&) = delete;
  RegistryUpdate& operator=(const RegistryUpdate&) = delete;

  // Whether the changes inside can be made: the lock was had and the file read.
  bool Held() const;
  // Ends the scope before its end: ERROR_SUCCESS when what the calls inside
  // changed reached the file (always so inside another scope, which writes
  // it later), else why not (RegistryFailure tells it in words).
  LONG Finish();

 private:
  bool m_finished = false;
};
}  // namespace platform
