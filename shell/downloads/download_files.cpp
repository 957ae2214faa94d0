#include "shell/downloads/download_files.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/sys/files.h"
#include "platform/sys/save_guard.h"
#include "platform/sys/win_types.h"

namespace {

constexpr unsigned kLastCounter = 0xFFFE;

WideString Number(unsigned value, bool hexadecimal) {
  char text[16];
  std::snprintf(text, sizeof text, hexadecimal ? "%x" : "%u", value);
  return WideString(text, text + std::char_traits<char>::length(text));
}

bool IsTaken(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

// Creates the file only when it is not there; the last error tells why not.
bool CreateNewFile(const WideString& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

}  // namespace

bool WriteWholeFile(const WideString& path, const void* bytes, std::size_t length) {
  // An end forced on the program leaves no file cut short under the name.
  const platform::SaveGuard saving;
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const auto* next = static_cast<const std::uint8_t*>(bytes);
  bool whole = true;
  while (length > 0 && whole) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(length, 1u << 20));
    DWORD written = 0;
    whole = WriteFile(file, next, chunk, &written, nullptr) && written == chunk;
    next += written;
    length -= written;
  }
  const DWORD error = GetLastError();
  CloseHandle(file);
  SetLastError(error);
  return whole;
}

WideString CreateTemporaryFile(const WideString& path) {
  const WideString first = path + u".tmp";
  if (CreateNewFile(first)) return first;
  if (!IsTaken(GetLastError())) return WideString();
  for (unsigned counter = 0; counter <= kLastCounter; ++counter) {
    const WideString name = path + Number(counter, true) + u".tmp";
    if (CreateNewFile(name)) return name;
    if (!IsTaken(GetLastError())) break;
  }
  return WideString();
}

WideString MoveToFreeName(const WideString& from, WideStringView folder, WideStringView base,
                          WideStringView extension) {
  WideString to = WideString(folder) + WideString(base) + WideString(extension);
  if (MoveFileW(from.c_str(), to.c_str())) return to;
  // Only a name that is taken is worth another try.
  for (unsigned counter = 0; counter <= kLastCounter && GetLastError() == ERROR_ALREADY_EXISTS; ++counter) {
    to = WideString(folder) + WideString(base) + Number(counter, false) + WideString(extension);
    if (MoveFileW(from.c_str(), to.c_str())) return to;
  }
  return WideString();
}
