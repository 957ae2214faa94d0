// The program's outermost control flow on the UI thread: the command line,
// the hand-over to an instance that already runs, the single-instance
// mutex, the main frame and the run loop.
#pragma once

#include <memory>

#include "platform/sys/wide_string.h"
#include "platform/ui/ui_types.h"

class MainFrame;

// The single-instance mutex's name and the WM_COPYDATA hand-over's window class.
inline constexpr const char16_t* kInstanceMutexName = u"DC2A2340-EBBA-4d49-A977-71FCF2EE31AC";

class Application {
 public:
  static Application& Instance();

  // The mutex (failing when another instance holds it), the event and the
  // main frame (no window yet).
  bool Init();
  // The main frame goes, the mutex is released.
  void Exit();
  MainFrame* GetMainFrame() { return m_frame.get(); }
  HWND GetViewWindowHandle();
  // The start page and the removal of a stale update; messages until the
  // first data connection, then the update check when it is due; then
  // messages until WM_QUIT.
  void Run(const WideString* startUrl);

 private:
  Application() = default;
  // False when WM_QUIT came first (taken off the queue).
  bool WaitForFirstConnection();

  HANDLE m_mutex = nullptr;
  HANDLE m_event = nullptr;
  std::unique_ptr<MainFrame> m_frame;
};

// Hands the command line to the window of the class, in this or another
// process, through WM_COPYDATA with `tag`; false when there is no such window.
bool HandOverToRunningInstance(const char16_t* className, ULONG_PTR tag, WideStringView commandLine);

// The whole program on the UI thread, as the device's entry point runs it:
// 1 when the command line was handed over to a running instance or the
// main window could not be made, 0 otherwise.
int RunBrowser(WideStringView commandLine);
