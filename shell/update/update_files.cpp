#include "shell/update/update_files.h"

#include <vector>

#include "platform/services/update_package.h"
#include "platform/sys/files.h"
#include "shell/startup/version.h"

namespace {

constexpr DWORD kFirstBufferSize = 261;

WideString FetchProgramFolder() {
  std::vector<char16_t> buffer(kFirstBufferSize);
  DWORD length = 0;
  for (;;) {
    length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length < buffer.size() || GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
    buffer.resize(buffer.size() * 2);
  }
  WideString path(buffer.data(), length < buffer.size() ? length : 0);
  const std::size_t slash = path.rfind(u'\\');
  return slash == WideString::npos ? WideString(u"\\") : path.substr(0, slash + 1);
}

}  // namespace

const WideString& GetProgramFolder() {
  static const WideString folder = FetchProgramFolder();
  return folder;
}

WideString GetUpdateFolder() { return GetProgramFolder() + u"UPDATE"; }
WideString GetBackupFolder() { return GetProgramFolder() + u"BACKUP"; }
WideString GetPackageFile() { return GetUpdateFolder() + u"\\update.cab"; }

WideString JoinPath(WideStringView folder, WideStringView name) {
  WideString path(folder);
  if (path.empty() || path.back() != u'\\') path += u'\\';
  path += name;
  return path;
}

bool DeleteTree(WideStringView folder) { return RemoveFolderTree(WideString(folder).c_str()) != FALSE; }

FileVersion GetProgramVersion() {
  std::uint32_t parts[4] = {};
  int index = 0;
  for (const char* p = kVersionText; *p != '\0' && index < 4; ++p) {
    if (*p == '.') {
      ++index;
    } else {
      parts[index] = parts[index] * 10 + static_cast<std::uint32_t>(*p - '0');
    }
  }
  return FileVersion{parts[0] << 16 | parts[1], parts[2] << 16 | parts[3]};
}

bool IsNewerThanProgram(FileVersion version) {
  const FileVersion running = GetProgramVersion();
  return version.ms > running.ms || (version.ms == running.ms && version.ls > running.ls);
}

void RemoveStaleUpdate() {
  const WideString package = GetPackageFile();
  DWORD ms = 0;
  DWORD ls = 0;
  if (platform::ReadPackageVersion(package, ms, ls) == platform::PackageStatus::kOk &&
      IsNewerThanProgram(FileVersion{ms, ls})) {
    return;
  }
  DeleteFileW(package.c_str());
  DeleteTree(GetUpdateFolder());
  DeleteTree(GetBackupFolder());
}
