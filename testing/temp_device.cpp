#include "testing/temp_device.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/sys/device_root.h"
#include "platform/sys/registry.h"
#include "testing/peer_process.h"

TempDevice::TempDevice() : m_root(MakeTempDir()) {
  if (m_root.empty()) ADD_FAILURE() << "cannot make a temporary device root";
  platform::SetDeviceRoot(m_root);
  platform::ReloadRegistry();
}

TempDevice::~TempDevice() {
  // The registry held in memory belongs to this root; the next reads the next one's.
  platform::ReloadRegistry();
  RemoveTree(m_root);
}

std::filesystem::path TempDevice::Host(const std::string& devicePath) const {
  std::string relative = devicePath;
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
  return std::filesystem::path(m_root) / relative;
}

std::string TempDevice::ReadHost(const std::string& devicePath) const {
  return ReadFileText(Host(devicePath).string());
}

void TempDevice::WriteHost(const std::string& devicePath, const std::string& bytes) const {
  std::filesystem::create_directories(Host(devicePath).parent_path());
  std::ofstream(Host(devicePath), std::ios::binary | std::ios::trunc) << bytes;
}
