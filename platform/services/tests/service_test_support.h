// Shared pieces of the service tests: a private temporary folder, the
// environment set for one test, the helper program as a child process, and
// reading what the stand-in handler recorded.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/services/single_instance.h"
#include "platform/sys/device_root.h"
#include "testing/scoped_env.h"

extern char** environ;

namespace services_test {

inline const char* HelperPath() { return SERVICES_HELPER; }

// A folder of mode 0700 removed at the end of the test.
struct TempFolder {
  std::string path;
  TempFolder() {
    char pattern[] = "/tmp/marlix-svc-XXXXXX";
    EXPECT_NE(mkdtemp(pattern), nullptr);
    path = pattern;
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// A runtime folder and a device root of the test's own, for this process
// and the helpers it starts, which then share one device's folder.
struct PrivateDevice {
  TempFolder runtime;
  TempFolder root;
  ScopedEnv env;
  PrivateDevice() {
    chmod(runtime.path.c_str(), 0700);
    env.Set("XDG_RUNTIME_DIR", runtime.path).Set("MARLIX_ROOT", root.path);
    platform::SetDeviceRoot(root.path);
  }
  // The device's folder below the runtime folder, made when it is missing.
  std::string Folder() const { return platform::DeviceRuntimeFolder().value_or(""); }
};

// The arguments the stand-in handler wrote, one per line; nothing when it did not run.
inline std::optional<std::vector<std::string>> RecordedArguments(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The helper program (`services_helper <args>`) with pipes on its standard
// input and output, killed when the object goes.
class HelperProcess {
 public:
  explicit HelperProcess(std::vector<std::string> args) {
    int in[2], out[2];
    EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<char*> argv{const_cast<char*>(HelperPath())};
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, HelperPath(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
  }
  ~HelperProcess() {
    Kill();
    close(stdout_);
  }
  pid_t pid() const { return pid_; }
  // The next line it printed; empty when none came within 10 s.
  std::string Line() {
    std::string line;
    char c;
    pollfd p{stdout_, POLLIN, 0};
    while (poll(&p, 1, 10000) == 1 && read(stdout_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  // Closes its input (a window helper then ends normally) and answers its exit code.
  int Finish() {
    if (stdin_ >= 0) close(stdin_);
    stdin_ = -1;
    int status = 0;
    if (pid_ > 0) waitpid(pid_, &status, 0);
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void Kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
    Finish();
  }

 private:
  pid_t pid_ = 0;
  int stdin_ = -1;
  int stdout_ = -1;
};

inline unsigned Mode(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0xFFFF;
}

}  // namespace services_test
