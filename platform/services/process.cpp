// Processes over posix_spawn. A reaper thread per child waits for its end and
// signals the process object; the child is reaped only under the object's
// lock, so TerminateProcess never signals a process id that was reused.
#include "platform/services/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/services/process_spawn.h"
#include "platform/sys/kernel_object.h"
#include "platform/sys/wide_string.h"

extern char** environ;

namespace platform {
namespace {

class ProcessObject : public KernelObject {
 public:
  explicit ProcessObject(pid_t pid) : pid_(pid) {}
  bool IsSignaled(DWORD) const override { return finished_; }

  DWORD Id() const { return static_cast<DWORD>(pid_); }

  // Runs on the reaper thread until the child has ended.
  void Reap() {
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    DWORD code;
    {
      std::lock_guard guard(reapLock_);
      int status = 0;
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      reaped_ = true;
      if (terminated_) {
        code = terminationCode_;
      } else if (WIFEXITED(status)) {
        code = static_cast<DWORD>(WEXITSTATUS(status));
      } else {
        code = 128 + static_cast<DWORD>(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
      }
    }
    {
      std::lock_guard guard(WaitLock());
      exitCode_ = code;
      finished_ = true;
    }
    NotifyWaiters();
  }

  bool Terminate(UINT code) {
    std::lock_guard guard(reapLock_);
    if (reaped_) return true;  // already over: its own code stays
    if (::kill(pid_, SIGKILL) != 0) return false;
    if (!terminated_) {
      terminated_ = true;
      terminationCode_ = code;
    }
    return true;
  }

  DWORD ExitCode() const {
    std::lock_guard guard(WaitLock());
    return finished_ ? exitCode_ : STILL_ACTIVE;
  }

 private:
  const pid_t pid_;
  std::mutex reapLock_;
  bool reaped_ = false;       // under reapLock_
  bool terminated_ = false;   // under reapLock_
  DWORD terminationCode_ = 0;
  bool finished_ = false;     // under WaitLock
  DWORD exitCode_ = STILL_ACTIVE;
};

DWORD ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENOMEM:
    case EAGAIN:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_INVALID_PARAMETER;
  }
}

// Blanks and tabs separate; double quotes group; \" is a literal quote.
std::vector<std::string> SplitCommandLine(const std::u16string& text) {
  std::vector<std::string> tokens;
  std::u16string token;
  bool inToken = false;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\\' && i + 1 < text.size() && text[i + 1] == u'"') {
      token += u'"';
      inToken = true;
      ++i;
    } else if (c == u'"') {
      quoted = !quoted;
      inToken = true;
    } else if ((c == u' ' || c == u'\t') && !quoted) {
      if (inToken) tokens.push_back(ToUtf8(token));
      token.clear();
      inToken = false;
    } else {
      token += c;
      inToken = true;
    }
  }
  if (inToken) tokens.push_back(ToUtf8(token));
  return tokens;
}

}  // namespace

HANDLE SpawnProcess(const std::vector<std::string>& argv, DWORD* processId) {
  if (argv.empty() || argv[0].empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Our sockets, lock files and key files stay ours.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  int error = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    SetLastError(ErrorFromErrno(error));
    return nullptr;
  }
  auto process = std::make_shared<ProcessObject>(pid);
  std::thread([process] { process->Reap(); }).detach();
  HANDLE handle = RegisterHandle(process);
  if (!handle) {
    process->Terminate(1);
    return nullptr;
  }
  if (processId) *processId = process->Id();
  return handle;
}

}  // namespace platform

using platform::ProcessObject;

BOOL CreateProcessW(LPCWSTR imageName, LPCWSTR commandLine, void*, void*, BOOL, DWORD, LPVOID, LPCWSTR, void*,
                    LPPROCESS_INFORMATION processInformation) {
  std::vector<std::string> argv;
  if (imageName && *imageName) argv.push_back(platform::ToUtf8(imageName));
  if (commandLine) {
    for (std::string& token : platform::SplitCommandLine(commandLine)) argv.push_back(std::move(token));
  }
  DWORD id = 0;
  HANDLE process = platform::SpawnProcess(argv, &id);
  if (!process) return FALSE;
  if (processInformation) {
    *processInformation = PROCESS_INFORMATION{process, nullptr, id, 0};
  } else {
    CloseHandle(process);
  }
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE handle, LPDWORD exitCode) {
  auto process = platform::LookupHandleAs<ProcessObject>(handle);
  if (!process || !exitCode) {
    SetLastError(process ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *exitCode = process->ExitCode();
  return TRUE;
}

BOOL TerminateProcess(HANDLE handle, UINT exitCode) {
  auto process = platform::LookupHandleAs<ProcessObject>(handle);
  if (!process) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!process->Terminate(exitCode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

DWORD GetProcessId(HANDLE handle) {
  auto process = platform::LookupHandleAs<ProcessObject>(handle);
  if (!process) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return process->Id();
}
