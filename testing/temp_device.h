// A fresh device root for one test: a temporary folder that holds the
// device's files and registry for the life of the object, removed afterwards.
#pragma once

#include <filesystem>
#include <string>

#include "platform/sys/wide_string.h"

class TempDevice {
 public:
  // Points the device (its paths and its registry) at a new empty folder.
  TempDevice();
  ~TempDevice();
  TempDevice(const TempDevice&) = delete;
  TempDevice& operator=(const TempDevice&) = delete;

  // The host folder that is the device's root.
  const std::string& Root() const { return m_root; }
  // The host path of a device path such as "\data\Cookies.lst" or "My Documents/a.txt".
  std::filesystem::path Host(const std::string& devicePath) const;
  static WideString Device(const std::string& devicePath) { return platform::ToWide(devicePath); }

  std::string ReadHost(const std::string& devicePath) const;
  // Writes the file, making its folders.
  void WriteHost(const std::string& devicePath, const std::string& bytes) const;

 private:
  std::string m_root;
};
