// A fresh device root in a temporary folder for one test, removed afterwards.
#pragma once

#include <filesystem>
#include <string>

#include "platform/sys/wide_string.h"

class TempDevice {
 public:
  TempDevice();
  ~TempDevice();
  TempDevice(const TempDevice&) = delete;
  TempDevice& operator=(const TempDevice&) = delete;

  // The host path of a device path such as "\data\Cookies.lst".
  std::filesystem::path Host(const std::string& devicePath) const;
  static WideString Device(const std::string& devicePath) { return WideString(platform::ToWide(devicePath).c_str()); }

  std::string ReadHost(const std::string& devicePath) const;
  void WriteHost(const std::string& devicePath, const std::string& bytes) const;

 private:
  std::filesystem::path root_;
};
