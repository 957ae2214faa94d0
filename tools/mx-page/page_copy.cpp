#include "tools/mx-page/page_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "loading/fetching/fetcher/fetcher.h"
#include "platform/sys/device_root.h"
#include "platform/sys/file_commit.h"
#include "platform/sys/files.h"
#include "shell/downloads/download_paths.h"

namespace {

constexpr char16_t kToolFolder[] = u"\\mx-page";
// Folders of other runs may stand beside this one's: their numbers are tried past.
constexpr int kFolderTries = 100;

// The bytes of a file of the host; nothing when it cannot be read whole, or
// holds more than the browser reads of a file.
std::optional<std::string> ReadHostFile(const std::string& path) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return std::nullopt;
  std::string bytes;
  char block[65536];
  ssize_t got = 0;
  while ((got = read(file, block, sizeof block)) != 0) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 || bytes.size() + static_cast<std::size_t>(got) > Fetcher::kBodyLimit) break;
    bytes.append(block, static_cast<std::size_t>(got));
  }
  close(file);
  if (got != 0) return std::nullopt;
  return bytes;
}

}  // namespace

PageCopy::~PageCopy() {
  if (!m_file.empty()) DeleteFileW(m_file.c_str());
  if (!m_folder.empty()) RemoveDirectoryW(m_folder.c_str());
  if (m_madeToolFolder) RemoveDirectoryW(kToolFolder);
}

bool PageCopy::MakeOwnFolder() {
  if (CreateDirectoryW(kToolFolder, nullptr)) {
    m_madeToolFolder = true;
  } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
    return false;
  }
  const std::string run = std::to_string(getpid());
  for (int i = 0; i < kFolderTries; ++i) {
    const WideString folder =
        WideString(kToolFolder) + u'\\' + platform::ToWide(i == 0 ? run : run + "-" + std::to_string(i));
    if (CreateDirectoryW(folder.c_str(), nullptr)) {
      m_folder = folder;
      return true;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

std::optional<std::string> PageCopy::Make(const std::string& hostPath, std::string* error) {
  const std::optional<std::string> bytes = ReadHostFile(hostPath);
  if (!bytes) {
    *error = "cannot read " + hostPath + ", or it holds more than the " + std::to_string(Fetcher::kBodyLimit) +
             " bytes the browser reads of a page file";
    return std::nullopt;
  }
  const WideString name = SafeFileName(platform::ToWide(std::filesystem::path(hostPath).filename().string()));
  if (!MakeOwnFolder()) {
    *error = "cannot make a folder for the copy of " + hostPath + " under the device root " + platform::DeviceRoot();
    return std::nullopt;
  }
  const WideString copy = m_folder + u'\\' + name;
  if (!CommitFileContents(copy.c_str(), bytes->data(), static_cast<DWORD>(bytes->size()))) {
    *error = "cannot copy " + hostPath + " under the device root " + platform::DeviceRoot();
    return std::nullopt;
  }
  m_file = copy;
  std::string device = platform::ToUtf8(copy);
  for (char& c : device) {
    if (c == '\\') c = '/';
  }
  return device;
}
