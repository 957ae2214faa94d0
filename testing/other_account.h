// The user's programs run by a test on a device root where a file is kept
// from them, as a file another account left there is (one run as root on
// the user's device root leaves root's files, mode 0600). Run as root, the
// test runs them as an unprivileged account that owns the device root,
// and gives the file to root; run as any other user, the test runs them as
// itself and takes the file's mode away from its owner.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

class OtherAccount {
 public:
  static constexpr uid_t kAccount = 65534;

  // `folder` (a ProgramFolder's, say) holds the device root, the runtime
  // folder and everything else the programs use; as root, it is handed to
  // the account, with a home of the account's own in it.
  explicit OtherAccount(std::string folder) : m_folder(std::move(folder)) {
    if (!AsRoot()) return;
    std::filesystem::create_directories(Home());
    EXPECT_EQ(chmod(m_folder.c_str(), 0711), 0);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder)) {
      EXPECT_EQ(lchown(entry.path().c_str(), kAccount, kAccount), 0) << entry.path();
    }
  }

  // The command, run as the user.
  std::vector<std::string> Command(std::vector<std::string> command) const {
    if (!AsRoot()) return command;
    const std::string home = Home();
    command.insert(command.begin(), {"setpriv", "--reuid=" + std::to_string(kAccount),
                                     "--regid=" + std::to_string(kAccount), "--clear-groups", "env", "HOME=" + home,
                                     "XDG_CONFIG_HOME=" + home + "/.config", "XDG_DATA_HOME=" + home + "/.local/share",
                                     "XDG_CACHE_HOME=" + home + "/.cache", "XDG_STATE_HOME=" + home + "/.local/state"});
    return command;
  }

  // Keeps the user out of `file`, and lets the test read it again.
  void KeepOut(const std::string& file) const {
    if (AsRoot()) {
      EXPECT_EQ(chown(file.c_str(), 0, 0), 0) << file;
      EXPECT_EQ(chmod(file.c_str(), 0600), 0) << file;
    } else {
      EXPECT_EQ(chmod(file.c_str(), 0), 0) << file;
    }
  }
  void LetTheTestIn(const std::string& file) const {
    if (!AsRoot()) {
      EXPECT_EQ(chmod(file.c_str(), 0600), 0) << file;
    }
  }

 private:
  static bool AsRoot() { return geteuid() == 0; }
  std::string Home() const { return m_folder + "/account-home"; }

  std::string m_folder;
};
