// A fresh device root in a temporary folder for each test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/sys/device_root.h"
#include "platform/sys/registry.h"

class TempRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/marlix-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    platform::SetDeviceRoot(root_);
    platform::ReloadRegistry();
  }
  void TearDown() override {
    platform::ReloadRegistry();
    std::filesystem::remove_all(root_);
  }
  std::string Host(const std::string& relative) const { return root_ + "/" + relative; }
  std::string root_;
};
