#include "tools/mx-page/page_copy.h"

#include <unistd.h>

#include <filesystem>

#include "loading/fetching/fetcher/fetcher.h"
#include "platform/sys/device_root.h"
#include "platform/sys/file_commit.h"
#include "platform/sys/files.h"
#include "shell/downloads/download_paths.h"
#include "tools/common/host_file.h"

namespace {

constexpr char16_t kToolFolder[] = u"\\mx-page";
// Folders of other runs may stand beside this one's: their numbers are tried past.
constexpr int kFolderTries = 100;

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
  std::string bytes;
  if (const HostFileRead read = ReadInputFile(hostPath, Fetcher::kBodyLimit, &bytes); read != HostFileRead::kRead) {
    *error = HostFileProblem(hostPath, read, Fetcher::kBodyLimit, "the browser reads of a page file");
    return std::nullopt;
  }
  const WideString name = SafeFileName(platform::ToWide(std::filesystem::path(hostPath).filename().string()));
  if (!MakeOwnFolder()) {
    *error = "cannot make a folder for the copy of " + hostPath + " under the device root " + platform::DeviceRoot();
    return std::nullopt;
  }
  const WideString copy = m_folder + u'\\' + name;
  if (!CommitFileContents(copy.c_str(), bytes.data(), static_cast<DWORD>(bytes.size()))) {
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
