// Processes: start a program with arguments, wait for it (WaitForSingleObject
// on the process handle), read its exit code, end it. Programs are started
// directly, never through a shell, so no argument text is ever interpreted.
#pragma once

#include "platform/sys/threads.h"
#include "platform/sys/win_types.h"

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;  // no thread handle is given here: always null
  DWORD dwProcessId;
  DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

// `imageName` is the program: a host path, or a name looked up in PATH. As on
// the device, `commandLine` then holds only the arguments. Without an image
// name the first token of the command line is the program. Tokens are split
// at blanks and tabs; double quotes group, and \" is a quote inside a token.
// Security attributes, handle inheritance, creation flags, environment,
// folder and start-up information are accepted and ignored, as the device
// does; the child inherits no descriptor but standard input, output and error.
BOOL CreateProcessW(LPCWSTR imageName, LPCWSTR commandLine, void* processAttributes, void* threadAttributes,
                    BOOL inheritHandles, DWORD creationFlags, LPVOID environment, LPCWSTR currentDirectory,
                    void* startupInfo, LPPROCESS_INFORMATION processInformation);

// STILL_ACTIVE while the process runs. A process that ended through a signal
// other than TerminateProcess reports 128 + the signal number.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);

// Kills the process; its exit code becomes `exitCode`. Ending a process that
// has already ended succeeds and leaves its own code.
BOOL TerminateProcess(HANDLE process, UINT exitCode);

DWORD GetProcessId(HANDLE process);
