// A folder of one test's own for the marlix program it starts: the device
// (MARLIX_ROOT) and the runtime folder (XDG_RUNTIME_DIR) below a fresh
// temporary folder, set in this process's environment so that the program
// inherits them; no other browser on the machine holds its instance name or
// sees its windows. Removed, with what the program left, when it goes.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "testing/peer_process.h"

class ProgramFolder {
 public:
  ProgramFolder() : m_folder(MakeTempDir()) {
    if (m_folder.empty()) {
      ADD_FAILURE() << "cannot make a temporary folder";
      return;
    }
    const std::string root = File("device");
    const std::string runtime = File("runtime");
    EXPECT_EQ(mkdir(root.c_str(), 0700), 0);
    EXPECT_EQ(mkdir(runtime.c_str(), 0700), 0);
    setenv("MARLIX_ROOT", root.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
  ~ProgramFolder() {
    unsetenv("XDG_RUNTIME_DIR");
    RemoveTree(m_folder);
  }
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  // A path in the folder.
  std::string File(const std::string& name) const { return m_folder + "/" + name; }

 private:
  std::string m_folder;
};
