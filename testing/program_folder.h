// A folder of one test's own for the marlix program it starts: the device
// (MARLIX_ROOT, a fresh "device" folder unless the test names its own) and
// the runtime folder (XDG_RUNTIME_DIR) below a fresh temporary folder, set
// in this process's environment so that the program inherits them; no other
// browser on the machine holds its instance name or sees its windows. When
// it goes, the environment is as it was before and the folder is removed
// with what the program left.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "testing/peer_process.h"
#include "testing/scoped_env.h"

class ProgramFolder {
 public:
  ProgramFolder() : ProgramFolder(std::string()) {}
  // The program's device is `deviceRoot` (a TempDevice's root, say), kept
  // when the folder goes.
  explicit ProgramFolder(const std::string& deviceRoot) : m_folder(MakeTempDir()) {
    if (m_folder.empty()) {
      ADD_FAILURE() << "cannot make a temporary folder";
      return;
    }
    std::string root = deviceRoot;
    if (root.empty()) {
      root = File("device");
      EXPECT_EQ(mkdir(root.c_str(), 0700), 0);
    }
    EXPECT_EQ(mkdir(RuntimeFolder().c_str(), 0700), 0);
    m_env.Set("MARLIX_ROOT", root).Set("XDG_RUNTIME_DIR", RuntimeFolder());
  }
  ~ProgramFolder() { RemoveTree(m_folder); }
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  // A path in the folder.
  std::string File(const std::string& name) const { return m_folder + "/" + name; }
  std::string RuntimeFolder() const { return File("runtime"); }

 private:
  std::string m_folder;
  ScopedEnv m_env;
};
