/*
 * Gives a test a temporary folder that stands for the device's file system. The constructor
 * creates it and makes it the platform's device root, so code under test that opens device paths
 * lands there; the read and write helpers reach the same files by host path.
 */
#include "engine/fetching/tests/temp_device.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/sys/device_root.h"

TempDevice::TempDevice() {
  std::string pattern = (std::filesystem::temp_directory_path() / "marlix-loading-XXXXXX").string();
  // mkdtemp writes the final name over the X's in place, so it needs the string's own writable
  // buffer.
  char* made = mkdtemp(pattern.data());
  root_ = made != nullptr ? std::filesystem::path(made) : std::filesystem::path(pattern);
  platform::SetDeviceRoot(root_.string());
}

TempDevice::~TempDevice() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(root_, ignored);
}

std::filesystem::path TempDevice::Host(const std::string& devicePath) const {
  std::string relative = devicePath;
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
  // The leading slashes had to go, because joining an absolute path would discard root_.
  // "\\data\\a" becomes "data/a" below the root.
  return root_ / relative;
}

std::string TempDevice::ReadHost(const std::string& devicePath) const {
  std::ifstream in(Host(devicePath), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  // A file that cannot be opened reads as an empty string.
  return out.str();
}

void TempDevice::WriteHost(const std::string& devicePath, const std::string& bytes) const {
  std::filesystem::create_directories(Host(devicePath).parent_path());
  std::ofstream out(Host(devicePath), std::ios::binary | std::ios::trunc);
  out << bytes;
}
